#pragma once

#include "server/providers/provider.h"

#include <QDateTime>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace orvia::server {

namespace role {
inline constexpr int Student = 0;
inline constexpr int Teacher = 1;
inline constexpr int Administrator = 2;
} // namespace role

// The providers of this folder share these checks of who owns what; each check asks the
// database, never the client's values.
class ScopedProvider : public Provider {
public:
    using BindList = QList<std::pair<const char *, QVariant>>;

    ScopedProvider(const char *dataset, Database &database, Clock clock)
        : Provider(datasetDef(dataset), database), m_clock(std::move(clock))
    {}

protected:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // The dataset's field names as a column list (they are the table's column names).

    // Like select(), with a filter that sees every column of the query (also those that are not
    // fields of the dataset).
    dataset::Table selectKeeping(const QString &sql, const BindList &binds,
                                 const std::function<bool(const QSqlQuery &)> &keep);

    dataset::Table empty() const;

    void requireRole(const SessionContext &s, int wanted) const;

    bool isOwnStudent(const SessionContext &s, const QVariant &student);
    // A teacher of the session's organisation other than nobody.
    bool isTeacherOfOrganisation(const SessionContext &s, const QVariant &teacher);
    // includeResults: an exercise of the student's own results counts as readable; a new
    // result may only name one the student may train.
    bool mayReadExercise(const SessionContext &s, const QVariant &ovnid,
                         bool includeResults = true);
    bool isOwnExercise(const SessionContext &s, const QVariant &ovnid);
    // A result log of the student themself, or of one of the teacher's students.
    bool mayReadLog(const SessionContext &s, const QVariant &reslogid);
    int exists(const QString &sql, Binds binds);
    int exists(const QString &sql, const BindList &binds);

    // The selection stored by the matching method for this session, if any.
    std::optional<QJsonObject> selection(const SessionContext &s, const char *column);

    // Null values of NOT NULL columns become `value`, so a cleared check box stores 0.
    dataset::Record withDefaults(dataset::Record change, const QStringList &fields,
                                 const QVariant &value) const;
    void setValue(dataset::Record &change, const char *field, const QVariant &value) const;

    static QString newLoginSecret();

    // Changes one login account (inloggning): each given part is written, `andringstid` always.
    // Freeing the account or clearing its secret gives it a new secret, so credentials issued
    // before never open it again.
    struct LoginAccountChange {
        std::optional<QVariant> holder;
        std::optional<QVariant> manager;
        std::optional<QVariant> description;
        bool newSecret = false;
    };
    void updateLoginAccount(int inloggningid, LoginAccountChange c);
    // Applies the changes the login-account lists allow: clearing `loginguid` (a new secret is
    // made), freeing or giving (`anvid`, checked by mayGive), `tillhorlarare` (checked by
    // mayManage) and `beskrivning`. Joined display fields are ignored.
    void applyLoginAccountChange(const dataset::Record &change, int id,
                                 const std::function<bool(const QVariant &)> &mayGive,
                                 const std::function<bool(const QVariant &)> &mayManage);

private:
    Clock m_clock;
};

// SQL condition (on the exercise alias `o`) for the exercises the account may use: own, shared
// with everyone, or shared within the organisation. Binds :me and :lic.
QString visibleExerciseCondition();

// The first moment of the period 1..4 (today or yesterday, 7, 30, 90 calendar days including
// today); no value for 0 (any time).
std::optional<QDateTime> periodStart(int period, const QDateTime &now);

// Case-insensitive containment of `needle`, every character literal.
bool containsText(const QString &haystack, const QString &needle);

// A heading pattern as the client sends it: "%" for all, "%text%" for headings that contain
// text. The % at either end are the only wildcards; the text between is literal.
bool matchesHeadingPattern(const QString &heading, const QString &pattern);

void addExerciseProviders(Database &database, const Clock &clock,
                          std::vector<std::unique_ptr<Provider>> &out);
void addTrainingProviders(Database &database, const Clock &clock,
                          std::vector<std::unique_ptr<Provider>> &out);
void addResultProviders(Database &database, const Clock &clock,
                        std::vector<std::unique_ptr<Provider>> &out);
void addOverviewProviders(Database &database, const Clock &clock,
                          std::vector<std::unique_ptr<Provider>> &out);
void addStudentProviders(Database &database, const Clock &clock,
                         std::vector<std::unique_ptr<Provider>> &out);
void addAdminProviders(Database &database, const Clock &clock,
                       std::vector<std::unique_ptr<Provider>> &out);

} // namespace orvia::server

// The teacher's students: details, pick lists, login accounts and the hand-over.
#include "server/providers/registry.h"
#include "server/providers/scoped.h"

#include <QUuid>

namespace orvia::server {
namespace {

using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// The condition that makes a row the teacher's own student. It expects the table alias `a` and the
// binds :me and :lic, so a query that includes it must supply all three.
const QString kOwnStudent =
    QStringLiteral("a.roll = 0 AND a.overordnadanv = :me AND a.licid = :lic");

// The teacher's list of students, which can be added, edited and removed. Reading filters with
// kOwnStudent, and existing rows are checked with isOwnStudent() before anything is written.
class RedMinaEleverProvider : public ScopedProvider {
public:
    RedMinaEleverProvider(Database &d, Clock c)
        : ScopedProvider("RedMinaEleverCDS", d, std::move(c))
    {}

    // LARARID is never trusted: always the teacher's own students.
    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        // Reading with the wrong role gives an empty table, while applyChange() refuses it with an
        // error through requireRole().
        if (s.role != role::Teacher)
            return empty();
        return select(QStringLiteral("SELECT %1 FROM anvandare a WHERE %2 ORDER BY a.anvid")
                          .arg(columns(), kOwnStudent),
                      {{":me", s.anvid}, {":lic", s.licid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &raw) override
    {
        requireRole(s, role::Teacher);
        const QStringList editable{QStringLiteral("namn"), QStringLiteral("orgavd"),
                                   QStringLiteral("fodelsear"), QStringLiteral("epost"),
                                   QStringLiteral("tabortovn")};
        // Works on a copy, since the insert branch also fills in missing fields. A null
        // `tabortovn` is turned into 0 before either branch writes it.
        Record change = withDefaults(raw, {QStringLiteral("tabortovn")}, 0);
        if (change.state == RowState::Inserted) {
            // `anvid` may be present in a new row but is not passed on to insert(); the id used
            // afterwards is the one insert() returns.
            allowOnly(change,
                      editable + QStringList{QStringLiteral("anvid"), QStringLiteral("anvguid"),
                                             QStringLiteral("skapad")});
            checkName(change);
            // The identifier and the creation time are filled in only when the client left them
            // out; values that were sent are kept. The generated text has braces around it, 38
            // characters in all, so the column must hold that length.
            if (value(change, "anvguid").toString().isEmpty())
                setValue(change, "anvguid", QUuid::createUuid().toString(QUuid::WithBraces));
            if (value(change, "skapad").isNull())
                setValue(change, "skapad", now());
            // Organisation, role and teacher are fixed from the session. These are the three
            // columns kOwnStudent tests, which is why row() finds the new student directly
            // afterwards.
            const int id =
                insert(QStringLiteral("anvandare"), QStringLiteral("anvid"), change,
                       editable + QStringList{QStringLiteral("anvguid"), QStringLiteral("skapad")},
                       {{QStringLiteral("licid"), s.licid},
                        {QStringLiteral("roll"), role::Student},
                        {QStringLiteral("overordnadanv"), s.anvid}});
            return row(s, id);
        }
        const int id = original(change, "anvid").toInt();
        // Comes before the split between delete and update, so it protects both. It uses the
        // original id, not one the client may have edited.
        if (!isOwnStudent(s, id))
            throw Refusal{QStringLiteral("Eleven är inte din elev.")};
        if (change.state == RowState::Deleted) {
            removeStudent(id);
            return {};
        }
        allowOnly(change, editable);
        // The name is checked only when it changes, so a student whose stored name is shorter than
        // the limit can still have other fields edited.
        if (changedFields(change).contains(QStringLiteral("namn")))
            checkName(change);
        update(QStringLiteral("anvandare"), QStringLiteral("anvid"), id, change, editable);
        return row(s, id);
    }

private:
    void checkName(const Record &change)
    {
        // Spaces at the ends do not count: " ab " has two characters left and is refused, while "a
        // b" has three and passes. A null name becomes an empty string and is refused too.
        if (value(change, "namn").toString().trimmed().size() < 3)
            throw Refusal{QStringLiteral("Användarnamnet ska ha minst tre tecken.")};
    }

    // Results with their answers, settings, to-do rows and messages go with the student
    // (ON DELETE CASCADE); the login account is freed with a new secret and the student's
    // sessions end.
    void removeStudent(int id)
    {
        // The accounts must be found while they still point at the student, so this runs before
        // the student row is removed. The ids are collected first, which keeps the updates out of
        // the loop that reads the query.
        Sql accounts(db(), QStringLiteral("SELECT inloggningid FROM inloggning WHERE anvid = :a"));
        accounts.bind(QStringLiteral(":a"), id).exec();
        QList<int> held;
        while (accounts.next())
            held.append(accounts.value(0).toInt());
        // The first part holds a null QVariant, which means "write null" and frees the account.
        // `std::nullopt` means "leave as it is", so manager and description are kept. The last
        // value asks for a new secret.
        for (int account : held)
            updateLoginAccount(account, {QVariant(), std::nullopt, std::nullopt, true});
        Sql(db(), QStringLiteral("DELETE FROM sessioner WHERE anvid = :a"))
            .bind(QStringLiteral(":a"), id)
            .exec();
        sessionsChangedByThisApply();
        remove(QStringLiteral("anvandare"), QStringLiteral("anvid"), id);
    }

    // Repeats the ownership condition, so it works only while the student still belongs to this
    // teacher. That holds after an edit here because `overordnadanv`, `roll` and `licid` are not
    // editable.
    RowValues row(const SessionContext &s, int id)
    {
        return selectOne(QStringLiteral("SELECT %1 FROM anvandare a WHERE a.anvid = :k AND %2")
                             .arg(columns(), kOwnStudent),
                         {{":k", id}, {":me", s.anvid}, {":lic", s.licid}});
    }
};

// Read-only pick lists of the teacher's students: all of them, or those without a login account.
class StudentPickProvider : public ScopedProvider {
public:
    StudentPickProvider(const char *dataset, Database &d, Clock c, bool withoutAccount)
        : ScopedProvider(dataset, d, std::move(c)), m_withoutAccount(withoutAccount)
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        if (s.role != role::Teacher)
            return empty();
        QString sql = QStringLiteral("SELECT a.anvid, a.namn, a.orgavd FROM anvandare a WHERE ") +
                      kOwnStudent;
        // NOT EXISTS keeps one row per student without joining the accounts. The text has to be
        // added before the ORDER BY below.
        if (m_withoutAccount)
            sql += QStringLiteral(
                " AND NOT EXISTS (SELECT 1 FROM inloggning i WHERE i.anvid = a.anvid)");
        return select(sql + QStringLiteral(" ORDER BY a.namn, a.anvid"),
                      {{":me", s.anvid}, {":lic", s.licid}});
    }

private:
    bool m_withoutAccount;
};

// The login accounts the organisation gave the teacher to hand out.
class MinaElevInloggProvider : public ScopedProvider {
public:
    MinaElevInloggProvider(Database &d, Clock c)
        : ScopedProvider("MinaElevInloggCDS", d, std::move(c))
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        if (s.role != role::Teacher)
            return empty();
        return select(
            sql() + QStringLiteral(
                        " WHERE i.tillhorlarare = :me AND i.licid = :lic ORDER BY i.inloggningid"),
            {{":me", s.anvid}, {":lic", s.licid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Teacher);
        const int id = original(change, "inloggningid").toInt();
        // The account must have been given to this teacher, in this organisation, whoever holds it
        // at the moment. This is checked before any part of the change is applied.
        if (!exists(QStringLiteral("SELECT 1 FROM inloggning WHERE inloggningid = :k AND "
                                   "tillhorlarare = :me AND licid = :lic"),
                    {{":k", id}, {":me", s.anvid}, {":lic", s.licid}}))
            throw Refusal{QStringLiteral("Inloggningskontot är inte ditt att dela ut.")};
        // An account can be given only to an own student who holds none yet, which keeps it at one
        // login per student. A student with an old account must have that one freed first.
        applyLoginAccountChange(
            change, id,
            [&](const QVariant &student) {
                return isOwnStudent(s, student) &&
                       !exists(QStringLiteral("SELECT 1 FROM inloggning WHERE anvid = :a"),
                               {{":a", student.toInt()}});
            },
            {});
        return selectOne(sql() + QStringLiteral(" WHERE i.inloggningid = :k"), {{":k", id}});
    }

private:
    // The LEFT JOIN keeps accounts that nobody holds; their `namn` and `orgavd` are null. An inner
    // join would hide the very accounts that are free to hand out.
    static QString sql()
    {
        return QStringLiteral(
            "SELECT i.inloggningid, i.inloggid, i.loginguid, i.beskrivning, i.anvid, a.namn, "
            "a.orgavd, i.andringstid FROM inloggning i LEFT JOIN anvandare a ON a.anvid = i.anvid");
    }
};

// Handing a student over to another teacher of the same organisation.
class OverlamnaProvider : public ScopedProvider {
public:
    OverlamnaProvider(Database &d, Clock c) : ScopedProvider("OverlamnaCDS", d, std::move(c)) {}

    // An own student, or one this teacher handed over last (the receipt names the new teacher).
    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        const QVariant student = paramValue(params, "ELEVID");
        if (s.role != role::Teacher || student.isNull())
            return empty();
        // `overlamnadav` holds one teacher, the latest giver. If 12 hands the student to 15, both
        // can read the row; if 15 then hands the student to 18, the column becomes 15 and teacher
        // 12 no longer sees it.
        return select(
            sql() + QStringLiteral(" WHERE a.anvid = :e AND a.roll = 0 AND a.licid = :lic AND "
                                   "(a.overordnadanv = :me OR a.overlamnadav = :me2)"),
            {{":e", student.toInt()}, {":lic", s.licid}, {":me", s.anvid}, {":me2", s.anvid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Teacher);
        if (change.state != RowState::Modified)
            throw Refusal{QStringLiteral("Här kan elever bara överlämnas.")};
        const int id = original(change, "anvid").toInt();
        if (!isOwnStudent(s, id))
            throw Refusal{QStringLiteral("Eleven är inte din elev.")};
        // `namn` is the joined name of the teacher, not of the student. It is tolerated because
        // clients may send it along, but it is not written.
        allowOnly(change, {QStringLiteral("overordnadanv"), QStringLiteral("namn")});
        const QVariant receiver = value(change, "overordnadanv");
        // A change that leaves the teacher untouched skips the hand-over and just returns the
        // current row. All refusals come before the first UPDATE, so a refused hand-over leaves
        // both student and accounts as they were.
        if (changedFields(change).contains(QStringLiteral("overordnadanv"))) {
            if (!isTeacherOfOrganisation(s, receiver))
                throw Refusal{
                    // A null receiver is shown as an empty id; converting it directly would put a
                    // misleading 0 in the message.
                    QStringLiteral("Det finns ingen lärare med Lärar-ID %1 i din organisation. "
                                   "Eleven har inte överlämnats.")
                        .arg(receiver.isNull() ? QString() : QString::number(receiver.toInt()))};
            // Handing a student to oneself would only take the student's login away.
            if (receiver.toInt() == s.anvid)
                throw Refusal{
                    QStringLiteral("Eleven är redan din elev. Eleven har inte överlämnats.")};
            // New teacher and giver are written in one statement. Without `overlamnadav`, the
            // giver could not open the receipt, as the student is no longer in that teacher's
            // list.
            Sql(db(),
                QStringLiteral(
                    "UPDATE anvandare SET overordnadanv = :t, overlamnadav = :me WHERE anvid = :a"))
                .bind(QStringLiteral(":t"), receiver.toInt())
                .bind(QStringLiteral(":me"), s.anvid)
                .bind(QStringLiteral(":a"), id)
                .exec();
            // The accounts this teacher handed out stay with this teacher; the receiving teacher
            // gives the student a new one.
            Sql held(db(), QStringLiteral("SELECT inloggningid FROM inloggning WHERE anvid = :a "
                                          "AND tillhorlarare = :me"));
            held.bind(QStringLiteral(":a"), id).bind(QStringLiteral(":me"), s.anvid).exec();
            QList<int> accounts;
            while (held.next())
                accounts.append(held.value(0).toInt());
            for (int account : accounts)
                updateLoginAccount(account, {QVariant(), std::nullopt, std::nullopt, true});
        }
        // The usual own-student condition would find nothing here after a hand-over, so the row is
        // read by id alone. The ownership check at the top of the method has already covered it.
        return selectOne(sql() + QStringLiteral(" WHERE a.anvid = :e"), {{":e", id}});
    }

private:
    // `a` is the student and `t` the student's teacher, so `namn` changes with `overordnadanv`.
    static QString sql()
    {
        return QStringLiteral("SELECT a.anvid, a.overordnadanv, t.namn FROM anvandare a "
                              "LEFT JOIN anvandare t ON t.anvid = a.overordnadanv");
    }
};

} // namespace

void addStudentProviders(Database &database, const Clock &clock,
                         std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<RedMinaEleverProvider>(database, clock));
    // Both pick lists are the same class; the last argument decides whether students who already
    // hold a login account are left out.
    out.push_back(std::make_unique<StudentPickProvider>("UpplaggElevCDS", database, clock, false));
    out.push_back(
        std::make_unique<StudentPickProvider>("GetLoginEleverCDS", database, clock, true));
    out.push_back(std::make_unique<MinaElevInloggProvider>(database, clock));
    out.push_back(std::make_unique<OverlamnaProvider>(database, clock));
}

} // namespace orvia::server

// The administrator's page: the organisation's teachers and every login account of it.
#include "server/ops/accounts.h"
#include "server/providers/registry.h"
#include "server/providers/scoped.h"

namespace orvia::server {
namespace {

using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// LICENS is never trusted on this page: always the administrator's own organisation.
class AdminProvider : public ScopedProvider {
public:
    using ScopedProvider::ScopedProvider;

protected:
    // Both open() methods use this to answer other roles with an empty table; the change paths go
    // through requireRole instead.
    static bool isAdmin(const SessionContext &s) { return s.role == role::Administrator; }
};

// The teachers' own records (editable) and the same teachers as a pick list.
class TeachersProvider : public AdminProvider {
public:
    // One class serves two datasets. `order` becomes part of the SQL text, so it must be a column
    // list written in code, as in addAdminProviders(), and not come from a request.
    TeachersProvider(const char *dataset, Database &d, Clock c, bool editable, QString order)
        : AdminProvider(dataset, d, std::move(c)), m_editable(editable), m_order(std::move(order))
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        if (!isAdmin(s))
            return empty();
        // columns() lists the dataset's own fields, so the same statement fits both datasets. The
        // condition on avslutad hides retired teachers, whose rows retireTeacher() keeps.
        return select(QStringLiteral("SELECT %1 FROM anvandare WHERE roll = 1 AND licid = :lic AND "
                                     "avslutad = 0 ORDER BY %2")
                          .arg(columns(), m_order),
                      {{":lic", s.licid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        // The pick list hands its changes to the base class before the teacher rules below are
        // reached.
        if (!m_editable)
            return AdminProvider::applyChange(s, change);
        requireRole(s, role::Administrator);
        // A new row has no stored key yet, so it branches off before the key is read and looked
        // up.
        if (change.state == RowState::Inserted)
            return addTeacher(s, change);
        // The key as it was when the row was read: a modified record could carry another anvid
        // among its new values.
        const int id = original(change, "anvid").toInt();
        // This check must stay ahead of both branches below, since retireTeacher() and update() go
        // by the id alone and do not look at the organisation.
        if (!isTeacherOfOrganisation(s, id))
            throw Refusal{QStringLiteral("Läraren hör inte till din organisation.")};
        // A deletion in the change log becomes a retirement. There is no row to send back, so the
        // saved values are empty.
        if (change.state == RowState::Deleted) {
            retireTeacher(id);
            return {};
        }
        // The same list serves as the permitted fields and as the columns to write, so the two
        // cannot drift apart.
        const QStringList fields{QStringLiteral("namn"), QStringLiteral("orgavd"),
                                 QStringLiteral("epost")};
        allowOnly(change, fields);
        // The length is tested just when the name changes, so a short name already stored does not
        // block a new e-mail address. Surrounding spaces do not count: "Al " has two characters
        // and is refused.
        if (changedFields(change).contains(QStringLiteral("namn")) &&
            value(change, "namn").toString().trimmed().size() < 3)
            throw Refusal{QStringLiteral("Användarnamnet ska innehålla minst tre tecken.")};
        update(QStringLiteral("anvandare"), QStringLiteral("anvid"), id, change, fields);
        return selectOne(QStringLiteral("SELECT %1 FROM anvandare WHERE anvid = :k").arg(columns()),
                         {{":k", id}});
    }

private:
    // A missing name reads as an empty string, so an insert without one is refused here too.
    static void checkName(const QString &name)
    {
        if (name.trimmed().size() < 3)
            throw Refusal{QStringLiteral("Användarnamnet ska innehålla minst tre tecken.")};
    }

    // A teacher with a login account of their own, as long as the licence has room.
    RowValues addTeacher(const SessionContext &s, const Record &change)
    {
        const QString name = value(change, "namn").toString();
        checkName(name);
        // PostgreSQL: the licence row locked, so that two administrators adding at once cannot
        // both see the last place (SQLite's write lock is taken for the whole apply already).
        Sql limit(db(), dialect() == Dialect::Postgres
                            ? QStringLiteral("SELECT maxlarare FROM licens WHERE licid = :lic "
                                             "FOR UPDATE")
                            : QStringLiteral("SELECT maxlarare FROM licens WHERE licid = :lic"));
        // The row lock lasts until the transaction opened by Provider::apply() ends, so it also
        // covers the count and the insert below.
        const QVariant most = limit.bind(QStringLiteral(":lic"), s.licid).scalar();
        limit.finish();
        // A null maxlarare means that the licence sets no limit.
        if (!most.isNull()) {
            // Retired teachers are not counted, so retiring one frees a place. Teachers added
            // earlier in the same apply are counted, as they share the transaction.
            const int now = Sql(db(), QStringLiteral("SELECT COUNT(*) FROM anvandare WHERE "
                                                     "roll = 1 AND licid = :lic AND avslutad = 0"))
                                .bind(QStringLiteral(":lic"), s.licid)
                                .scalar()
                                .toInt();
            // With maxlarare 5, a count of 4 lets the fifth teacher in and a count of 5 refuses
            // the sixth.
            if (now >= most.toInt())
                throw Refusal{QStringLiteral("Licensen gäller för %1 lärare och så många är redan "
                                             "upplagda. Avsluta en lärare eller utöka licensen.")
                                  .arg(most.toInt())};
        }
        // Three fields come from the client; the organisation, role, creation time and guid are
        // set here. Other fields filled in by the client are not written, because insert() reads
        // just the listed ones.
        const int id =
            insert(QStringLiteral("anvandare"), QStringLiteral("anvid"), change,
                   {QStringLiteral("namn"), QStringLiteral("orgavd"), QStringLiteral("epost")},
                   {{QStringLiteral("licid"), s.licid},
                    {QStringLiteral("roll"), 1},
                    {QStringLiteral("skapad"), toDatabase(now())},
                    {QStringLiteral("anvguid"), Accounts::newSecret()}});
        // The account needs the new anvid, so it comes after the teacher's row. Both inserts
        // belong to the same apply, so a failure here does not leave a teacher without an account.
        Sql(db(), QStringLiteral("INSERT INTO inloggning (inloggid, loginguid, licid, anvid, "
                                 "andringstid) VALUES (:i, :g, :lic, :a, :t)"))
            .bind(QStringLiteral(":i"), Accounts::newLoginId())
            .bind(QStringLiteral(":g"), Accounts::newSecret())
            .bind(QStringLiteral(":lic"), s.licid)
            .bind(QStringLiteral(":a"), id)
            .bind(QStringLiteral(":t"), toDatabase(now()))
            .exec();
        return selectOne(QStringLiteral("SELECT %1 FROM anvandare WHERE anvid = :k").arg(columns()),
                         {{":k", id}});
    }

    // Retired, not deleted: the exercises the teacher wrote stay for the colleagues who use
    // them. The teacher's login accounts and sessions go, so nobody logs in as them again.
    void retireTeacher(int id)
    {
        // Tested before anything is removed: students point at their teacher through overordnadanv
        // and would otherwise be left with a retired one.
        if (exists(QStringLiteral("SELECT 1 FROM anvandare WHERE roll = 0 AND overordnadanv = :t"),
                   {{":t", id}}))
            throw Refusal{QStringLiteral("Läraren har fortfarande elever. Lämna över dem till en "
                                         "annan lärare innan läraren avslutas.")};
        // The order matters: the first statement finds sessions through the teacher's rows in
        // inloggning, so it must run before those rows are deleted. Accounts the teacher merely
        // managed stay and lose their managing teacher.
        for (const QString &sql :
             {QStringLiteral("DELETE FROM sessioner WHERE anvid = :t OR inloggningid IN (SELECT "
                             "inloggningid FROM inloggning WHERE anvid = :t)"),
              QStringLiteral("DELETE FROM inloggning WHERE anvid = :t"),
              QStringLiteral("UPDATE inloggning SET tillhorlarare = NULL WHERE tillhorlarare = :t"),
              QStringLiteral("UPDATE anvandare SET avslutad = 1 WHERE anvid = :t")})
            Sql(db(), sql).bind(QStringLiteral(":t"), id).exec();
        sessionsChangedByThisApply();
    }

    bool m_editable;
    QString m_order;
};

// Login accounts of the organisation: the teachers' own, or the student accounts (given to a
// student or free).
class AdmLoginAccountsProvider : public AdminProvider {
public:
    // `teachers` selects the column list, the filter and the sort order together, for reading and
    // for changing.
    AdmLoginAccountsProvider(const char *dataset, Database &d, Clock c, bool teachers)
        : AdminProvider(dataset, d, std::move(c)), m_teachers(teachers)
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        if (!isAdmin(s))
            return empty();
        return select(sql() + QStringLiteral(" WHERE ") + scope() +
                          (m_teachers ? QStringLiteral(" ORDER BY i.anvid, i.inloggningid")
                                      : QStringLiteral(" ORDER BY i.inloggningid")),
                      {{":lic", s.licid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Administrator);
        // As for teachers, the row is identified by the key it had when it was read.
        const int id = original(change, "inloggningid").toInt();
        // The filter is the one open() uses, so an account outside the administrator's list cannot
        // be changed by sending its key. The join is needed because scope() refers to the holder
        // as `a`.
        if (!exists(QStringLiteral(
                        "SELECT 1 FROM inloggning i LEFT JOIN anvandare a ON a.anvid = i.anvid "
                        "WHERE i.inloggningid = :k AND ") +
                        scope(),
                    {{":k", id}, {":lic", s.licid}}))
            throw Refusal{QStringLiteral("Inloggningskontot hör inte till din organisation.")};
        // Teacher accounts only get a new secret; student accounts may also be freed and get
        // another managing teacher while free. Giving an account to a student is the teacher's.
        if (m_teachers)
            allowOnly(change, {QStringLiteral("loginguid")});
        // The callback answers whether a teacher id belongs to the administrator's organisation,
        // so that an account is not handed to a manager elsewhere.
        applyLoginAccountChange(change, id, {}, [&](const QVariant &teacher) {
            return isTeacherOfOrganisation(s, teacher);
        });
        // The key alone is enough here, as the organisation was checked before the change.
        return selectOne(sql() + QStringLiteral(" WHERE i.inloggningid = :k"), {{":k", id}});
    }

private:
    // Expects the aliases `i` for the account and `a` for its holder, and a bound :lic. For
    // teachers, the test on a.roll drops accounts without a holder despite the left join. For
    // students, the null test keeps free accounts, while an account held by a teacher fails both
    // halves.
    QString scope() const
    {
        return m_teachers ? QStringLiteral("i.licid = :lic AND a.roll = 1 AND a.licid = i.licid")
                          : QStringLiteral("i.licid = :lic AND (i.anvid IS NULL OR (a.roll = 0 AND "
                                           "a.licid = i.licid))");
    }

    // Ends before the WHERE so that callers can add their own. The managing teacher's name needs
    // the alias namn_1, because rowsOf() finds columns by name and namn is already the holder's.
    // Left joins keep accounts that lack a holder or a manager.
    QString sql() const
    {
        if (m_teachers)
            return QStringLiteral(
                "SELECT i.inloggningid, i.anvid, i.inloggid, i.loginguid, a.namn, a.orgavd "
                "FROM inloggning i LEFT JOIN anvandare a ON a.anvid = i.anvid");
        return QStringLiteral(
            "SELECT i.inloggningid, i.anvid, i.inloggid, i.loginguid, i.beskrivning, a.namn, "
            "t.namn AS namn_1, i.tillhorlarare FROM inloggning i "
            "LEFT JOIN anvandare a ON a.anvid = i.anvid "
            "LEFT JOIN anvandare t ON t.anvid = i.tillhorlarare");
    }

    bool m_teachers;
};

} // namespace

void addAdminProviders(Database &database, const Clock &clock,
                       std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<TeachersProvider>("AdmLicLarareCDS", database, clock, true,
                                                     QStringLiteral("anvid")));
    // Sorted by name for choosing from; anvid settles the order of teachers with equal names.
    out.push_back(std::make_unique<TeachersProvider>("AdmGetLicLarareCDS", database, clock, false,
                                                     QStringLiteral("namn, anvid")));
    out.push_back(
        std::make_unique<AdmLoginAccountsProvider>("AdmLararInloggCDS", database, clock, true));
    out.push_back(
        std::make_unique<AdmLoginAccountsProvider>("AdmElevInloggCDS", database, clock, false));
}

} // namespace orvia::server

// Saved results: the student's logs and answers, the teacher's log list and the error lists.
#include "server/providers/registry.h"
#include "server/providers/scoped.h"

namespace orvia::server {
namespace {

using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// Puts the alias before each name, so r with ovnid and datum gives r.ovnid and r.datum.
QStringList prefixed(const QString &alias, const QStringList &names)
{
    QStringList r;
    for (const QString &n : names)
        r.append(alias + u'.' + n);
    return r;
}

// Columns of resloggar shared by the student's insert and the teacher's SELECT. The key and anvid
// are left out: the teacher's SELECT names them itself, and the insert gets anvid from the
// session. Adding either here would select it twice.
const QStringList &logColumns()
{
    static const QStringList names{
        QStringLiteral("ovnid"),     QStringLiteral("datum"),  QStringLiteral("point"),
        QStringLiteral("rattat"),    QStringLiteral("pgm"),    QStringLiteral("gjorda"),
        QStringLiteral("antratt"),   QStringLiteral("medtid"), QStringLiteral("totbestid"),
        QStringLiteral("kommentar"), QStringLiteral("f4"),     QStringLiteral("f5"),
        QStringLiteral("f6"),        QStringLiteral("edited"), QStringLiteral("rubrik"),
        QStringLiteral("presval")};
    return names;
}

// Conditions and binds added one by one, so that only used placeholders are bound.
struct Where {
    // Must start with a condition of its own, because add puts AND in front of each further one.
    QString sql;
    ScopedProvider::BindList binds;
    // The condition must contain the placeholder given as name; text and bind are extended
    // together, so a filter that is not chosen leaves neither behind.
    void add(const QString &condition, const char *name, const QVariant &v)
    {
        sql += QStringLiteral(" AND ") + condition;
        binds.append({name, v});
    }
};

// The student's own result logs, optionally of one program.
class MinResLogProvider : public ScopedProvider {
public:
    MinResLogProvider(Database &d, Clock c) : ScopedProvider("MinResLogCDS", d, std::move(c)) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        // Other roles get an empty set with its fields, not an error.
        if (s.role != role::Student)
            return empty();
        Where w{QStringLiteral("anvid = :me"), {{":me", s.anvid}}};
        // Zero, a negative number or a value that cannot be converted means no filter, while 3
        // adds " AND pgm = :p" with 3 bound.
        const int program = paramValue(params, "PGMID").toInt();
        if (program > 0)
            w.add(QStringLiteral("pgm = :p"), ":p", program);
        // The conditions are all in the SQL, so the row filter accepts each row. The key in ORDER
        // BY settles the order of logs with the same datum.
        return selectKeeping(
            QStringLiteral("SELECT %1 FROM resloggar WHERE %2 ORDER BY datum, reslogid")
                .arg(columns(), w.sql),
            w.binds, [](const QSqlQuery &) { return true; });
    }

protected:
    // An insert stores a new result, a modification reaches only the comment and its time stamp,
    // and a deletion is refused. The accepted paths return the row as read back from the table, so
    // it includes what the server filled in.
    RowValues applyChange(const SessionContext &s, const Record &raw) override
    {
        requireRole(s, role::Student);
        const QString table = QStringLiteral("resloggar"), key = QStringLiteral("reslogid");
        Record change = raw;
        if (change.state == RowState::Inserted) {
            allowOnly(change, logColumns() + QStringList{key, QStringLiteral("anvid")});
            // A null anvid is accepted and another student's is refused. The insert below gets the
            // session's anvid in both cases.
            if (!value(change, "anvid").isNull() && value(change, "anvid").toInt() != s.anvid)
                throw Refusal{QStringLiteral("Du kan bara spara dina egna resultat.")};
            // A null pgm converts to 0 and is refused together with the numbers outside 1 to 6.
            const int program = value(change, "pgm").toInt();
            if (program < 1 || program > 6)
                throw Refusal{QStringLiteral("Resultatet saknar program.")};
            // A result may lack an exercise. When there is one, false keeps earlier results from
            // counting as access, so an old log alone does not allow a new result for the same
            // exercise.
            if (!value(change, "ovnid").isNull() &&
                !mayReadExercise(s, value(change, "ovnid"), false))
                throw Refusal{QStringLiteral("Övningen finns inte bland dina övningar.")};
            // A time sent by the client is kept; the server's clock only fills a null. The same
            // holds for edited below.
            if (value(change, "datum").isNull())
                setValue(change, "datum", now());
            if (value(change, "edited").isNull())
                setValue(change, "edited", now());
            return row(
                insert(table, key, change, logColumns(), {{QStringLiteral("anvid"), s.anvid}}));
        }
        const int id = original(change, "reslogid").toInt();
        // The id checked here is the one that update and row use below, so the check covers the
        // very row that is changed.
        if (!mayReadLog(s, id))
            throw Refusal{QStringLiteral("Resultatet är inte ditt.")};
        // A saved result stays as it was trained; only the comment may change.
        if (change.state == RowState::Deleted)
            throw Refusal{QStringLiteral("Sparade resultat tas bort av läraren.")};
        allowOnly(change, {QStringLiteral("kommentar"), QStringLiteral("edited")});
        // Unlike on insert, the server's time replaces whatever edited value was sent.
        setValue(change, "edited", now());
        update(table, key, id, change, {QStringLiteral("kommentar"), QStringLiteral("edited")});
        return row(id);
    }

private:
    RowValues row(int id)
    {
        return selectOne(
            QStringLiteral("SELECT %1 FROM resloggar WHERE reslogid = :k").arg(columns()),
            {{":k", id}});
    }
};

// The answers of one result: spelling (VKSvarDSP) or reading (ZeSvarDSP). The student writes
// them; the student and the teacher may set the error categories afterwards.
class AnswersProvider : public ScopedProvider {
public:
    // One flag picks both table and key, so the methods below build the same SQL for both kinds of
    // answer. The two names go into the SQL as text and must stay fixed names like these.
    AnswersProvider(const char *dataset, Database &d, Clock c, bool spelling)
        : ScopedProvider(dataset, d, std::move(c)), m_spelling(spelling),
          m_table(spelling ? QStringLiteral("vksvar") : QStringLiteral("zesvar")),
          m_key(spelling ? QStringLiteral("vksvarid") : QStringLiteral("zesvarid"))
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        const QVariant log = paramValue(params, "RESULTATID");
        // This one check serves both roles: a student needs to own the log, a teacher to have its
        // student. A null or unknown id fails it as well.
        if (!mayReadLog(s, log))
            return empty(); // −1: an empty set that new answers are appended to
        return select(QStringLiteral("SELECT %1 FROM %2 WHERE reslogid = :r ORDER BY %3")
                          .arg(columns(), m_table, m_key),
                      {{":r", log.toInt()}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &raw) override
    {
        const QStringList categories = flags() + QStringList{QStringLiteral("feltypid")};
        // Flags left null are written as false. The category feltypid is not among the flags, so
        // it may stay null.
        Record change = withDefaults(raw, flags(), false);
        if (change.state == RowState::Inserted) {
            requireRole(s, role::Student);
            // The insert writes the fields of the definition except the key, so each of those must
            // be a column of the table.
            QStringList fields = columnsOf(QStringList{m_key});
            allowOnly(change, fields + QStringList{m_key});
            const QVariant log = value(change, "reslogid");
            // The role is already known to be student here, so being allowed to read the log means
            // owning it.
            if (!mayReadLog(s, log))
                throw Refusal{QStringLiteral("Svaren hör till ett resultat som inte är ditt.")};
            const int program =
                Sql(db(), QStringLiteral("SELECT pgm FROM resloggar WHERE reslogid = :r"))
                    .bind(QStringLiteral(":r"), log.toInt())
                    .scalar()
                    .toInt();
            // Program 1 has its answers in vksvar, the others in zesvar. For pgm 3 the spelling
            // provider compares false with true and refuses, while the reading provider compares
            // false with false and goes on. A null pgm converts to 0 and counts as reading.
            if ((program == 1) != m_spelling)
                throw Refusal{m_spelling
                                  ? QStringLiteral("Stavningssvar hör till ett stavningsresultat.")
                                  : QStringLiteral("Lässvar hör till ett läsresultat.")};
            return row(insert(m_table, m_key, change, fields));
        }
        // The temporary byte array lives until the end of this statement, which covers the call.
        // Keeping the pointer in a variable would leave it dangling.
        const int id = original(change, m_key.toLatin1().constData()).toInt();
        // The log is taken from the stored answer, not from the record, so a reslogid sent with
        // the change has no say in the access check.
        const QVariant log =
            Sql(db(), QStringLiteral("SELECT reslogid FROM %1 WHERE %2 = :k").arg(m_table, m_key))
                .bind(QStringLiteral(":k"), id)
                .scalar();
        if (!mayReadLog(s, log))
            throw Refusal{QStringLiteral("Svaret hör inte till dig eller din elev.")};
        if (change.state == RowState::Deleted)
            throw Refusal{QStringLiteral("Svaren tas bort tillsammans med sitt resultat.")};
        // After the insert only the categories are written; the answer itself and the log it
        // belongs to stay as they were. No role is required here, as mayReadLog has already let in
        // just the student or the teacher.
        allowOnly(change, categories);
        update(m_table, m_key, id, change, categories);
        return row(id);
    }

private:
    // Used both for the defaults and for the columns that may be changed later, so each flag must
    // also be a field of the dataset; withDefaults asserts it.
    QStringList flags() const
    {
        return m_spelling ? catalogue::spellingErrorFlags()
                          : catalogue::spellingErrorFlags() + catalogue::readingOnlyErrorFlags();
    }

    QStringList columnsOf(const QStringList &except) const
    {
        QStringList names;
        for (const auto &f : definition().fields) {
            if (!except.contains(f.name))
                names.append(f.name);
        }
        return names;
    }

    RowValues row(int id)
    {
        return selectOne(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(columns(), m_table, m_key),
            {{":k", id}});
    }

    // Fixed at construction: true goes with vksvar, false with zesvar and the additional reading
    // flags.
    bool m_spelling;
    QString m_table, m_key;
};

// Where the teacher's lists take their student, program and period from.
struct TeacherSelection {
    int student = 0; // 0 or −1: all the teacher's students
    // Zero or less: all programs.
    int program = 0;
    // 1 to 4 choose a period in periodStart; other values set no limit.
    int period = 0;
};

// Needs a query where resloggar has the alias r, and a w that already holds a condition. For
// example, student 12, program 0 and period 2 add r.anvid = :e and r.datum >= :since, the latter
// from the start of the day six days ago.
void addSelection(Where &w, const TeacherSelection &sel, const QDateTime &now)
{
    if (sel.student > 0)
        w.add(QStringLiteral("r.anvid = :e"), ":e", sel.student);
    if (sel.program > 0)
        w.add(QStringLiteral("r.pgm = :p"), ":p", sel.program);
    if (const auto since = periodStart(sel.period, now))
        w.add(QStringLiteral("r.datum >= :since"), ":since", toDatabase(*since));
}

// Keeps "nothing stored", which leaves the teacher's lists empty, apart from a stored selection
// without values, which sets no filter. A key that is absent or not a number reads as 0.
std::optional<TeacherSelection> teacherSelection(const std::optional<QJsonObject> &stored)
{
    if (!stored)
        return std::nullopt;
    return TeacherSelection{stored->value(QStringLiteral("uelevid")).toInt(),
                            stored->value(QStringLiteral("uprogram")).toInt(),
                            stored->value(QStringLiteral("ugenomford")).toInt()};
}

// Needs anvandare under the alias a, with :me bound to the teacher and :lic to the organisation.
const QString kOwnStudents =
    QStringLiteral("a.roll = 0 AND a.overordnadanv = :me AND a.licid = :lic");

// The teacher's result logs chosen by UrvalElevResloggar; the teacher may delete them.
class ElevResLoggarProvider : public ScopedProvider {
public:
    ElevResLoggarProvider(Database &d, Clock c) : ScopedProvider("ElevLoggarCDS", d, std::move(c))
    {}

    // The parameters are not used: the choice is read from the session's row and must be stored
    // there before the list is opened.
    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        const auto sel = teacherSelection(selection(s, "urval_resloggar"));
        if (s.role != role::Teacher || !sel)
            return empty();
        // The selection can only narrow this condition, so choosing a student of another teacher
        // gives no rows.
        Where w{kOwnStudents, {{":me", s.anvid}, {":lic", s.licid}}};
        addSelection(w, *sel, now());
        return selectKeeping(
            sql() + QStringLiteral(" WHERE %1 ORDER BY r.datum, r.reslogid").arg(w.sql), w.binds,
            [](const QSqlQuery &) { return true; });
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Teacher);
        if (change.state != RowState::Deleted)
            throw Refusal{QStringLiteral("Elevernas resultat kan bara tas bort, inte ändras.")};
        const int id = original(change, "reslogid").toInt();
        // With the teacher role settled above, this passes only for a log of the teacher's own
        // student in the same organisation.
        if (!mayReadLog(s, id))
            throw Refusal{QStringLiteral("Resultatet hör inte till din elev.")};
        remove(QStringLiteral("resloggar"), QStringLiteral("reslogid"), id); // answers go with it
        return {};
    }

private:
    // The join supplies namn and the alias a that kOwnStudents needs. pgmtyp is 1 for program 1
    // and 2 for the rest, a null pgm included.
    static QString sql()
    {
        return QStringLiteral("SELECT r.reslogid, r.anvid, ") +
               prefixed(QStringLiteral("r"), logColumns()).join(u',') +
               QStringLiteral(", CASE WHEN r.pgm = 1 THEN 1 ELSE 2 END AS pgmtyp, a.namn "
                              "FROM resloggar r JOIN anvandare a ON a.anvid = r.anvid");
    }
};

// Wrong answers: answered, and different from the correct answer. Spelling answers come from
// vksvar, reading answers from zesvar; the teacher's lists follow the stored selection, the
// student's own lists the PGMID parameter.
class WrongAnswersProvider : public ScopedProvider {
public:
    WrongAnswersProvider(const char *dataset, Database &d, Clock c, bool spelling, bool teachers)
        : ScopedProvider(dataset, d, std::move(c)), m_spelling(spelling), m_teachers(teachers)
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        Where w;
        if (m_teachers) {
            // The spelling and reading lists have separate stored selections, so changing one
            // leaves the other as it was.
            const auto sel =
                teacherSelection(selection(s, m_spelling ? "urval_felstavade" : "urval_fellasta"));
            if (s.role != role::Teacher || !sel)
                return empty();
            w = {kOwnStudents, {{":me", s.anvid}, {":lic", s.licid}}};
            addSelection(w, *sel, now());
        } else {
            if (s.role != role::Student)
                return empty();
            w = {QStringLiteral("r.anvid = :me"), {{":me", s.anvid}}};
            // Student and period are 0, so only the program filter can be added; the student is
            // already fixed by :me.
            addSelection(w, {0, paramValue(params, "PGMID").toInt(), 0}, now());
        }
        QStringList picked;
        // Each field is taken from the table that holds it: the name from the user, the date from
        // the log and the rest from the answer. A new field stored elsewhere needs its own case
        // here.
        for (const auto &f : definition().fields)
            picked.append(f.name == u"namn"    ? QStringLiteral("a.namn")
                          : f.name == u"datum" ? QStringLiteral("r.datum")
                                               : QStringLiteral("v.") + f.name);
        // A null rattsvar needs its own test, because comparing with NULL is never true and would
        // drop the row. With the correct answer "hus", the answer "huss" is listed, while "hus"
        // and an empty answer are not. The four texts are put in by one arg call, so a percent
        // sign inside one of them is not replaced again.
        const QString sql =
            QStringLiteral(
                "SELECT %1 FROM %2 v JOIN resloggar r ON r.reslogid = v.reslogid "
                "JOIN anvandare a ON a.anvid = r.anvid WHERE %3 AND v.elevsvar IS NOT NULL "
                "AND v.elevsvar <> '' AND (v.rattsvar IS NULL OR v.elevsvar <> v.rattsvar) "
                "ORDER BY r.datum, a.namn, v.%4")
                .arg(picked.join(u','),
                     m_spelling ? QStringLiteral("vksvar") : QStringLiteral("zesvar"), w.sql,
                     m_spelling ? QStringLiteral("vksvarid") : QStringLiteral("zesvarid"));
        return selectKeeping(sql, w.binds, [](const QSqlQuery &) { return true; });
    }

private:
    bool m_spelling;
    bool m_teachers;
};

} // namespace

// Two classes serve several datasets, told apart by their flags. For WrongAnswersProvider these
// are spelling and then teachers, so true, false is the student's own spelling list. Each provider
// gets its own copy of the clock, and out takes the ownership.
void addResultProviders(Database &database, const Clock &clock,
                        std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<MinResLogProvider>(database, clock));
    out.push_back(std::make_unique<AnswersProvider>("MinaVKSvarCDS", database, clock, true));
    out.push_back(std::make_unique<AnswersProvider>("MinaZeSvarCDS", database, clock, false));
    out.push_back(std::make_unique<ElevResLoggarProvider>(database, clock));
    out.push_back(
        std::make_unique<WrongAnswersProvider>("FelstavadeCDS", database, clock, true, true));
    out.push_back(
        std::make_unique<WrongAnswersProvider>("FellastaCDS", database, clock, false, true));
    out.push_back(
        std::make_unique<WrongAnswersProvider>("MinaFelstavadeCDS", database, clock, true, false));
    out.push_back(
        std::make_unique<WrongAnswersProvider>("MinaFellastaCDS", database, clock, false, false));
}

} // namespace orvia::server

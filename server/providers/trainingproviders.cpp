// What a student is to train: to-do lists from both sides, the teacher's packages, messages.
#include "server/providers/registry.h"
#include "server/providers/scoped.h"

namespace orvia::server {
namespace {

using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// The student's own to-do list, with the exercise's data.
class AttGoraProvider : public ScopedProvider {
public:
    // The student's view of the table `elevtodo`. ExerciseRowsProvider serves the same table to
    // the teacher, so a change to its columns or its order affects both.
    AttGoraProvider(Database &d, Clock c) : ScopedProvider("AttGoraCDS", d, std::move(c)) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        if (s.role != role::Student)
            return empty();
        // `elevtodoid` settles ties, so rows with the same `ordning` come in a stable order while
        // the list is being renumbered.
        return select(sql() +
                          QStringLiteral(" WHERE e.elevid = :me ORDER BY e.ordning, e.elevtodoid"),
                      {{":me", s.anvid}});
    }

protected:
    // The student may take rows off the list (good results) and renumber the rest.
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Student);
        if (change.state == RowState::Inserted)
            throw Refusal{QStringLiteral("Bara läraren lägger till övningar att göra.")};
        const int id = original(change, "elevtodoid").toInt();
        // The row must be on this student's own list. A missing id and another student's row give
        // the same answer, and delete and update below both rely on this check.
        if (!exists(QStringLiteral("SELECT 1 FROM elevtodo WHERE elevtodoid = :k AND elevid = :me"),
                    {{":k", id}, {":me", s.anvid}}))
            throw Refusal{QStringLiteral("Övningen finns inte i din lista.")};
        if (change.state == RowState::Deleted) {
            remove(QStringLiteral("elevtodo"), QStringLiteral("elevtodoid"), id);
            return {};
        }
        // Only the position may change. The exercise and its data stay as the teacher set them,
        // although the dataset shows them.
        allowOnly(change, {QStringLiteral("ordning")});
        update(QStringLiteral("elevtodo"), QStringLiteral("elevtodoid"), id, change,
               {QStringLiteral("ordning")});
        return selectOne(sql() + QStringLiteral(" WHERE e.elevtodoid = :k"), {{":k", id}});
    }

private:
    // The inner join leaves out a to-do row without a matching exercise. `o.anvid` comes from the
    // exercise, not from the to-do row, so it is not the student's id.
    static QString sql()
    {
        return QStringLiteral(
            "SELECT e.ordning, e.ovnid, o.program, o.rubrik, o.niva, o.anvid, o.zefeltyp1, "
            "o.zefeltyp2, o.zefeltyp3, o.zefeltyp4, e.elevtodoid FROM elevtodo e "
            "JOIN ovningar o ON o.ovnid = e.ovnid");
    }
};

// Ordered rows that point at exercises: a student's to-do list as the teacher sees it, and the
// rows of a package. The owner row (student or package) must be the teacher's.
class ExerciseRowsProvider : public ScopedProvider {
public:
    // `table`, `key` and `owner` are placed in the SQL text and must be constants. `param` is kept
    // as a bare pointer without a copy, so it has to outlive the provider, as a string literal
    // does.
    ExerciseRowsProvider(const char *dataset, Database &d, Clock c, QString table, QString key,
                         QString owner, const char *param)
        : ScopedProvider(dataset, d, std::move(c)), m_table(std::move(table)),
          m_key(std::move(key)), m_owner(std::move(owner)), m_param(param)
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        const QVariant owner = paramValue(params, m_param);
        // The owner id comes from the client and is used in the query only after ownsOwner() has
        // accepted it. Otherwise the answer is an empty table, not an error.
        if (!ownsOwner(s, owner))
            return empty();
        return select(
            sql() + QStringLiteral(" WHERE e.%1 = :o ORDER BY e.ordning, e.%2").arg(m_owner, m_key),
            {{":o", owner.toInt()}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Teacher);
        // These two fields are joined in from `ovningar`. A new row may carry them, since the
        // client shows them, but they are not stored.
        const QStringList derived{QStringLiteral("program"), QStringLiteral("rubrik")};
        if (change.state == RowState::Inserted) {
            allowOnly(change, QStringList{m_key, m_owner, QStringLiteral("ovnid"),
                                          QStringLiteral("ordning")} +
                                  derived);
            // For a new row the owner can only come from the change itself, so it is checked as
            // sent. The exercise is checked separately, because owning the list gives no right to
            // someone else's exercise.
            if (!ownsOwner(s, value(change, m_owner.toLatin1().constData())))
                throw Refusal{refusedOwner()};
            if (!mayReadExercise(s, value(change, "ovnid")))
                throw Refusal{
                    QStringLiteral("Övningen finns inte eller är inte utdelad till dig.")};
            const int id = insert(m_table, m_key, change,
                                  {m_owner, QStringLiteral("ovnid"), QStringLiteral("ordning")});
            return row(id);
        }
        // The pointer from constData() belongs to a temporary that lives until the end of this
        // statement. Keeping it in a variable for later use would leave it dangling.
        const int id = original(change, m_key.toLatin1().constData()).toInt();
        // For an existing row the owner is read from the database, so a client cannot claim the
        // row by sending an owner of its own. With a package row that does not exist, the value is
        // null and ownsOwner() returns false.
        const QVariant owner =
            Sql(db(),
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(m_owner, m_table, m_key))
                .bind(QStringLiteral(":k"), id)
                .scalar();
        if (!ownsOwner(s, owner))
            throw Refusal{refusedOwner()};
        if (change.state == RowState::Deleted) {
            remove(m_table, m_key, id);
            return {};
        }
        // Owner and exercise are fixed once the row exists. Moving a row to another list means
        // deleting it and inserting a new one, which runs both insert checks again.
        allowOnly(change, {QStringLiteral("ordning")});
        update(m_table, m_key, id, change, {QStringLiteral("ordning")});
        return row(id);
    }

private:
    // The column name selects the rule: `elevid` means a student, and any other name is treated as
    // a package. A third kind of owner would need its own branch here and in refusedOwner().
    bool ownsOwner(const SessionContext &s, const QVariant &owner)
    {
        if (m_owner == u"elevid")
            return isOwnStudent(s, owner);
        return s.role == role::Teacher && !owner.isNull() &&
               exists(QStringLiteral(
                          "SELECT 1 FROM ovnpaket WHERE idovnpaket = :p AND paketagare = :me"),
                      {{":p", owner.toInt()}, {":me", s.anvid}});
    }

    QString refusedOwner() const
    {
        return m_owner == u"elevid" ? QStringLiteral("Eleven är inte din elev.")
                                    : QStringLiteral("Övningspaketet är inte ditt.");
    }

    QString sql() const
    {
        return QStringLiteral(
                   "SELECT e.%1, e.%2, e.ovnid, e.ordning, o.program, o.rubrik FROM %3 e "
                   "JOIN ovningar o ON o.ovnid = e.ovnid")
            .arg(m_key, m_owner, m_table);
    }

    RowValues row(int id)
    {
        return selectOne(sql() + QStringLiteral(" WHERE e.%1 = :k").arg(m_key), {{":k", id}});
    }

    QString m_table, m_key, m_owner;
    const char *m_param;
};

// The teacher's exercise packages themselves; the exercises in them are handled by
// ExerciseRowsProvider, which checks ownership against the same `paketagare` column.
class OvnPaketProvider : public ScopedProvider {
public:
    OvnPaketProvider(Database &d, Clock c) : ScopedProvider("OvnPaketCDS", d, std::move(c)) {}

    // PAKETAGARE is never trusted: always the teacher's own packages.
    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        if (s.role != role::Teacher)
            return empty();
        return select(
            QStringLiteral("SELECT %1 FROM ovnpaket WHERE paketagare = :me ORDER BY idovnpaket")
                .arg(columns()),
            {{":me", s.anvid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        requireRole(s, role::Teacher);
        const QStringList editable{QStringLiteral("paketnamn"), QStringLiteral("beskrivning")};
        const QString table = QStringLiteral("ovnpaket"), key = QStringLiteral("idovnpaket");
        if (change.state == RowState::Inserted) {
            allowOnly(change, editable + QStringList{key, QStringLiteral("paketagare")});
            // The client may leave the owner empty or name itself, and another id is refused
            // instead of being silently replaced. The stored owner is in any case the session's
            // account, passed to insert() as a fixed value.
            if (!value(change, "paketagare").isNull() &&
                value(change, "paketagare").toInt() != s.anvid)
                throw Refusal{QStringLiteral("Ett nytt övningspaket får bara ha dig som ägare.")};
            return row(
                insert(table, key, change, editable, {{QStringLiteral("paketagare"), s.anvid}}));
        }
        const int id = original(change, "idovnpaket").toInt();
        if (!exists(
                QStringLiteral("SELECT 1 FROM ovnpaket WHERE idovnpaket = :k AND paketagare = :me"),
                {{":k", id}, {":me", s.anvid}}))
            throw Refusal{QStringLiteral("Övningspaketet är inte ditt.")};
        if (change.state == RowState::Deleted) {
            remove(table, key, id); // its rows go with it (ON DELETE CASCADE)
            return {};
        }
        // `paketagare` is not editable, so a package cannot be given away through an ordinary
        // update.
        allowOnly(change, editable);
        update(table, key, id, change, editable);
        return row(id);
    }

private:
    RowValues row(int id)
    {
        return selectOne(
            QStringLiteral("SELECT %1 FROM ovnpaket WHERE idovnpaket = :k").arg(columns()),
            {{":k", id}});
    }
};

// The message thread of one student with the student's teacher: the student's own, or for a
// teacher the thread of one own student.
class ElevMeddProvider : public ScopedProvider {
public:
    ElevMeddProvider(Database &d, Clock c) : ScopedProvider("ElevMeddCDS", d, std::move(c)) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        // A student's ELEVID parameter is ignored and replaced by the session's own id. A teacher
        // must name a student; without one the value is null and isThread() returns false.
        const QVariant student =
            s.role == role::Student ? QVariant(s.anvid) : paramValue(params, "ELEVID");
        if (!isThread(s, student))
            return empty();
        return select(sql() +
                          QStringLiteral(" WHERE m.elevid = :e ORDER BY m.skickatnar, m.meddid"),
                      {{":e", student.toInt()}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &raw) override
    {
        const QString table = QStringLiteral("meddelanden"), key = QStringLiteral("meddid");
        Record change = withDefaults(raw, {QStringLiteral("visat")}, false);
        if (change.state == RowState::Inserted) {
            // `namn` is the joined name of the writer and `meddid` the key. Both may be sent with
            // a new message, but neither is in the list that insert() gets.
            allowOnly(change, {key, QStringLiteral("elevid"), QStringLiteral("frananv"),
                               QStringLiteral("namn"), QStringLiteral("medtext"),
                               QStringLiteral("skickatnar"), QStringLiteral("visat")});
            if (!isThread(s, value(change, "elevid")))
                throw Refusal{
                    QStringLiteral("Meddelanden går bara mellan en elev och elevens lärare.")};
            // A writer that differs from the session is refused, and the stored `frananv` is the
            // session's account even when the client sent none.
            if (!value(change, "frananv").isNull() && value(change, "frananv").toInt() != s.anvid)
                throw Refusal{QStringLiteral("Ett meddelande skickas alltid i ditt eget namn.")};
            // The server's clock is used only when the client gave no time. The thread is sorted
            // by this column, with `meddid` deciding between equal times.
            if (value(change, "skickatnar").isNull())
                setValue(change, "skickatnar", now());
            const int id = insert(table, key, change,
                                  {QStringLiteral("elevid"), QStringLiteral("medtext"),
                                   QStringLiteral("skickatnar"), QStringLiteral("visat")},
                                  {{QStringLiteral("frananv"), s.anvid}});
            return row(id);
        }
        const int id = original(change, "meddid").toInt();
        // Runs one query for each call and puts the column name into the SQL text, so it must be
        // called with literals only, as below.
        const auto stored = [&](const char *column) {
            return Sql(db(), QStringLiteral("SELECT %1 FROM meddelanden WHERE meddid = :k")
                                 .arg(QLatin1String(column)))
                .bind(QStringLiteral(":k"), id)
                .scalar();
        };
        // Taken from the stored message, because the `elevid` in the change could name a thread
        // the session may use while the message belongs to another one.
        const QVariant student = stored("elevid");
        if (!isThread(s, student))
            throw Refusal{QStringLiteral("Meddelandet hör inte till dig eller din elev.")};
        // Sending replaces the whole thread, so either side may delete every message of it.
        if (change.state == RowState::Deleted) {
            remove(table, key, id);
            return {};
        }
        allowOnly(change, {QStringLiteral("visat")});
        // Only the one it was written to marks a message read, and a read message stays read.
        const int writer = stored("frananv").toInt();
        // Take student 40 and teacher 12. A message from 12 is for the student (12 != 40), and one
        // from 40 is for the teacher (40 == 40). The teacher's side compares with the student and
        // not with the session, so after a hand-over the new teacher cannot mark what a former
        // teacher wrote.
        const bool toThem = s.role == role::Student ? writer != s.anvid : writer == student.toInt();
        if (!toThem || !value(change, "visat").toBool())
            throw Refusal{QStringLiteral("Bara mottagaren kan markera ett meddelande som läst.")};
        update(table, key, id, change, {QStringLiteral("visat")});
        return row(id);
    }

private:
    // The single rule for who takes part in a thread, used for reading, writing, marking and
    // deleting. The null test comes first, since toInt() would turn a null into 0.
    bool isThread(const SessionContext &s, const QVariant &student)
    {
        if (student.isNull())
            return false;
        if (s.role == role::Student)
            return student.toInt() == s.anvid;
        return isOwnStudent(s, student);
    }

    // `a` is the account that wrote the message, so `namn` is the sender's name and can differ
    // from row to row within a thread.
    static QString sql()
    {
        return QStringLiteral(
            "SELECT m.meddid, m.elevid, m.frananv, a.namn, m.medtext, m.skickatnar, m.visat "
            "FROM meddelanden m JOIN anvandare a ON a.anvid = m.frananv");
    }

    RowValues row(int id)
    {
        return selectOne(sql() + QStringLiteral(" WHERE m.meddid = :k"), {{":k", id}});
    }
};

} // namespace

void addTrainingProviders(Database &database, const Clock &clock,
                          std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<AttGoraProvider>(database, clock));
    // Here the owner column `elevid` also picks the student rule in ownsOwner(), so the literal
    // must match the one tested there. The second registration, with `ovnpaketid`, gets the
    // package rule.
    out.push_back(std::make_unique<ExerciseRowsProvider>(
        "ElevToDoCDS", database, clock, QStringLiteral("elevtodo"), QStringLiteral("elevtodoid"),
        QStringLiteral("elevid"), "ELEVID"));
    out.push_back(std::make_unique<ExerciseRowsProvider>(
        "RelOvnPaketCDS", database, clock, QStringLiteral("paketovningar"),
        QStringLiteral("idpaketovningar"), QStringLiteral("ovnpaketid"), "OVNPAKET"));
    out.push_back(std::make_unique<OvnPaketProvider>(database, clock));
    out.push_back(std::make_unique<ElevMeddProvider>(database, clock));
}

} // namespace orvia::server

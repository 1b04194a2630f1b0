// Exercises and their word lists: the teacher's own list, one exercise to show or train, and the
// selection of the training setup.
#include "server/providers/registry.h"
#include "server/providers/scoped.h"

namespace orvia::server {
namespace {

using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// Used both for the defaults of a changed exercise and as the list of column names that may be put
// into the SQL of the selection. A name added here must therefore be a field of RedOvnCDS and a
// column of ovningar.
const QStringList &stageFields()
{
    static const QStringList names{QStringLiteral("stadgs13"),  QStringLiteral("stadgs46"),
                                   QStringLiteral("stadgs79"),  QStringLiteral("stadgyhf"),
                                   QStringLiteral("stadgyyp"),  QStringLiteral("stadgysarsk"),
                                   QStringLiteral("stadvuxutb")};
    return names;
}

// The fields of an exercise its owner writes; owner, organisation and creation time are the
// server's.
const QStringList &exerciseEditable()
{
    // Built once, on the first call: nine named fields, the seven stage fields, redrub1 to redrub9
    // and zefeltyp1 to zefeltyp4, 29 names in all. The order does not matter to allowOnly; insert
    // and update follow it when they list their columns.
    static const QStringList names = [] {
        QStringList n{
            QStringLiteral("rubrik"),      QStringLiteral("niva"),      QStringLiteral("bokid"),
            QStringLiteral("beskrivning"), QStringLiteral("bokamneid"), QStringLiteral("utdelad"),
            QStringLiteral("orgmarkning"), QStringLiteral("skapadav"),  QStringLiteral("program")};
        n += stageFields();
        for (int i = 1; i <= 9; ++i)
            n.append(QStringLiteral("redrub%1").arg(i));
        for (int i = 1; i <= 4; ++i)
            n.append(QStringLiteral("zefeltyp%1").arg(i));
        return n;
    }();
    return names;
}

// ovnid is left out on purpose of this list: an insertion adds it separately, and a modification
// that alters it is refused, so a word stays in the exercise it was created in.
const QStringList &wordEditable()
{
    static const QStringList names{
        QStringLiteral("helord"),   QStringLiteral("frekvens"), QStringLiteral("ordtyp"),
        QStringLiteral("komplex"),  QStringLiteral("od1_ratt"), QStringLiteral("od2_alt1"),
        QStringLiteral("od3_alt2"), QStringLiteral("od4_alt3"), QStringLiteral("od5"),
        QStringLiteral("od6"),      QStringLiteral("pgm"),      QStringLiteral("od7"),
        QStringLiteral("od8")};
    return names;
}

class RedOvnProvider : public ScopedProvider {
public:
    RedOvnProvider(Database &d, Clock c) : ScopedProvider("RedOvnCDS", d, std::move(c)) {}

    // AGARE is never trusted: the list is always the teacher's own.
    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        if (s.role != role::Teacher)
            return empty();
        // A missing and an empty RUBURVAL are treated alike, as the pattern "%".
        const QVariant p = paramValue(params, "RUBURVAL");
        const QString pattern =
            p.isNull() || p.toString().isEmpty() ? QStringLiteral("%") : p.toString();
        // SQL narrows the rows to the teacher's own, and the heading pattern is then tested row by
        // row in C++, so the client's pattern never becomes part of the statement. The lambda
        // reads rubrik by name, which works because columns() lists every field of the dataset.
        return selectKeeping(
            QStringLiteral("SELECT %1 FROM ovningar WHERE anvid = :me ORDER BY rubrik, ovnid")
                .arg(columns()),
            {{":me", s.anvid}}, [&](const QSqlQuery &q) {
                return matchesHeadingPattern(q.value(QStringLiteral("rubrik")).toString(), pattern);
            });
    }

protected:
    // An insertion is checked, completed with the server's values and stored. A modification or
    // deletion must first pass the ownership test. Both writing paths end in row(), so the client
    // gets back what the table really holds, including defaults and values it did not send.
    RowValues applyChange(const SessionContext &s, const Record &raw) override
    {
        requireRole(s, role::Teacher);
        const QString table = QStringLiteral("ovningar"), key = QStringLiteral("ovnid");
        // A copy is needed because the insertion below fills in more fields, while the record from
        // the change log is const.
        Record change = withDefaults(
            raw, stageFields() + QStringList{QStringLiteral("utdelad"), QStringLiteral("program")},
            0);
        if (change.state == RowState::Inserted) {
            // For an insertion every non-null field counts as changed, so a client that fills in
            // the key, owner, organisation or creation time would be refused without these extra
            // names. They are only tolerated: insert() gets exerciseEditable(), so the values sent
            // for them are not stored.
            allowOnly(change, exerciseEditable() + QStringList{key, QStringLiteral("anvid"),
                                                               QStringLiteral("licid"),
                                                               QStringLiteral("skapad")});
            // Null means the client left the owner to the server. Any other account is refused
            // openly instead of being replaced by the session's without a word.
            if (!value(change, "anvid").isNull() && value(change, "anvid").toInt() != s.anvid)
                throw Refusal{QStringLiteral("En ny övning får bara ha dig som ägare.")};
            if (!value(change, "licid").isNull() && value(change, "licid").toInt() != s.licid)
                throw Refusal{QStringLiteral("En ny övning hör till din egen organisation.")};
            check(change);
            // Only a null marking is filled in from the licence; one sent by the client is kept.
            // If the lookup gives null too, insert() leaves the column out and the table's default
            // applies.
            if (value(change, "orgmarkning").isNull())
                setValue(change, "orgmarkning",
                         Sql(db(), QStringLiteral("SELECT markn FROM licens WHERE licid = :l"))
                             .bind(QStringLiteral(":l"), s.licid)
                             .scalar());
            if (value(change, "skapadav").isNull())
                setValue(change, "skapadav",
                         Sql(db(), QStringLiteral("SELECT namn FROM anvandare WHERE anvid = :a"))
                             .bind(QStringLiteral(":a"), s.anvid)
                             .scalar());
            // The owner, organisation and time come from the session and the clock through the
            // extra columns, never from the change. The key is the one the database hands out,
            // even if the client sent an ovnid.
            const int id = insert(table, key, change, exerciseEditable(),
                                  {{QStringLiteral("anvid"), s.anvid},
                                   {QStringLiteral("licid"), s.licid},
                                   {QStringLiteral("skapad"), toDatabase(now())}});
            return row(id);
        }
        // original() gives the key as it was before the change. If a modification turns ovnid 12
        // into 15, ownership is tested on 12, and allowOnly below then refuses the change because
        // ovnid is not editable.
        const int id = original(change, "ovnid").toInt();
        // Must stay ahead of both branches below: remove() and update() look only at the key and
        // know nothing about owners.
        if (!isOwnExercise(s, id))
            throw Refusal{QStringLiteral("Du kan bara ändra dina egna övningar.")};
        if (change.state == RowState::Deleted) {
            // Words, package rows and to-do rows go with it (ON DELETE CASCADE).
            remove(table, key, id);
            return {};
        }
        allowOnly(change, exerciseEditable());
        check(change);
        update(table, key, id, change, exerciseEditable());
        return row(id);
    }

private:
    // Null passes each of these tests, as a field may be left unset. The whole record is tested,
    // so a modification is also refused for a bad value in a field it did not touch.
    void check(const Record &change)
    {
        const QVariant shared = value(change, "utdelad");
        if (!shared.isNull() && (shared.toInt() < 0 || shared.toInt() > 2))
            throw Refusal{QStringLiteral("utdelad ska vara 0, 1 eller 2.")};
        const QVariant program = value(change, "program");
        if (!program.isNull() && (program.toInt() < 0 || program.toInt() > 6))
            throw Refusal{QStringLiteral("Programmet ska vara 0 till 6.")};
        const QVariant subject = value(change, "bokamneid");
        if (!subject.isNull() &&
            !exists(QStringLiteral("SELECT 1 FROM bokamnen WHERE bokamneid = :b"),
                    {{":b", subject.toInt()}}))
            throw Refusal{QStringLiteral("Ämnet finns inte.")};
    }

    // Runs inside the transaction of apply, so it sees the row just written. If no row is found,
    // selectOne throws a Refusal and the whole change log is rolled back.
    RowValues row(int id)
    {
        return selectOne(QStringLiteral("SELECT %1 FROM ovningar WHERE ovnid = :k").arg(columns()),
                         {{":k", id}});
    }
};

// One exercise record, for the viewer and the start of training.
class VisaEnOvnProvider : public ScopedProvider {
public:
    VisaEnOvnProvider(Database &d, Clock c) : ScopedProvider("VisaEnOvnCDS", d, std::move(c)) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        const QVariant id = paramValue(params, "OVNID");
        // An exercise the account may not read gives an empty table, not an error.
        if (!mayReadExercise(s, id))
            return empty();
        return select(QStringLiteral("SELECT %1 FROM ovningar WHERE ovnid = :k").arg(columns()),
                      {{":k", id.toInt()}});
    }
};

// Word lists: read for any exercise the account may use (OrdlistaDSP), edited for own ones
// (RedOrdlistaDSP).
class WordListProvider : public ScopedProvider {
public:
    // The flag decides two things together: which exercises open() shows and whether applyChange()
    // accepts anything itself. The same class thus serves two datasets, whose names are given by
    // the caller.
    WordListProvider(const char *dataset, Database &d, Clock c, bool editing)
        : ScopedProvider(dataset, d, std::move(c)), m_editing(editing)
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        const QVariant id = paramValue(params, "OVNID");
        // Editing demands ownership, which is narrower than the right to read: a shared exercise
        // can be listed for reading without its words being offered for editing.
        if (m_editing ? !isOwnExercise(s, id) : !mayReadExercise(s, id))
            return empty();
        return select(QStringLiteral("SELECT %1 FROM ordlista WHERE ovnid = :o ORDER BY ordid")
                          .arg(columns()),
                      {{":o", id.toInt()}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        // The reading variant has no rules of its own for changes and leaves them to the base
        // class.
        if (!m_editing)
            return ScopedProvider::applyChange(s, change);
        requireRole(s, role::Teacher);
        const QString table = QStringLiteral("ordlista"), key = QStringLiteral("ordid");
        if (change.state == RowState::Inserted) {
            // ovnid is accepted here only, since a new word must name its exercise. The ownership
            // test below is made on that same value, which insert() then stores.
            allowOnly(change, wordEditable() + QStringList{key, QStringLiteral("ovnid")});
            const QVariant exercise = value(change, "ovnid");
            if (!isOwnExercise(s, exercise))
                throw Refusal{QStringLiteral("Ord kan bara läggas till i dina egna övningar.")};
            Record filled = change;
            // A word sent without a program takes that of its exercise; a value sent by the client
            // is kept.
            if (value(change, "pgm").isNull())
                setValue(filled, "pgm",
                         Sql(db(), QStringLiteral("SELECT program FROM ovningar WHERE ovnid = :o"))
                             .bind(QStringLiteral(":o"), exercise.toInt())
                             .scalar());
            const int id =
                insert(table, key, filled, wordEditable() + QStringList{QStringLiteral("ovnid")});
            return row(id);
        }
        const int id = original(change, "ordid").toInt();
        // The exercise is looked up from the stored word and not taken from the change. Otherwise
        // a client could send the ordid of another teacher's word together with the ovnid of an
        // exercise of its own and pass the test.
        const QVariant exercise =
            Sql(db(), QStringLiteral("SELECT ovnid FROM ordlista WHERE ordid = :k"))
                .bind(QStringLiteral(":k"), id)
                .scalar();
        if (!isOwnExercise(s, exercise))
            throw Refusal{QStringLiteral("Du kan bara ändra orden i dina egna övningar.")};
        if (change.state == RowState::Deleted) {
            remove(table, key, id);
            return {};
        }
        allowOnly(change, wordEditable());
        update(table, key, id, change, wordEditable());
        return row(id);
    }

private:
    RowValues row(int id)
    {
        return selectOne(QStringLiteral("SELECT %1 FROM ordlista WHERE ordid = :k").arg(columns()),
                         {{":k", id}});
    }

    // Set once by the constructor; true for the teacher's editing list.
    bool m_editing;
};

// The exercises chosen by the last GetUrvalOvningar of the session.
class GetOvnProvider : public ScopedProvider {
public:
    GetOvnProvider(Database &d, Clock c) : ScopedProvider("GetAllOvnCDS", d, std::move(c)) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        // The open parameters are ignored: the criteria come from the selection kept for the
        // session. Without a stored selection, or for another role than teacher, the list is
        // empty.
        const auto chosen = selection(s, "urval_ovningar");
        if (s.role != role::Teacher || !chosen)
            return empty();
        const int program = chosen->value(QStringLiteral("uprogram")).toInt();
        const int subject = chosen->value(QStringLiteral("uamne")).toInt();
        const auto since = periodStart(chosen->value(QStringLiteral("uskapadnar")).toInt(), now());
        const QString stage = chosen->value(QStringLiteral("ustadie")).toString();
        const QString heading = chosen->value(QStringLiteral("urubrik")).toString();
        const QString author = chosen->value(QStringLiteral("uforfattare")).toString();

        // The visibility condition is joined in as text. It relies on the alias o and on :me and
        // :lic, which are bound below.
        QString sql =
            QStringLiteral("SELECT o.ovnid, o.program, o.rubrik, o.skapadav, a.namn AS agarnamn "
                           "FROM ovningar o JOIN anvandare a ON a.anvid = o.anvid WHERE ") +
            visibleExerciseCondition();
        // Only a stage column of our own list reaches the statement text.
        if (stageFields().contains(stage))
            sql += QStringLiteral(" AND o.%1 = 1").arg(stage);
        // Program 0 and subject 1 mean no restriction. With program 2 and subject 1, the first
        // bracket keeps only rows of program 2 and the second is true for every row.
        sql += QStringLiteral(" AND (:p = 0 OR o.program = :p2) AND (:s = 1 OR o.bokamneid = :s2)");
        if (since)
            sql += QStringLiteral(" AND o.skapad >= :since");
        sql += QStringLiteral(" ORDER BY o.program, o.rubrik, o.ovnid");

        // An empty text or the fixed word for "all" switches the filter off.
        const bool anyHeading = heading.isEmpty() || heading == u"allarubriker";
        const bool anyAuthor = author.isEmpty() || author == u"allaforfattare";
        BindList binds{{":me", s.anvid}, {":lic", s.licid}, {":p", program},
                       {":p2", program}, {":s", subject},   {":s2", subject}};
        // Bound under the same condition that put :since into the statement, so that text and
        // bindings agree.
        if (since)
            binds.append({":since", toDatabase(*since)});
        // The numbers are positions in the SELECT above: 2 is rubrik, 3 skapadav and 4 agarnamn.
        // Reordering those columns would break this filter, although the rows themselves are
        // mapped by name. An author matches on either the written name or the owner's account
        // name.
        return selectKeeping(sql, binds, [&](const QSqlQuery &q) {
            if (!anyHeading && !containsText(q.value(2).toString(), heading))
                return false;
            return anyAuthor || containsText(q.value(3).toString(), author) ||
                   containsText(q.value(4).toString(), author);
        });
    }
};

} // namespace

// Each provider keeps a reference to the database, which must therefore outlive the list. The two
// word lists differ only in dataset name and in the editing flag.
void addExerciseProviders(Database &database, const Clock &clock,
                          std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<RedOvnProvider>(database, clock));
    out.push_back(std::make_unique<VisaEnOvnProvider>(database, clock));
    out.push_back(std::make_unique<WordListProvider>("GetOvnOrdCDS", database, clock, false));
    out.push_back(std::make_unique<WordListProvider>("RedOrdlistaCDS", database, clock, true));
    out.push_back(std::make_unique<GetOvnProvider>(database, clock));
}

} // namespace orvia::server

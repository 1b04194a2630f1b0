/*
 * Runs the server's datasets through the School fixture, as teachers, students and an
 * administrator would use them, on both databases. Most tests save a row with a negative
 * placeholder key, take the stored row from the answer and build the next change on it, so the
 * steps within a test depend on their order. Some lists take their filter from parameters of the
 * open call, others from a selection that a separate call leaves on the server beforehand.
 * Refusals are tested beside the accepted changes, and direct counts in the tables show what a
 * list would hide, such as rows left behind by a deletion.
 */
#include "common/columnheadings.h"
#include "schoolworld.h"

#include <QRegularExpression>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;
using wire::TypedValue;

namespace {

// Selection calls take typed wire values, so whole numbers are wrapped as 32-bit ones.
TypedValue i32(int v)
{
    return TypedValue::int32(v);
}
// Reads the literal as UTF-8, so that Swedish letters would arrive intact.
TypedValue txt(const char *v)
{
    return TypedValue::text(QString::fromUtf8(v));
}

// Adds nothing to School but a name of its own, which the tests and the instantiation at the end
// refer to.
class Datasets : public School {};

} // namespace

TEST_P(Datasets, HeadingPatternListsOwnExercisesWithWildcardsOnlyAtTheEnds)
{
    // The heading holds both a percent sign and an underscore, the two wildcards of SQL's LIKE, so
    // the patterns below can tell a literal sign from a wildcard.
    newExercise(teacher, QStringLiteral("100% rätt_ord"), 0);
    newExercise(otherTeacher, QStringLiteral("Ord av en annan"), 1);
    // Asks for the other teacher's exercises by AGARE each time; that the teacher's own come back
    // shows that the session decides whose are listed.
    const auto headings = [&](const char *pattern) {
        return texts(open(teacher, "RedOvnDSP",
                          {{QStringLiteral("AGARE"), otherTeacher.anvid},
                           {QStringLiteral("RUBURVAL"), QString::fromUtf8(pattern)}}),
                     "rubrik");
    };
    const QStringList all = headings("%");
    EXPECT_EQ(all.size(),
              9); // eight of the demonstration and the new one, never the other teacher's
    EXPECT_FALSE(all.contains(QStringLiteral("Ord av en annan")));
    // An empty pattern filters nothing, just like a lone percent sign.
    EXPECT_EQ(headings(""), all);

    for (const QString &h : headings("%ord%"))
        EXPECT_TRUE(h.contains(QStringLiteral("ord"), Qt::CaseInsensitive)) << h.toStdString();
    // Guards the loop above, which would also pass on an empty list.
    EXPECT_EQ(headings("%ord%").size(), 6);
    EXPECT_EQ(headings("%ORD%"), headings("%ord%"));
    // As a wildcard the underscore would match any heading of at least one character; taken
    // literally it finds the one heading that contains it.
    EXPECT_EQ(headings("%_%"), QStringList{QStringLiteral("100% rätt_ord")});
    // The outer percent signs are wildcards and the inner one is literal: the text sought is "0%
    // r", found in "100% rätt_ord".
    EXPECT_EQ(headings("%0% r%"), QStringList{QStringLiteral("100% rätt_ord")});
    // With the underscore as a wildcard this would find every heading containing "ord".
    EXPECT_TRUE(headings("%o_d%").isEmpty());
    // Upper and lower case must match for Ä as well. SQLite's own LIKE ignores case for ASCII
    // letters only, so this is where the two databases could differ.
    EXPECT_EQ(headings("%RÄTT%"), QStringList{QStringLiteral("100% rätt_ord")});
}

// Compares the nine stored column headings of each exercise with the defaults for its program
// number.
TEST_P(Datasets, EveryDemonstrationExerciseNamesTheColumnsOfItsProgram)
{
    const dataset::Table all = open(teacher, "RedOvnDSP",
                                    {{QStringLiteral("AGARE"), otherTeacher.anvid},
                                     {QStringLiteral("RUBURVAL"), QStringLiteral("%")}});
    const QStringList programs = texts(all, "program");
    // Must stop the test on a wrong count: with no rows the loops below would compare nothing and
    // pass.
    ASSERT_EQ(programs.size(), 8);
    for (int column = 1; column <= 9; ++column) {
        const QStringList shown = texts(all, QStringLiteral("redrub%1").arg(column).toLatin1());
        // Fields are numbered from 1 and the default list from 0, so redrub1 is compared with
        // entry 0. Past the end of a shorter list value() gives an empty text, which the stored
        // column must then show too.
        for (int row = 0; row < programs.size(); ++row)
            EXPECT_EQ(shown[row], defaultColumnHeadings(programs[row].toInt()).value(column - 1))
                << "program " << programs[row].toStdString() << ", column " << column;
    }
}

// Follows one exercise from its creation through words, a package and a to-do list to its
// deletion, and checks that no row referring to it is left.
TEST_P(Datasets, ExerciseAndWordsGetRealKeysAndDeletingTheExerciseTakesItsRowsAlong)
{
    const auto &ex = providerDef("RedOvnDSP");
    const RowValues e = saveOne(teacher, "RedOvnDSP",
                                inserted(rowOf(ex, {{"ovnid", -1},
                                                    {"rubrik", QStringLiteral("Ny övning")},
                                                    {"niva", 1},
                                                    {"utdelad", 2},
                                                    {"program", 2}})));
    const int id = fieldOf(ex, e, "ovnid").toInt();
    // Everything after this refers to the exercise by its key, so the test cannot go on without a
    // real one.
    ASSERT_GT(id, 0);
    // None of the five columns checked here was sent. The server fills them from the session and
    // its clock, and as the test world's clock stands still, the time can be compared exactly.
    EXPECT_EQ(fieldOf(ex, e, "anvid").toInt(), teacher.anvid);
    EXPECT_EQ(fieldOf(ex, e, "licid").toInt(), 1001);
    EXPECT_EQ(fieldOf(ex, e, "skapad").toDateTime(), world->now);
    EXPECT_EQ(fieldOf(ex, e, "skapadav").toString(), QStringLiteral("Lena Lärare"));
    EXPECT_EQ(fieldOf(ex, e, "orgmarkning").toString(), QStringLiteral("Orvia demoskola"));

    const auto &w = providerDef("RedOrdlistaDSP");
    // Two rows in one delta need different placeholders, -1 and -2. The saved rows come back in
    // the order sent.
    const auto words = save(
        teacher, "RedOrdlistaDSP",
        {inserted(rowOf(w, {{"ordid", -1}, {"ovnid", id}, {"od1_ratt", QStringLiteral("hus")}})),
         inserted(rowOf(w, {{"ordid", -2}, {"ovnid", id}, {"od1_ratt", QStringLiteral("bil")}}))});
    ASSERT_EQ(words.size(), 2);
    // Keys rise in the order the words were sent, so "hus" gets a lower one than "bil".
    EXPECT_GT(fieldOf(w, words[1], "ordid").toInt(), fieldOf(w, words[0], "ordid").toInt());
    EXPECT_EQ(fieldOf(w, words[0], "pgm").toInt(), 2); // the exercise's program when not given

    // Everyone who may use it reads it: the teacher's student, the other teacher of the school.
    const dataset::Params which{{QStringLiteral("OVNID"), id}};
    // Reading and editing go through different providers: the other teacher gets the words from
    // OrdlistaDSP, while RedOrdlistaDSP, opened with the same key below, gives that teacher no
    // rows.
    EXPECT_EQ(texts(open(otherTeacher, "OrdlistaDSP", which), "od1_ratt"),
              (QStringList{"hus", "bil"}));
    EXPECT_EQ(open(student, "VisaEnOvnDSP", which).records.size(), 1);
    EXPECT_TRUE(open(otherTeacher, "RedOrdlistaDSP", which).records.isEmpty()); // not for editing

    // Used in another teacher's package and in a student's to-do list, then deleted.
    const auto &pk = providerDef("OvnPaketDSP");
    // The package belongs to the other teacher, so the deletion later has to reach a row outside
    // the deleting teacher's own data.
    const int package =
        fieldOf(pk, open(otherTeacher, "OvnPaketDSP").records[0].values, "idovnpaket").toInt();
    save(otherTeacher, "RelOvnPaketDSP",
         {inserted(rowOf(
             providerDef("RelOvnPaketDSP"),
             {{"idpaketovningar", -1}, {"ovnpaketid", package}, {"ovnid", id}, {"ordning", 9}}))});
    save(teacher, "ElevToDoDSP",
         {inserted(rowOf(
             providerDef("ElevToDoDSP"),
             {{"elevtodoid", -1}, {"elevid", student.anvid}, {"ovnid", id}, {"ordning", 5}}))});
    // Shows that the to-do row exists first; otherwise its absence after the deletion would prove
    // nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM elevtodo WHERE ovnid = :k"), id), 1);

    // The row is read through VisaEnOvnDSP and deleted through RedOvnDSP. Row values are found by
    // position, so this relies on both providers having their fields in the same order.
    const RowValues stored = open(teacher, "VisaEnOvnDSP", which).records[0].values;
    save(teacher, "RedOvnDSP", {deleted(stored)});
    // Table names cannot be bound as SQL parameters, so they are put into the text, while the key
    // is bound as `:k`.
    for (const char *table : {"ordlista", "paketovningar", "elevtodo", "ovningar"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ovnid = :k")
                            .arg(QLatin1String(table)),
                        id),
                  0)
            << table;
}

// Takes the unfiltered selection as reference and checks each criterion by filtering the full
// records of that list in the test itself.
TEST_P(Datasets, ExerciseSelectionMatchesEveryCriterion)
{
    // The number after the heading decides who finds an exercise. Of these three, only the foreign
    // one with 1 may appear for the teacher; the foreign one with 2 and the colleague's with 0 may
    // not.
    const int foreignShared = newExercise(foreignTeacher, QStringLiteral("Delad med alla"), 1, 4);
    const int foreignSchoolOnly =
        newExercise(foreignTeacher, QStringLiteral("Bara skolan B"), 2, 4);
    const int otherPrivate = newExercise(otherTeacher, QStringLiteral("Privat ord"), 0, 4);

    // Selecting and listing are two calls: the first leaves the criteria on the server, the second
    // takes no parameters and uses them. Each call replaces the selection before it.
    const auto chosen = [&](int program, int subject, int age, const char *stage,
                            const char *heading, const char *author) {
        select(teacher, "GetUrvalOvningar",
               {i32(program), i32(subject), i32(age), txt(stage), txt(heading), txt(author)});
        return column(open(teacher, "GetOvnDSP"), "ovnid");
    };
    // The values that restrict nothing: program 0, subject 1, age 0 and the three "alla…" words.
    // The later calls change one of them at a time.
    const QList<int> all = chosen(0, 1, 0, "allastadier", "allarubriker", "allaforfattare");
    EXPECT_TRUE(all.contains(foreignShared));
    EXPECT_FALSE(all.contains(foreignSchoolOnly));
    EXPECT_FALSE(all.contains(otherPrivate));

    // Every criterion checked against the full exercise records of the unfiltered list.
    QList<RowValues> records;
    // The selected list is used for its keys alone; the fields the criteria are checked against
    // come from opening each exercise by itself.
    const auto &ex = providerDef("VisaEnOvnDSP");
    for (int id : all)
        records.append(
            open(teacher, "VisaEnOvnDSP", {{QStringLiteral("OVNID"), id}}).records.value(0).values);
    // Applies a criterion to the reference records. It can only find what the unfiltered list
    // held, so a filtered list that let in anything else would differ.
    const auto expected = [&](const std::function<bool(const RowValues &)> &keep) {
        QList<int> ids;
        for (const RowValues &r : records) {
            if (keep(r))
                ids.append(fieldOf(ex, r, "ovnid").toInt());
        }
        return ids;
    };
    // Both sides are sorted before comparing, because the order of the selection is not what is
    // tested here.
    const auto sorted = [](QList<int> l) {
        std::sort(l.begin(), l.end());
        return l;
    };

    for (int program = 1; program <= 6; ++program) {
        const QList<int> got =
            chosen(program, 1, 0, "allastadier", "allarubriker", "allaforfattare");
        if (program < 6) { // the only program 6 exercise is the other teacher's private one
            EXPECT_FALSE(got.isEmpty()) << program;
        }
        EXPECT_EQ(sorted(got), sorted(expected([&](const RowValues &r) {
                      return fieldOf(ex, r, "program").toInt() == program;
                  })));
    }
    // Subject 1 stands for no restriction, so a real filter needs a higher one. The bound 1 leaves
    // it out, and MAX picks one that some exercise has.
    const int subject =
        count(QStringLiteral("SELECT MAX(bokamneid) FROM ovningar WHERE bokamneid > :k"), 1);
    // Without this, two empty lists would count as equal in the next check.
    EXPECT_FALSE(chosen(0, subject, 0, "allastadier", "allarubriker", "allaforfattare").isEmpty());
    EXPECT_EQ(sorted(chosen(0, subject, 0, "allastadier", "allarubriker", "allaforfattare")),
              sorted(expected([&](const RowValues &r) {
                  return fieldOf(ex, r, "bokamneid").toInt() == subject;
              })));
    // A stage is chosen by the name of its yes/no column in the exercise record, here stadgs46.
    EXPECT_EQ(
        sorted(chosen(0, 1, 0, "stadgs46", "allarubriker", "allaforfattare")),
        sorted(expected([&](const RowValues &r) { return fieldOf(ex, r, "stadgs46").toBool(); })));
    // The heading text needs no wildcards: it matches anywhere in the heading, whatever the case.
    EXPECT_EQ(sorted(chosen(0, 1, 0, "allastadier", "ORD", "allaforfattare")),
              sorted(expected([&](const RowValues &r) {
                  return fieldOf(ex, r, "rubrik")
                      .toString()
                      .contains(QStringLiteral("ord"), Qt::CaseInsensitive);
              })));
    // Finds the foreign teacher's shared exercise alone. The one meant for that teacher's own
    // school stays hidden although it has the same author.
    EXPECT_EQ(chosen(0, 1, 0, "allastadier", "allarubriker", "bo ann"),
              (QList<int>{foreignShared}));
    // Here percent sign and underscore are ordinary characters. No heading or author has them, so
    // nothing is found; as wildcards they would match everything.
    EXPECT_TRUE(chosen(0, 1, 0, "allastadier", "%", "allaforfattare").isEmpty());
    EXPECT_TRUE(chosen(0, 1, 0, "allastadier", "allarubriker", "_").isEmpty());

    // Ages: the demonstration exercises were made 0, 3, 6, … days ago, ours today.
    for (int age = 1; age <= 4; ++age) {
        // An age counts whole calendar days including today. Age 2 goes back 6 days to midnight,
        // so exercises made 0, 3 and 6 days ago are in and the one made 9 days ago is out. Entry 0
        // of the list is unused, since age 0 sets no limit.
        const QDateTime since =
            world->now.date().addDays(-QList<int>{0, 1, 6, 29, 89}[age]).startOfDay();
        EXPECT_EQ(sorted(chosen(0, 1, age, "allastadier", "allarubriker", "allaforfattare")),
                  sorted(expected([&](const RowValues &r) {
                      return fieldOf(ex, r, "skapad").toDateTime() >= since;
                  })))
            << age;
    }
    // Without a selection, or for another role, nothing.
    EXPECT_TRUE(open(otherTeacher, "GetOvnDSP").records.isEmpty());
    EXPECT_TRUE(open(student, "GetOvnDSP").records.isEmpty());
}

// The log is saved first, because its answers need the key the server gives it. After that come
// the rules on who may change an answer later and in which columns.
TEST_P(Datasets, AResultAndItsAnswersAreSavedInTwoAppliesWithTheRealKey)
{
    const auto &log = providerDef("MinResLogDSP");
    // The placeholder key belongs to no stored result and gives an empty list, not an error.
    EXPECT_TRUE(open(student, "VKSvarDSP", {{QStringLiteral("RESULTATID"), -1}}).records.isEmpty());
    const RowValues saved = saveOne(student, "MinResLogDSP",
                                    inserted(rowOf(log, {{"reslogid", -1},
                                                         {"ovnid", 1},
                                                         {"datum", world->now},
                                                         {"pgm", 1},
                                                         {"gjorda", 2},
                                                         {"antratt", 1},
                                                         {"point", 40},
                                                         {"rattat", 0},
                                                         {"rubrik", QStringLiteral("Test")},
                                                         {"presval", QStringLiteral("Visuell")}})));
    const int reslogid = fieldOf(log, saved, "reslogid").toInt();
    ASSERT_GT(reslogid, 0);
    // No anvid was sent: the log belongs to the student whose session saved it.
    EXPECT_EQ(fieldOf(log, saved, "anvid").toInt(), student.anvid);

    const auto &vk = providerDef("VKSvarDSP");
    // The first answer is wrong and marked dubbelteckning, the second is right and has no marks.
    // Both refer to the real key of the log.
    const auto answers = save(student, "VKSvarDSP",
                              {inserted(rowOf(vk, {{"vksvarid", -1},
                                                   {"reslogid", reslogid},
                                                   {"rattsvar", QStringLiteral("katt")},
                                                   {"elevsvar", QStringLiteral("kat")},
                                                   {"dubbelteckning", true}})),
                               inserted(rowOf(vk, {{"vksvarid", -2},
                                                   {"reslogid", reslogid},
                                                   {"rattsvar", QStringLiteral("hund")},
                                                   {"elevsvar", QStringLiteral("hund")}}))});
    ASSERT_EQ(answers.size(), 2);
    EXPECT_GT(fieldOf(vk, answers[0], "vksvarid").toInt(), 0);
    // A mark that was not sent reads as false in the row that comes back.
    EXPECT_EQ(fieldOf(vk, answers[1], "omkastning").toBool(), false);
    const dataset::Table stored =
        open(student, "VKSvarDSP", {{QStringLiteral("RESULTATID"), reslogid}});
    EXPECT_EQ(texts(stored, "elevsvar"), (QStringList{"kat", "hund"}));

    // Reading answers do not belong to a spelling result; the program filter of the own logs.
    EXPECT_TRUE(apply(student, "ZeSvarDSP",
                      {inserted(rowOf(providerDef("ZeSvarDSP"),
                                      {{"zesvarid", -1}, {"reslogid", reslogid}}))})
                    .refused());
    // Program 0 means all programs. ANVID names the teacher each time, yet the rows must be the
    // student's own.
    for (int program : {0, 1, 2}) {
        const dataset::Table own =
            open(student, "MinResLogDSP",
                 {{QStringLiteral("ANVID"), teacher.anvid}, {QStringLiteral("PGMID"), program}});
        EXPECT_FALSE(own.records.isEmpty()) << program;
        for (const Record &r : own.records) {
            EXPECT_EQ(fieldOf(log, r.values, "anvid").toInt(), student.anvid);
            if (program > 0) {
                EXPECT_EQ(fieldOf(log, r.values, "pgm").toInt(), program);
            }
        }
    }
    // The demonstration student's two "Ord och orddelar" logs.
    EXPECT_EQ(open(student, "MinResLogDSP", {{QStringLiteral("PGMID"), 2}}).records.size(), 2);

    // Both the student and the teacher categorise the wrong answer afterwards; nothing else
    // changes.
    const RowValues wrong = stored.records[0].values;
    // The new row starts as a copy of the old one, with just the named fields replaced. Setting
    // dubbelteckning to null takes away the mark it was saved with.
    const RowValues categorised = saveOne(
        teacher, "VKSvarDSP",
        modified(wrong,
                 rowOf(vk, {{"feltypid", 1}, {"mregeln", true}, {"dubbelteckning", QVariant()}},
                       wrong)));
    EXPECT_TRUE(fieldOf(vk, categorised, "mregeln").toBool());
    EXPECT_FALSE(fieldOf(vk, categorised, "dubbelteckning").toBool());
    // Changing "kat" to "katt" would turn a wrong answer into a right one afterwards, so the
    // answer text itself stays closed even to the student who wrote it.
    EXPECT_TRUE(apply(student, "VKSvarDSP",
                      {modified(categorised,
                                rowOf(vk, {{"elevsvar", QStringLiteral("katt")}}, categorised))})
                    .refused());
    // The same student may change the categories, so the refusal above is about the column and not
    // about the person.
    EXPECT_FALSE(apply(student, "VKSvarDSP",
                       {modified(categorised,
                                 rowOf(vk, {{"feltypid", 0}, {"mregeln", false}}, categorised))})
                     .refused());
}

// Gives a new student eight logs on both sides of each period's limit and counts what each
// selection lists.
TEST_P(Datasets, TeacherListsFollowTheSelectionOfStudentProgramAndPeriod)
{
    // A student of the teacher with results around the edges of every period.
    const auto &st = providerDef("RedMinaEleverDSP");
    const int anvid = fieldOf(st,
                              saveOne(teacher, "RedMinaEleverDSP",
                                      inserted(rowOf(st, {{"namn", QStringLiteral("Tess Tid")}}))),
                              "anvid")
                          .toInt();
    SessionContext tess = sessionOfStudent(QStringLiteral("Tess Tid"));
    // The session was found by name and the key came from the save; both must mean the same
    // student before logs are written under it.
    ASSERT_EQ(tess.anvid, anvid);
    const QDate today = world->now.date();
    const QList<std::pair<QDateTime, int>> logs{
        {world->now, 1},
        {today.addDays(-1).startOfDay(), 1},             // yesterday, first second
        {today.addDays(-1).startOfDay().addSecs(-1), 2}, // the day before: 7 days on
        {today.addDays(-6).startOfDay(), 1},
        {today.addDays(-6).startOfDay().addSecs(-1), 3}, // 30 days on
        {today.addDays(-29).startOfDay(), 1},
        {today.addDays(-89).startOfDay(), 4},
        {today.addDays(-89).startOfDay().addSecs(-1), 1}, // only "any time"
    };
    // Each log gets exactly one answer, and a wrong one, so the number of wrong answers equals the
    // number of logs in every period.
    for (const auto &[when, pgm] : logs)
        newResult(
            tess, 1, pgm, when,
            {{QStringLiteral("sol"), pgm == 1 ? QStringLiteral("sool") : QStringLiteral("sal")}});

    // Indexed by period. Period 0 has no limit and lists all 8. Period 1 starts yesterday at
    // midnight and takes the first 2 logs, period 2 starts 6 days back and takes 4, period 3
    // starts 29 days back and takes 6, and period 4 starts 89 days back and takes 7.
    const int periodCounts[] = {8, 2, 4, 6, 7};
    for (int period = 0; period <= 4; ++period) {
        select(teacher, "UrvalElevResloggar", {i32(anvid), i32(0), i32(period)});
        EXPECT_EQ(open(teacher, "ElevResLoggarDSP").records.size(), periodCounts[period]) << period;
        // Wrong answers are split over two lists, each with a selection of its own. Both get the
        // same criteria, and only their sum has to equal the number of logs.
        select(teacher, "UrvalFelstavade", {i32(anvid), i32(0), i32(period)});
        select(teacher, "UrvalFelZervaSvar", {i32(anvid), i32(0), i32(period)});
        EXPECT_EQ(open(teacher, "FelstavadeDSP").records.size() +
                      open(teacher, "FelZeSvarDSP").records.size(),
                  periodCounts[period])
            << period;
    }
    // Expected counts for programs 0 to 6 are 8, 5, 1, 1, 1, 0 and 0, so programs without logs are
    // covered as well.
    for (int program = 0; program <= 6; ++program) {
        select(teacher, "UrvalElevResloggar", {i32(anvid), i32(program), i32(0)});
        const dataset::Table t = open(teacher, "ElevResLoggarDSP");
        int expected = 0;
        for (const auto &[when, pgm] : logs)
            expected += program == 0 || pgm == program;
        EXPECT_EQ(t.records.size(), expected) << program;
        EXPECT_EQ(texts(t, "namn"), QStringList(expected, QStringLiteral("Tess Tid")));
    }

    // All students (0 for the logs, −1 for the error lists): every student of the teacher, no
    // other.
    const auto names = [&](const char *method, int all, const char *provider) {
        select(teacher, method, {i32(all), i32(0), i32(0)});
        QStringList n = texts(open(teacher, provider), "namn");
        n.removeDuplicates();
        n.sort();
        return n;
    };
    // Maja Carlsson is the teacher's student too but has no results here, so she has no row in
    // these lists.
    const QStringList mine{QStringLiteral("Alva Andersson"), QStringLiteral("Elias Berg"),
                           QStringLiteral("Tess Tid")};
    EXPECT_EQ(names("UrvalElevResloggar", 0, "ElevResLoggarDSP"), mine);
    EXPECT_EQ(names("UrvalFelstavade", -1, "FelstavadeDSP"), mine);
    EXPECT_EQ(names("UrvalFelZervaSvar", -1, "FelZeSvarDSP"), mine);
    // Naming another teacher's student selects nothing.
    select(teacher, "UrvalElevResloggar", {i32(otherTeachersStudent.anvid), i32(0), i32(0)});
    EXPECT_TRUE(open(teacher, "ElevResLoggarDSP").records.isEmpty());

    // The teacher deletes a log, and its answers go with it.
    select(teacher, "UrvalElevResloggar", {i32(anvid), i32(0), i32(0)});
    // The selection had to be set again above, as the last one named another teacher's student and
    // listed nothing.
    const RowValues first = open(teacher, "ElevResLoggarDSP").records[0].values;
    const int reslogid = fieldOf(providerDef("ElevResLoggarDSP"), first, "reslogid").toInt();
    save(teacher, "ElevResLoggarDSP", {deleted(first)});
    // Which of the two tables held the answers depends on the log's program, so both are counted
    // and the sum must be 0.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM vksvar WHERE reslogid = :k"), reslogid) +
            count(QStringLiteral("SELECT COUNT(*) FROM zesvar WHERE reslogid = :k"), reslogid),
        0);
}

// Saves the same five answers under two programs and expects the same two of them, "Katt" and
// "hunt", in both kinds of error list.
TEST_P(Datasets, AWrongAnswerIsAnAnswerThatDiffersFromTheCorrectOne)
{
    const QList<std::pair<QString, QVariant>> answers{
        {QStringLiteral("katt"), QStringLiteral("katt")}, // right
        {QStringLiteral("katt"), QStringLiteral("Katt")}, // wrong: spelling is exact
        {QStringLiteral("hund"), QStringLiteral("hunt")}, // wrong
        {QStringLiteral("sol"), QString()},               // not answered
        {QStringLiteral("sol"), QVariant()},              // not answered
    };
    SessionContext s = sessionOfStudent(QStringLiteral("Maja Carlsson"));
    // The program 1 result feeds the spelling list and the program 3 result the reading list, so
    // each list must show its two errors once and not those of the other.
    newResult(s, 1, 1, world->now, answers);
    newResult(s, 4, 3, world->now, answers);
    EXPECT_EQ(texts(open(s, "MinaFelstavadeDSP"), "elevsvar"), (QStringList{"Katt", "hunt"}));
    EXPECT_EQ(texts(open(s, "MinaFellastaDSP", {{QStringLiteral("PGMID"), 3}}), "elevsvar"),
              (QStringList{"Katt", "hunt"}));
    // The student has no result of program 2, so the program filter leaves nothing.
    EXPECT_TRUE(open(s, "MinaFellastaDSP", {{QStringLiteral("PGMID"), 2}}).records.isEmpty());
    EXPECT_TRUE(open(s, "MinaFelstavadeDSP",
                     {{QStringLiteral("ELEVID"), student.anvid}, {QStringLiteral("PGMID"), 0}})
                    .records.size() == 2); // ELEVID naming another student is ignored
    // Program 1 and period 1, which reaches back to yesterday, still include the result saved just
    // now.
    select(teacher, "UrvalFelstavade", {i32(s.anvid), i32(1), i32(1)});
    const dataset::Table list = open(teacher, "FelstavadeDSP");
    EXPECT_EQ(texts(list, "rattsvar"), (QStringList{"katt", "hund"}));
    EXPECT_EQ(texts(list, "namn"), (QStringList{"Maja Carlsson", "Maja Carlsson"}));
}

TEST_P(Datasets, ToDoListsAndMessagesFromBothSides)
{
    // The teacher appends to an own student's list; the student sees it with the exercise's data.
    const auto &todo = providerDef("ElevToDoDSP");
    // Made by another teacher and shared, so the checks below can tell the exercise's owner from
    // the teacher who hands it out.
    const int exercise = newExercise(otherTeacher, QStringLiteral("Skolans delade"), 2, 3);
    const dataset::Params ofStudent{{QStringLiteral("ELEVID"), student.anvid}};
    // Counted first, so that the test does not depend on how long the demonstration list is.
    const int before = open(teacher, "ElevToDoDSP", ofStudent).records.size();
    const RowValues added = saveOne(teacher, "ElevToDoDSP",
                                    inserted(rowOf(todo, {{"elevtodoid", -1},
                                                          {"elevid", student.anvid},
                                                          {"ovnid", exercise},
                                                          {"ordning", before + 1}})));
    EXPECT_GT(fieldOf(todo, added, "elevtodoid").toInt(), 0);
    // Heading and program were not sent. They belong to the exercise and are filled in for the row
    // that comes back.
    EXPECT_EQ(fieldOf(todo, added, "rubrik").toString(), QStringLiteral("Skolans delade"));
    EXPECT_EQ(fieldOf(todo, added, "program").toInt(), 3);

    const auto &att = providerDef("AttGoraDSP");
    dataset::Table list = open(student, "AttGoraDSP");
    ASSERT_EQ(list.records.size(), before + 1);
    const RowValues last = list.records.last().values;
    EXPECT_EQ(fieldOf(att, last, "ovnid").toInt(), exercise);
    EXPECT_EQ(fieldOf(att, last, "anvid").toInt(),
              otherTeacher.anvid); // the owner names the sound container
    // The places must run from 1 without gaps, the new row last. The renumbering below builds on
    // this.
    EXPECT_EQ(column(list, "ordning"), [&] {
        QList<int> l;
        for (int i = 1; i <= before + 1; ++i)
            l.append(i);
        return l;
    }());

    // Good results take the first row off; the student renumbers the rest.
    QList<Record> changes{deleted(list.records[0].values)};
    for (int i = 1; i < list.records.size(); ++i) {
        const RowValues r = list.records[i].values;
        changes.append(modified(r, rowOf(att, {{"ordning", i}}, r)));
    }
    save(student, "AttGoraDSP", changes);
    list = open(student, "AttGoraDSP");
    EXPECT_EQ(list.records.size(), before);
    EXPECT_EQ(column(list, "ordning").first(), 1);

    // Messages: sending replaces the whole thread, whoever wrote it.
    const auto &m = providerDef("ElevMeddDSP");
    // ELEVID names a classmate, but a student gets the own thread whatever it says: the one
    // message from the teacher.
    dataset::Table thread =
        open(student, "ElevMeddDSP", {{QStringLiteral("ELEVID"), classmate.anvid}});
    ASSERT_EQ(thread.records.size(), 1);
    EXPECT_EQ(texts(thread, "namn"), QStringList{QStringLiteral("Lena Lärare")});
    // The old message and its answer travel in one delta. The student may delete the teacher's
    // message here, as the thread holds just the latest one.
    save(student, "ElevMeddDSP",
         {deleted(thread.records[0].values), inserted(rowOf(m, {{"meddid", -1},
                                                                {"elevid", student.anvid},
                                                                {"frananv", student.anvid},
                                                                {"medtext", QStringLiteral("Hej!")},
                                                                {"skickatnar", world->now}}))});
    // A teacher has many students, so here ELEVID is needed to choose the thread.
    thread = open(teacher, "ElevMeddDSP", ofStudent);
    EXPECT_EQ(texts(thread, "medtext"), QStringList{QStringLiteral("Hej!")});
    EXPECT_EQ(texts(thread, "namn"), QStringList{QStringLiteral("Alva Andersson")});
    // The student wrote this message, so the teacher is the one who may mark it read. The stored
    // row that comes back is the one deleted next.
    const RowValues seen = saveOne(
        teacher, "ElevMeddDSP",
        modified(thread.records[0].values, rowOf(m, {{"visat", true}}, thread.records[0].values)));
    EXPECT_TRUE(fieldOf(m, seen, "visat").toBool());
    // Sent without sender and time. The checks below show that the server adds the teacher as
    // sender and its own clock as time.
    save(teacher, "ElevMeddDSP",
         {deleted(seen), inserted(rowOf(m, {{"meddid", -1},
                                            {"elevid", student.anvid},
                                            {"medtext", QStringLiteral("Bra jobbat")}}))});
    thread = open(student, "ElevMeddDSP");
    EXPECT_EQ(texts(thread, "medtext"), QStringList{QStringLiteral("Bra jobbat")});
    EXPECT_EQ(column(thread, "frananv"), QList<int>{teacher.anvid});
    EXPECT_EQ(fieldOf(m, thread.records[0].values, "skickatnar").toDateTime(), world->now);

    // Only the one a message was written to marks it read, and a read mark stays.
    const RowValues toStudent = thread.records[0].values;
    // Tries to change the read mark alone and hands back the result, so a refusal cannot come from
    // another column.
    const auto mark = [&](const SessionContext &who, const RowValues &r, bool seenMark) {
        return apply(who, "ElevMeddDSP", {modified(r, rowOf(m, {{"visat", seenMark}}, r))});
    };
    EXPECT_TRUE(mark(teacher, toStudent, true).refused()) << "the writer marked her own message";
    // The student received the message, so the same change that was refused to its writer is
    // accepted here.
    const RowValues read =
        save(student, "ElevMeddDSP", {modified(toStudent, rowOf(m, {{"visat", true}}, toStudent))})
            .value(0);
    EXPECT_TRUE(fieldOf(m, read, "visat").toBool());
    EXPECT_TRUE(mark(student, read, false).refused()) << "a read mark was taken back";
}

// First sees to it that every table has something of the student, then deletes the student and
// looks for leftovers in the tables themselves.
TEST_P(Datasets, RemovingAStudentTakesEverythingOfItAndFreesTheLoginAccount)
{
    const int id = student.anvid;
    const QString oldSecret = world->secretOf(QStringLiteral("demo-elev"));
    const auto &os = providerDef("OberPlatIniDSP");
    // The settings rows and the message below make sure that the tables checked next are not empty
    // for this student.
    save(teacher, "OberPlatIniDSP",
         {inserted(rowOf(os, {{"useriniid", -1},
                              {"anvid", id},
                              {"program", 1},
                              {"plattform", 1},
                              {"vistid", 500}}))});
    const auto &ls = providerDef("LjudIniDSP");
    save(student, "LjudIniDSP", {inserted(rowOf(ls, {{"ljudiniid", -1}, {"clientident", 7}}))});
    const auto &m = providerDef("ElevMeddDSP");
    save(student, "ElevMeddDSP",
         {inserted(rowOf(m, {{"meddid", -1}, {"elevid", id}, {"medtext", QStringLiteral("x")}}))});

    // Each table with the column that names the student in it: elevid for to-do rows and messages,
    // anvid for the rest.
    const QList<std::pair<const char *, const char *>> owned{
        {"resloggar", "anvid"},   {"elevtodo", "elevid"}, {"meddelanden", "elevid"},
        {"oberplatini", "anvid"}, {"ljudini", "anvid"},   {"sessioner", "anvid"},
        {"inloggning", "anvid"},  {"anvandare", "anvid"}};
    const auto rowsOf = [&](const char *table, const char *column) {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :k")
                         .arg(QLatin1String(table), QLatin1String(column)),
                     id);
    };
    // Each table must have rows now, or the zero counts after the deletion would say nothing.
    for (const auto &[table, column] : owned)
        EXPECT_GT(rowsOf(table, column), 0) << table;
    // Counts all answers of all students. The helper binds one number as `:k`, and keys are above
    // 0, so 0 leaves none out.
    const auto answers = [&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM vksvar WHERE vksvarid > :k"), 0);
    };
    const int answersBefore = answers();
    // Answers do not name their student, only their log. Once the logs are gone this join would
    // miss answers left behind, so the total before and after is compared instead.
    const int ownAnswers = count(QStringLiteral("SELECT COUNT(*) FROM vksvar v JOIN resloggar r ON "
                                                "r.reslogid = v.reslogid WHERE r.anvid = :k"),
                                 id);
    EXPECT_GT(ownAnswers, 0);

    const dataset::Table mine = open(teacher, "RedMinaEleverDSP");
    // The row is found by key. The assertion after it keeps a missing student's index of -1 from
    // being used below.
    const int at = column(mine, "anvid").indexOf(id);
    ASSERT_GE(at, 0);
    // Tried by the wrong teacher while the student still exists, with the very row that the right
    // teacher then deletes.
    EXPECT_TRUE(
        apply(otherTeacher, "RedMinaEleverDSP", {deleted(mine.records[at].values)}).refused());
    save(teacher, "RedMinaEleverDSP", {deleted(mine.records[at].values)});

    for (const auto &[table, column] : owned)
        EXPECT_EQ(rowsOf(table, column), 0) << table;
    // The total falls by exactly the student's own answers, so none stay behind and nobody else
    // loses any.
    EXPECT_EQ(answers(), answersBefore - ownAnswers);
    // The account is free again, with a new secret.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inloggning WHERE inloggid = 'demo-elev' "
                                   "AND anvid IS NULL AND 0 = :k"),
                    0),
              1);
    EXPECT_NE(world->secretOf(QStringLiteral("demo-elev")), oldSecret);
}

TEST_P(Datasets, NewStudentsAndHandOverWithinTheOrganisationOnly)
{
    const auto &st = providerDef("RedMinaEleverDSP");
    // Given little more than a name; key, GUID and creation time are added by the server.
    const RowValues created =
        saveOne(teacher, "RedMinaEleverDSP",
                inserted(rowOf(st, {{"namn", QStringLiteral("Ny elev 5")}, {"tabortovn", 1}})));
    const int id = fieldOf(st, created, "anvid").toInt();
    EXPECT_GT(id, 0);
    // The GUID is in braces with lower-case hexadecimal digits: 36 characters between the braces,
    // hyphens included.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9a-f-]{36}\\}$"))
                    .match(fieldOf(st, created, "anvguid").toString())
                    .hasMatch());
    EXPECT_EQ(fieldOf(st, created, "skapad").toDateTime(), world->now);
    // A two-letter name is refused for a new student and, below, for renaming an existing one, so
    // the rule cannot be passed by in two steps.
    EXPECT_TRUE(
        apply(teacher, "RedMinaEleverDSP", {inserted(rowOf(st, {{"namn", QStringLiteral("Al")}}))})
            .refused());
    EXPECT_TRUE(apply(teacher, "RedMinaEleverDSP",
                      {modified(created, rowOf(st, {{"namn", QStringLiteral("Al")}}, created))})
                    .refused());
    // Lists students who have no login account yet: the new one is there, while Alva Andersson
    // already has one.
    EXPECT_TRUE(
        texts(open(teacher, "GetLoginEleverDSP"), "namn").contains(QStringLiteral("Ny elev 5")));
    EXPECT_FALSE(texts(open(teacher, "GetLoginEleverDSP"), "namn")
                     .contains(QStringLiteral("Alva Andersson")));

    // A student who holds one of the teacher's accounts is handed over: the account stays behind.
    const auto &ov = providerDef("OverlamnaDSP");
    const dataset::Params which{{QStringLiteral("ELEVID"), classmate.anvid}};
    const RowValues record = open(teacher, "OverlamnaDSP", which).records.value(0).values;
    ASSERT_FALSE(record.isEmpty());
    // In this record namn is the name of the teacher in charge, not of the student, so it changes
    // with the hand-over.
    EXPECT_EQ(fieldOf(ov, record, "namn").toString(), QStringLiteral("Lena Lärare"));
    // A teacher of another organisation, a student, an administrator and a number nobody has: none
    // can take over a student, and the message must repeat the number that was tried.
    for (int wrong : {foreignTeacher.anvid, otherTeachersStudent.anvid, admin.anvid, 999999}) {
        const auto r = apply(teacher, "OverlamnaDSP",
                             {modified(record, rowOf(ov, {{"overordnadanv", wrong}}, record))});
        ASSERT_TRUE(r.refused()) << wrong;
        EXPECT_TRUE(r.message.contains(QStringLiteral("Lärar-ID %1").arg(wrong)))
            << r.message.toStdString();
    }
    const RowValues receipt =
        saveOne(teacher, "OverlamnaDSP",
                modified(record, rowOf(ov, {{"overordnadanv", otherTeacher.anvid}}, record)));
    EXPECT_EQ(fieldOf(ov, receipt, "namn").toString(), QStringLiteral("Per Pedagog"));
    // The handing teacher can read the receipt again but no longer change the student.
    const RowValues refreshed = open(teacher, "OverlamnaDSP", which).records.value(0).values;
    // Opening the record again must give the same row as the receipt, although the student now
    // belongs to the other teacher.
    EXPECT_EQ(refreshed, receipt);
    // The former teacher cannot take the student back; from now on that is up to the new one.
    EXPECT_TRUE(apply(teacher, "OverlamnaDSP",
                      {modified(receipt, rowOf(ov, {{"overordnadanv", teacher.anvid}}, receipt))})
                    .refused());
    EXPECT_FALSE(column(open(teacher, "UpplaggEleverDSP"), "anvid").contains(classmate.anvid));
    EXPECT_TRUE(column(open(otherTeacher, "UpplaggEleverDSP"), "anvid").contains(classmate.anvid));
    // The account belongs to the handing teacher and so loses its holder, while the student's
    // results, counted next, go along.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM inloggning WHERE anvid = :k"), classmate.anvid),
        0);
    EXPECT_GT(
        count(QStringLiteral("SELECT COUNT(*) FROM resloggar WHERE anvid = :k"), classmate.anvid),
        0);
}

// Follows one account from free to given, renewed and free again, then checks what an
// administrator may do with accounts.
TEST_P(Datasets, LoginAccountsAreGivenFreedAndRenewedWithNewSecrets)
{
    const auto &acc = providerDef("MinaElevInloggDSP");
    const auto &st = providerDef("RedMinaEleverDSP");
    // Needs a student without an account, since one who already has an account is refused another.
    const int fresh =
        fieldOf(st,
                saveOne(teacher, "RedMinaEleverDSP",
                        inserted(rowOf(st, {{"namn", QStringLiteral("Nils Nyman")}}))),
                "anvid")
            .toInt();
    dataset::Table accounts = open(teacher, "MinaElevInloggDSP");
    EXPECT_EQ(accounts.records.size(), 7); // four students' and three free
    // Finds the first account that no student holds. The index is used directly, so the list has
    // to contain a free account.
    const auto freeAt = [&](const dataset::Table &t) {
        for (int i = 0; i < t.records.size(); ++i)
            if (fieldOf(acc, t.records[i].values, "anvid").isNull())
                return i;
        return -1;
    };
    const RowValues free = accounts.records[freeAt(accounts)].values;

    // Only an own student without an account can be given one.
    for (int wrong : {student.anvid, otherTeachersStudent.anvid, foreignStudent.anvid})
        EXPECT_TRUE(apply(teacher, "MinaElevInloggDSP",
                          {modified(free, rowOf(acc, {{"anvid", wrong}}, free))})
                        .refused())
            << wrong;
    // Giving an account means writing the student's key into it. Name and time of change come back
    // filled in by the server.
    const RowValues given =
        saveOne(teacher, "MinaElevInloggDSP", modified(free, rowOf(acc, {{"anvid", fresh}}, free)));
    EXPECT_EQ(fieldOf(acc, given, "namn").toString(), QStringLiteral("Nils Nyman"));
    EXPECT_EQ(fieldOf(acc, given, "andringstid").toDateTime(), world->now);
    const QString loginId = fieldOf(acc, given, "inloggid").toString();
    // The account works at once for its new holder.
    EXPECT_FALSE(world->login(loginId).isEmpty());

    // An empty secret is replaced by a new random one; a chosen one is refused.
    const QString old = fieldOf(acc, given, "loginguid").toString();
    // Starts from the row as given, and so does the renewal after it, because a refused change
    // leaves the stored row as it was.
    EXPECT_TRUE(
        apply(teacher, "MinaElevInloggDSP",
              {modified(given, rowOf(acc, {{"loginguid", QStringLiteral("mitt-eget")}}, given))})
            .refused());
    const RowValues renewed =
        saveOne(teacher, "MinaElevInloggDSP",
                modified(given, rowOf(acc, {{"loginguid", QString()}}, given)));
    const QString secret = fieldOf(acc, renewed, "loginguid").toString();
    // The same kind of hexadecimal groups as in a student's GUID, but without braces.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
            .match(secret)
            .hasMatch())
        << secret.toStdString();
    EXPECT_NE(secret, old);
    // The old secret must stop working as soon as it is replaced, not merely differ from the new
    // one.
    EXPECT_EQ(world->loginResponse(loginId, derivedPasswordText(old)).status, 401);
    EXPECT_FALSE(world->login(loginId).isEmpty());

    // Freeing it also changes the secret, so the old holder's file opens nothing for the next one.
    const RowValues freed =
        saveOne(teacher, "MinaElevInloggDSP",
                modified(renewed, rowOf(acc, {{"anvid", QVariant()}}, renewed)));
    EXPECT_TRUE(fieldOf(acc, freed, "anvid").isNull());
    EXPECT_NE(fieldOf(acc, freed, "loginguid").toString(), secret);

    // The administrator renews a teacher's secret and picks the managing teacher of free accounts
    // only.
    const auto &tl = providerDef("AdmLararInloggDSP");
    const dataset::Table teachers = open(admin, "AdmLararInloggDSP");
    EXPECT_EQ(texts(teachers, "namn"), (QStringList{"Lena Lärare", "Per Pedagog"}));
    const RowValues t0 = teachers.records[0].values;
    // An empty secret asks for a new one here as well, by the same rule as for a student's
    // account.
    const RowValues t0new = saveOne(admin, "AdmLararInloggDSP",
                                    modified(t0, rowOf(tl, {{"loginguid", QString()}}, t0)));
    EXPECT_NE(fieldOf(tl, t0new, "loginguid"), fieldOf(tl, t0, "loginguid"));
    // A teacher's account cannot be passed to another teacher, not even by the administrator.
    EXPECT_TRUE(apply(admin, "AdmLararInloggDSP",
                      {modified(t0new, rowOf(tl, {{"anvid", otherTeacher.anvid}}, t0new))})
                    .refused());

    const auto &ea = providerDef("AdmElevInloggDSP");
    const dataset::Table all = open(admin, "AdmElevInloggDSP");
    EXPECT_EQ(all.records.size(), 12); // eight students' and four free
    int freeRow = -1, givenRow = -1;
    // Picks one free and one given account in a single pass: the condition chooses which variable
    // receives the index, so each ends with the last row of its kind.
    for (int i = 0; i < all.records.size(); ++i)
        (fieldOf(ea, all.records[i].values, "anvid").isNull() ? freeRow : givenRow) = i;
    const RowValues freeAccount = all.records[freeRow].values,
                    givenAccount = all.records[givenRow].values;
    const RowValues managed = saveOne(
        admin, "AdmElevInloggDSP",
        modified(freeAccount, rowOf(ea, {{"tillhorlarare", otherTeacher.anvid}}, freeAccount)));
    // This row has two names: namn is the student holding the account, and namn_1 the teacher who
    // manages it.
    EXPECT_EQ(fieldOf(ea, managed, "namn_1").toString(), QStringLiteral("Per Pedagog"));
    // While a student holds the account, its managing teacher cannot be changed.
    EXPECT_TRUE(
        apply(admin, "AdmElevInloggDSP",
              {modified(givenAccount, rowOf(ea, {{"tillhorlarare", teacher.anvid}}, givenAccount))})
            .refused());
    // The account is free this time, so what is refused is the teacher from another organisation.
    EXPECT_TRUE(
        apply(admin, "AdmElevInloggDSP",
              {modified(managed, rowOf(ea, {{"tillhorlarare", foreignTeacher.anvid}}, managed))})
            .refused());
    // Handing the account to a student is left to the teacher; the administrator can only free it,
    // as shown next.
    EXPECT_TRUE(apply(admin, "AdmElevInloggDSP",
                      {modified(managed, rowOf(ea, {{"anvid", fresh}}, managed))})
                    .refused());
    const RowValues adminFreed =
        saveOne(admin, "AdmElevInloggDSP",
                modified(givenAccount, rowOf(ea, {{"anvid", QVariant()}}, givenAccount)));
    // With the student gone from the account, the name that came from the student is null too.
    EXPECT_TRUE(fieldOf(ea, adminFreed, "namn").isNull());
}

// Runs every test above once on each database and names the runs after it, so a failure shows
// which one it happened on.
INSTANTIATE_TEST_SUITE_P(Backends, Datasets, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

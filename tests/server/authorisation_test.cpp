// Who may read and write what: every provider, each role, with own rows and foreign rows (a
// classmate, another teacher's student, another organisation).
#include "common/wire/remoteerror.h"
#include "schoolworld.h"

#include <QSqlRecord>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;
using wire::TypedValue;

namespace {

using Check = std::function<void(const dataset::Table &)>;

// SetUp() adds rows with known owners to the accounts that School provides. The helpers below then
// read those rows as their owners, and the functions that return a Check build the judgement
// passed on what open() gives. dump() serves the tests of changes, where the database must stay as
// it was.
class Authorisation : public School {
protected:
    void SetUp() override
    {
        // School comes first, since the accounts, the world and the database used below are made
        // there.
        School::SetUp();
        // A skip in the base class ends only its own SetUp(). Without this return the lines below
        // would go on to use a world that may not have been set up.
        if (IsSkipped())
            return;
        // Rows of every kind that belong to someone else.
        foreignSchoolOnly = newExercise(foreignTeacher, QStringLiteral("B skolan"), 2);
        // The last argument is 0 for the private exercises and 2 for the ones that colleagues in
        // the same school may read. The read cases depend on this difference: otherShared can be
        // viewed by teacher, otherPrivate cannot.
        foreignPrivate = newExercise(foreignTeacher, QStringLiteral("B privat"), 0);
        otherPrivate = newExercise(otherTeacher, QStringLiteral("Per privat"), 0);
        otherShared = newExercise(otherTeacher, QStringLiteral("Per delad"), 2);
        ownExercise = newExercise(teacher, QStringLiteral("Lenas"), 0);
        const auto &pk = providerDef("OvnPaketDSP");
        // The new row is sent with the id -1, so the real id is read from the row that saveOne()
        // hands back. The relation saved next needs it.
        foreignPackage = fieldOf(pk,
                                 saveOne(foreignTeacher, "OvnPaketDSP",
                                         inserted(rowOf(pk, {{"idovnpaket", -1},
                                                             {"paketnamn", QStringLiteral("B")}}))),
                                 "idovnpaket")
                             .toInt();
        // The package gets an exercise so that it is not empty. Otherwise the case where a teacher
        // opens it and must see nothing would pass without any check of rights.
        save(foreignTeacher, "RelOvnPaketDSP",
             {inserted(rowOf(providerDef("RelOvnPaketDSP"), {{"idpaketovningar", -1},
                                                             {"ovnpaketid", foreignPackage},
                                                             {"ovnid", foreignPrivate}}))});
        // For the same reason the other school's student gets a to-do row: an empty answer to a
        // teacher of this school must come from the rights and not from an empty list.
        save(foreignTeacher, "ElevToDoDSP",
             {inserted(rowOf(providerDef("ElevToDoDSP"), {{"elevtodoid", -1},
                                                          {"elevid", foreignStudent.anvid},
                                                          {"ovnid", foreignPrivate}}))});
        // The pair is the right answer and what the student wrote. The marker stands as the right
        // answer, so it turns up in the rattsvar field that withoutMarker() searches.
        const QList<std::pair<QString, QVariant>> marked{{kMarker, QStringLiteral("fel")}};
        foreignLog = newResult(foreignStudent, foreignPrivate, 1, world->now, marked);
        // The third argument decides where the answers can be read: results saved with 1 are
        // opened through VKSvarDSP below, those saved with 2 through ZeSvarDSP.
        foreignReadingLog = newResult(foreignStudent, foreignPrivate, 2, world->now, marked);
        // The classmate has the same teacher as student, so this result must be open to teacher
        // and closed to student.
        classmateLog = newResult(classmate, 1, 1, world->now, marked);
        otherStudentsLog = newResult(otherTeachersStudent, 1, 2, world->now, marked);
        // The student's own result has an ordinary word instead of the marker, or withoutMarker()
        // would fail on the student's own rows. It also ties the student to ownExercise, which the
        // student is then expected to be able to view although it was made with 0.
        ownLog = newResult(student, ownExercise, 1, world->now,
                           {{QStringLiteral("katt"), QStringLiteral("kat")}});
        const auto &m = providerDef("ElevMeddDSP");
        // These two students have no link to teacher, so their messages must not show when teacher
        // asks for them by id.
        for (const SessionContext *s : {&foreignStudent, &otherTeachersStudent})
            save(
                *s, "ElevMeddDSP",
                {inserted(rowOf(m, {{"meddid", -1}, {"elevid", s->anvid}, {"medtext", kMarker}}))});
        // The selections are made before the tests open the lists that show them. A 0 where a
        // student's id could stand asks for no particular student, so it is the rights, not the
        // filter, that must keep other teachers' students out.
        select(teacher, "UrvalElevResloggar",
               {TypedValue::int32(0), TypedValue::int32(0), TypedValue::int32(0)});
        select(teacher, "UrvalFelstavade",
               {TypedValue::int32(-1), TypedValue::int32(0), TypedValue::int32(0)});
        select(teacher, "UrvalFelZervaSvar",
               {TypedValue::int32(-1), TypedValue::int32(0), TypedValue::int32(0)});
        // The texts ask for all levels, headings and authors. With a narrower choice, another
        // teacher's private exercise could be missing from GetOvnDSP just because the filter left
        // it out.
        select(teacher, "GetUrvalOvningar",
               {TypedValue::int32(0), TypedValue::int32(1), TypedValue::int32(0),
                TypedValue::text(QStringLiteral("allastadier")),
                TypedValue::text(QStringLiteral("allarubriker")),
                TypedValue::text(QStringLiteral("allaforfattare"))});
        // A selection is made with one account's session, so these teachers need their own. Both
        // tests open ElevResLoggarDSP as otherTeacher.
        for (const SessionContext *s : {&otherTeacher, &foreignTeacher})
            select(*s, "UrvalElevResloggar",
                   {TypedValue::int32(0), TypedValue::int32(0), TypedValue::int32(0)});
    }

    // The expected students are asked of the server and not written down here, so the checks built
    // on them compare one provider's answer with that of UpplaggEleverDSP.
    QList<int> studentsOf(const SessionContext &t)
    {
        return column(open(t, "UpplaggEleverDSP"), "anvid");
    }

    // One row of a provider as its rightful owner sees it.
    RowValues rowOfOwner(const SessionContext &owner, const char *provider,
                         dataset::Params params = {}, int index = 0)
    {
        const dataset::Table t = open(owner, provider, params);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. With too
        // few rows, value() then gives an empty record, so the test goes on with the failure
        // noted.
        EXPECT_GT(t.records.size(), index) << provider;
        return t.records.value(index).values;
    }

    // Every table but the sessions, as text: a refused change must leave all of it as it was.
    QString dump()
    {
        QString out;
        for (const char *table :
             {"licens", "anvandare", "inloggning", "bokamnen", "ovningar", "ordlista", "ovnpaket",
              "paketovningar", "elevtodo", "resloggar", "vksvar", "zesvar", "meddelanden",
              "ljudini", "oberplatdef", "oberplatini", "platberdef", "platberini"}) {
            // Sorted by the first column, since a database may return unsorted rows in another
            // order the next time, and two dumps of the same content would then differ.
            Sql q(world->database.connection(),
                  QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
            q.exec();
            while (q.next()) {
                // The table's name starts each line, so a difference between two dumps shows where
                // it belongs.
                out += QLatin1String(table);
                // The number of columns is taken from the result, so a column added to a table is
                // compared without a change here.
                for (int i = 0; i < q.query().record().count(); ++i)
                    out += u'|' + q.value(i).toString();
                out += u'\n';
            }
        }
        return out;
    }

    // For accounts that get an empty table and not an error. A provider that refuses outright
    // throws from open() before a Check can run.
    static Check none()
    {
        return [](const dataset::Table &t) {
            EXPECT_TRUE(t.records.isEmpty()) << t.records.size() << " rows";
        };
    }
    // Rows there are, and every one has `field` among `allowed`.
    Check onlyWith(const char *field, QList<int> allowed)
    {
        // The test for rows comes first because the loop would accept an empty table. The lambda
        // copies the list, since it runs after the table of cases is built; the field's name is
        // kept as a pointer and must live on, as a string literal does.
        return [this, field, allowed](const dataset::Table &t) {
            EXPECT_FALSE(t.records.isEmpty());
            for (int v : column(t, field))
                EXPECT_TRUE(allowed.contains(v)) << field << " " << v;
        };
    }
    // The opposite of onlyWith(), for lists where the allowed ids cannot simply be named. In the
    // lists of login accounts, for instance, anvid may be null because no student holds the
    // account.
    Check without(const char *field, QList<int> forbidden)
    {
        return [this, field, forbidden](const dataset::Table &t) {
            EXPECT_FALSE(t.records.isEmpty());
            for (int v : column(t, field))
                EXPECT_FALSE(forbidden.contains(v)) << field << " " << v;
        };
    }
    // For rows that are told apart by their text and not by an owner's id. It looks for the word
    // that SetUp() put into other people's results.
    Check withoutMarker(const char *field)
    {
        return [this, field](const dataset::Table &t) {
            EXPECT_FALSE(t.records.isEmpty());
            EXPECT_FALSE(texts(t, field).contains(kMarker));
        };
    }

    // Compares students by name, so it can tell two of them apart only if their names differ.
    Check onlyNames(const QStringList &allowed)
    {
        return [this, allowed](const dataset::Table &t) {
            EXPECT_FALSE(t.records.isEmpty());
            for (const QString &n : texts(t, "namn"))
                EXPECT_TRUE(allowed.contains(n)) << n.toStdString();
        };
    }

    // Must not be put into a row that belongs to student: withoutMarker() takes it as a sign that
    // somebody else's data came through.
    const QString kMarker = QStringLiteral("främmande");
    // These ids are 0 until SetUp() has saved the rows; the test bodies run after that.
    int foreignSchoolOnly = 0, foreignPrivate = 0, otherPrivate = 0, otherShared = 0,
        ownExercise = 0;
    int foreignPackage = 0, foreignLog = 0, foreignReadingLog = 0, classmateLog = 0,
        otherStudentsLog = 0, ownLog = 0;
};

// Builds a parameter list with one entry: p("OVNID", 7) asks for the exercise with id 7.
dataset::Params p(const char *name, const QVariant &v)
{
    return {{QString::fromLatin1(name), v}};
}

// Providers that give rows to one role and must be empty for the others. Those that more than one
// role may use, such as VisaEnOvnDSP and ElevMeddDSP, are not listed, and neither is
// KlassOversiktDSP, which refuses the other roles instead of answering with an empty table.
const QList<const char *> kTeacherProviders{
    "RedOvnDSP",         "GetOvnDSP",        "OvnPaketDSP",      "ElevResLoggarDSP",
    "FelstavadeDSP",     "FelZeSvarDSP",     "RedMinaEleverDSP", "UpplaggEleverDSP",
    "MinaElevInloggDSP", "GetLoginEleverDSP"};
const QList<const char *> kStudentProviders{"AttGoraDSP", "MinResLogDSP", "MinaFelstavadeDSP",
                                            "MinaFellastaDSP"};
const QList<const char *> kAdminProviders{"AdmLicLarareDSP", "AdmGetLicLarareDSP",
                                          "AdmLararInloggDSP", "AdmElevInloggDSP"};

} // namespace

// Reading too much is mostly not an error: the server narrows the answer to the account's own rows
// or gives none. The class overview is the exception and is tested last.
TEST_P(Authorisation, OpeningReturnsOnlyWhatTheAccountMaySee)
{
    // Despite the name, one of these belongs to a colleague in the same school. otherShared is
    // left out because teacher may read it.
    const QList<int> foreignExercises{foreignSchoolOnly, foreignPrivate, otherPrivate};
    const QList<int> mine = studentsOf(teacher);
    const QList<int> teachersOfSchool{teacher.anvid, otherTeacher.anvid};
    // A case is one opening by one account and the Check for its result. The session is held by
    // pointer and belongs to the fixture.
    struct Case {
        const char *who;
        const SessionContext *s;
        const char *provider;
        dataset::Params params;
        Check check;
    };
    // Two things are tried: a parameter that names somebody else, and an id of a row that is not
    // the account's own. MinResLogDSP asked for the classmate's ANVID must still give student's
    // own rows, while VKSvarDSP gives rows for ownLog and none for classmateLog. The allowed
    // openings also show that the provider works, so that an empty answer elsewhere means
    // something.
    const QList<Case> cases{
        // The student: own rows only, whatever the parameters name.
        {"student", &student, "AttGoraDSP", {}, without("ovnid", foreignExercises)},
        {"student", &student, "MinResLogDSP", p("ANVID", classmate.anvid),
         onlyWith("anvid", {student.anvid})},
        {"student", &student, "VKSvarDSP", p("RESULTATID", ownLog), onlyWith("reslogid", {ownLog})},
        {"student", &student, "VKSvarDSP", p("RESULTATID", classmateLog), none()},
        {"student", &student, "ZeSvarDSP", p("RESULTATID", foreignReadingLog), none()},
        {"student", &student, "MinaFelstavadeDSP", p("ELEVID", classmate.anvid),
         withoutMarker("rattsvar")},
        {"student", &student, "MinaFellastaDSP", p("ELEVID", foreignStudent.anvid),
         withoutMarker("rattsvar")},
        {"student", &student, "ElevMeddDSP", p("ELEVID", otherTeachersStudent.anvid),
         onlyWith("elevid", {student.anvid})},
        {"student", &student, "VisaEnOvnDSP", p("OVNID", ownExercise),
         onlyWith("ovnid", {ownExercise})},
        {"student", &student, "VisaEnOvnDSP", p("OVNID", otherPrivate), none()},
        {"student", &student, "OrdlistaDSP", p("OVNID", foreignSchoolOnly), none()},
        {"student", &student, "RedOrdlistaDSP", p("OVNID", ownExercise), none()},
        {"student", &student, "ElevToDoDSP", p("ELEVID", student.anvid), none()},
        {"student", &student, "RelOvnPaketDSP", p("OVNPAKET", foreignPackage), none()},
        {"student", &student, "OverlamnaDSP", p("ELEVID", student.anvid), none()},
        // The teacher: own exercises, packages and students; shared exercises to read.
        {"teacher", &teacher, "RedOvnDSP", p("AGARE", otherTeacher.anvid),
         onlyWith("anvid", {teacher.anvid})},
        {"teacher", &teacher, "GetOvnDSP", {}, without("ovnid", foreignExercises)},
        {"teacher", &teacher, "VisaEnOvnDSP", p("OVNID", otherShared),
         onlyWith("ovnid", {otherShared})},
        {"teacher", &teacher, "VisaEnOvnDSP", p("OVNID", foreignSchoolOnly), none()},
        {"teacher", &teacher, "OrdlistaDSP", p("OVNID", otherPrivate), none()},
        {"teacher", &teacher, "RedOrdlistaDSP", p("OVNID", otherShared), none()},
        {"teacher", &teacher, "RedOrdlistaDSP", p("OVNID", ownExercise),
         onlyWith("ovnid", {ownExercise})},
        {"teacher", &teacher, "ElevToDoDSP", p("ELEVID", student.anvid),
         onlyWith("elevid", {student.anvid})},
        {"teacher", &teacher, "ElevToDoDSP", p("ELEVID", otherTeachersStudent.anvid), none()},
        {"teacher", &teacher, "ElevToDoDSP", p("ELEVID", foreignStudent.anvid), none()},
        {"teacher", &teacher, "OvnPaketDSP", p("PAKETAGARE", otherTeacher.anvid),
         onlyWith("paketagare", {teacher.anvid})},
        {"teacher", &teacher, "RelOvnPaketDSP", p("OVNPAKET", foreignPackage), none()},
        {"teacher", &teacher, "VKSvarDSP", p("RESULTATID", classmateLog),
         onlyWith("reslogid", {classmateLog})},
        {"teacher", &teacher, "ZeSvarDSP", p("RESULTATID", otherStudentsLog), none()},
        {"teacher", &teacher, "ElevResLoggarDSP", {}, onlyWith("anvid", mine)},
        {"teacher",
         &teacher,
         "FelstavadeDSP",
         {},
         onlyNames(texts(open(teacher, "UpplaggEleverDSP"), "namn"))},
        {"teacher",
         &teacher,
         "FelZeSvarDSP",
         {},
         onlyNames(texts(open(teacher, "UpplaggEleverDSP"), "namn"))},
        {"teacher", &teacher, "ElevMeddDSP", p("ELEVID", otherTeachersStudent.anvid), none()},
        {"teacher", &teacher, "ElevMeddDSP", p("ELEVID", foreignStudent.anvid), none()},
        {"teacher", &teacher, "RedMinaEleverDSP", p("LARARID", otherTeacher.anvid),
         onlyWith("anvid", mine)},
        {"teacher", &teacher, "GetLoginEleverDSP", p("LARARID", otherTeacher.anvid),
         onlyWith("anvid", mine)},
        {"teacher", &teacher, "MinaElevInloggDSP", p("LICENS", kOther),
         without("anvid", studentsOf(otherTeacher) + QList<int>{foreignStudent.anvid})},
        {"teacher", &teacher, "OverlamnaDSP", p("ELEVID", otherTeachersStudent.anvid), none()},
        {"teacher", &teacher, "OverlamnaDSP", p("ELEVID", foreignStudent.anvid), none()},
        // The other teacher's logs are theirs alone.
        {"other teacher",
         &otherTeacher,
         "ElevResLoggarDSP",
         {},
         onlyWith("anvid", studentsOf(otherTeacher))},
        // The class overview sums the own students only.
        {"teacher", &teacher, "KlassOversiktDSP", {}, onlyWith("anvid", mine)},
        {"other teacher",
         &otherTeacher,
         "KlassOversiktDSP",
         {},
         onlyWith("anvid", studentsOf(otherTeacher))},
        {"foreign teacher",
         &foreignTeacher,
         "KlassOversiktDSP",
         {},
         onlyWith("anvid", studentsOf(foreignTeacher))},
        // The administrator: the own organisation's teachers and accounts.
        {"admin", &admin, "AdmLicLarareDSP", p("LICENS", kOther),
         onlyWith("anvid", teachersOfSchool)},
        {"admin", &admin, "AdmGetLicLarareDSP", p("LICENS", kOther),
         onlyWith("anvid", teachersOfSchool)},
        {"admin", &admin, "AdmLararInloggDSP", p("LICENS", kOther),
         onlyWith("anvid", teachersOfSchool)},
        {"admin", &admin, "AdmElevInloggDSP", p("LICENS", kOther),
         without("anvid", {foreignStudent.anvid})},
        {"foreign admin", &foreignAdmin, "AdmElevInloggDSP", p("LICENS", 1001),
         onlyWith("tillhorlarare", {foreignTeacher.anvid})},
        {"admin", &admin, "ElevMeddDSP", p("ELEVID", student.anvid), none()},
        {"admin", &admin, "VisaEnOvnDSP", p("OVNID", foreignSchoolOnly), none()},
    };
    for (const Case &c : cases) {
        // Names the account and the provider in a failure, since the checks themselves do not know
        // which case they belong to.
        SCOPED_TRACE(std::string(c.who) + " opens " + c.provider);
        c.check(open(*c.s, c.provider, c.params));
    }
    // Each role's providers are empty for the other roles.
    for (const char *provider : kTeacherProviders)
        for (const SessionContext *s : {&student, &admin}) {
            SCOPED_TRACE(provider);
            // none() builds the check and it is called at once on the table. No parameters are
            // given, so the role alone decides here.
            none()(open(*s, provider));
        }
    for (const char *provider : kStudentProviders)
        for (const SessionContext *s : {&teacher, &admin}) {
            SCOPED_TRACE(provider);
            none()(open(*s, provider));
        }
    for (const char *provider : kAdminProviders)
        for (const SessionContext *s : {&student, &teacher}) {
            SCOPED_TRACE(provider);
            none()(open(*s, provider));
        }
    // Students and administrators are refused the class overview outright.
    for (const SessionContext *s : {&student, &classmate, &admin, &foreignStudent}) {
        // The refusal comes as an exception from open(). Another type of exception is not caught
        // here and fails the test.
        try {
            open(*s, "KlassOversiktDSP");
            // Reached only when open() returned, that is when the account was let in.
            ADD_FAILURE() << "role " << s->role << " opened the class overview";
        } catch (const wire::RemoteError &e) {
            // An error of another kind would also stop the reading, but would not show that the
            // role was the reason.
            EXPECT_EQ(e.kind(), wire::ErrorKind::Refused);
        }
    }
}

// The rows are first read by accounts that may see them, then turned into changes, and then sent
// one by one by an account without the right. The cases share one database. This works because
// each must leave it untouched, so the rows read at the start still hold for the last case.
TEST_P(Authorisation, EveryForbiddenChangeIsRefusedAndChangesNothing)
{
    // The return type is spelled out so that the definition is returned by reference; a plain
    // lambda would return a copy.
    const auto d = [](const char *provider) -> const catalogue::DatasetDef & {
        return providerDef(provider);
    };
    // Sends the row as it was read together with the changed one. Fields that are not named keep
    // their values, so the change differs from the stored row just where the case says.
    const auto edit = [&](const char *provider, const RowValues &r, Values values) {
        return modified(r, rowOf(d(provider), values, r));
    };
    // For a row that does not exist yet; most cases give -1 as its key. There is no old row to
    // start from, so only the named fields are set.
    const auto fresh = [&](const char *provider, Values values) {
        return inserted(rowOf(d(provider), values));
    };

    // Read as the classmate, because student cannot open this row. The same goes for the other
    // rows below: a refusal should concern a real row, not one that could not be found.
    const RowValues classmateTodo = rowOfOwner(classmate, "AttGoraDSP");
    const RowValues ownTodo = rowOfOwner(student, "AttGoraDSP");
    const RowValues ownLogRow = rowOfOwner(student, "MinResLogDSP", p("PGMID", 0), 0);
    const RowValues classmateLogRow = rowOfOwner(classmate, "MinResLogDSP");
    // The answer saved in ownLog is "kat" for "katt". The case that rewrites it sets elevsvar to
    // "katt", which would turn the student's own mistake into a right answer.
    const RowValues ownAnswer = rowOfOwner(student, "VKSvarDSP", p("RESULTATID", ownLog));
    const RowValues classmateAnswer =
        rowOfOwner(classmate, "VKSvarDSP", p("RESULTATID", classmateLog));
    // Read through ZeSvarDSP, because otherStudentsLog was saved with 2.
    const RowValues otherStudentsAnswer =
        rowOfOwner(otherTeachersStudent, "ZeSvarDSP", p("RESULTATID", otherStudentsLog));
    const RowValues classmateMessage = rowOfOwner(classmate, "ElevMeddDSP");
    const RowValues ownMessage = rowOfOwner(student, "ElevMeddDSP");
    const RowValues otherStudentsMessage = rowOfOwner(otherTeachersStudent, "ElevMeddDSP");
    // The exercise is read through VisaEnOvnDSP but changed through RedOvnDSP, so the two must
    // have their fields in the same order for the change to mean the same exercise.
    const RowValues otherExercise =
        rowOfOwner(otherTeacher, "VisaEnOvnDSP", p("OVNID", otherShared));
    const RowValues foreignExercise =
        rowOfOwner(foreignTeacher, "VisaEnOvnDSP", p("OVNID", foreignSchoolOnly));
    // This takes for granted that newExercise() puts at least one word in the exercise; without
    // one, rowOfOwner() reports a failure.
    const RowValues otherWord = rowOfOwner(otherTeacher, "RedOrdlistaDSP", p("OVNID", otherShared));
    const RowValues ownExerciseRow = rowOfOwner(teacher, "VisaEnOvnDSP", p("OVNID", ownExercise));
    const RowValues otherTodo =
        rowOfOwner(otherTeacher, "ElevToDoDSP", p("ELEVID", otherTeachersStudent.anvid));
    const RowValues ownStudentTodo = rowOfOwner(teacher, "ElevToDoDSP", p("ELEVID", student.anvid));
    // SetUp() above makes no package for otherTeacher, so School must provide one, and with an
    // exercise in it, since the relation row is read from it below.
    const RowValues otherPackage = rowOfOwner(otherTeacher, "OvnPaketDSP");
    const RowValues foreignPackageRow = rowOfOwner(foreignTeacher, "OvnPaketDSP");
    const RowValues otherPackageRow =
        rowOfOwner(otherTeacher, "RelOvnPaketDSP",
                   p("OVNPAKET", fieldOf(d("OvnPaketDSP"), otherPackage, "idovnpaket")));
    // Depends on the selection that SetUp() made for otherTeacher.
    const RowValues otherTeachersLog = rowOfOwner(otherTeacher, "ElevResLoggarDSP");
    const RowValues ownStudentsLog = rowOfOwner(teacher, "ElevResLoggarDSP");
    const RowValues otherStudent = rowOfOwner(otherTeacher, "RedMinaEleverDSP");
    const RowValues foreignStudentRow = rowOfOwner(foreignTeacher, "RedMinaEleverDSP");
    // The first of the teacher's students, whichever that is. The cases on it do not depend on
    // which student it is.
    const RowValues ownStudent = rowOfOwner(teacher, "RedMinaEleverDSP");
    const RowValues ownAccount = rowOfOwner(teacher, "MinaElevInloggDSP");
    const RowValues foreignAccount = rowOfOwner(foreignTeacher, "MinaElevInloggDSP");
    const RowValues otherHandOver =
        rowOfOwner(otherTeacher, "OverlamnaDSP", p("ELEVID", otherTeachersStudent.anvid));
    const RowValues ownHandOver = rowOfOwner(teacher, "OverlamnaDSP", p("ELEVID", student.anvid));
    // Either of the school's two teachers may come first; both have students, which the case about
    // retiring one needs. A name of two letters is refused even from the administrator, so the
    // cases about missing rights use "Xxx", where the length cannot be the reason.
    const RowValues ownTeacher = rowOfOwner(admin, "AdmLicLarareDSP");
    const RowValues foreignTeacherRow = rowOfOwner(foreignAdmin, "AdmLicLarareDSP");
    // The administrator may handle this teacher's login but not choose its secret: setting
    // loginguid to "abc" must be refused although the teacher belongs to the same school.
    const RowValues ownTeacherLogin = rowOfOwner(admin, "AdmLararInloggDSP");
    const RowValues foreignTeacherLogin = rowOfOwner(foreignAdmin, "AdmLararInloggDSP");
    const RowValues foreignStudentLogin = rowOfOwner(foreignAdmin, "AdmElevInloggDSP");
    const RowValues ownStudentLogin = rowOfOwner(admin, "AdmElevInloggDSP");
    // Comes from the selection GetUrvalOvningar made in SetUp(). GetOvnDSP only shows it, so
    // deleting a row from it must be refused even for the teacher who made it.
    const RowValues selected = rowOfOwner(teacher, "GetOvnDSP");
    // Needs at least one wrong answer by student, which ownLog provides.
    const RowValues misspelled = rowOfOwner(student, "MinaFelstavadeDSP");

    // The text continues the role named above each group of cases: a student "raises own score".
    // One case holds one change, so a refusal belongs to that change alone.
    struct Case {
        const char *what;
        const SessionContext *s;
        const char *provider;
        Record change;
    };
    // There are different reasons to refuse. The row may be somebody else's, as when a classmate's
    // to-do row is removed. An own row may be given away, as when anvid or overordnadanv gets a
    // colleague's id. A field may be closed even to the row's owner, such as point in a result. Or
    // the role may not use the provider for changes at all.
    const QList<Case> cases{
        // A student.
        {"adds to own to-do list", &student, "AttGoraDSP",
         fresh("AttGoraDSP", {{"elevtodoid", -1}, {"ovnid", ownExercise}})},
        {"removes a classmate's to-do row", &student, "AttGoraDSP", deleted(classmateTodo)},
        {"swaps the exercise of a to-do row", &student, "AttGoraDSP",
         edit("AttGoraDSP", ownTodo, {{"ovnid", otherPrivate}})},
        {"saves a result for a classmate", &student, "MinResLogDSP",
         fresh("MinResLogDSP",
               {{"reslogid", -1}, {"anvid", classmate.anvid}, {"pgm", 1}, {"datum", world->now}})},
        {"saves a result of another school's private exercise (to read it)", &student,
         "MinResLogDSP",
         fresh("MinResLogDSP",
               {{"reslogid", -1}, {"ovnid", foreignPrivate}, {"pgm", 1}, {"datum", world->now}})},
        {"saves a result of an exercise nobody gave the student", &student, "MinResLogDSP",
         fresh("MinResLogDSP",
               {{"reslogid", -1}, {"ovnid", otherPrivate}, {"pgm", 1}, {"datum", world->now}})},
        {"raises own score", &student, "MinResLogDSP",
         edit("MinResLogDSP", ownLogRow, {{"point", 100}})},
        {"deletes own result", &student, "MinResLogDSP", deleted(ownLogRow)},
        {"comments a classmate's result", &student, "MinResLogDSP",
         edit("MinResLogDSP", classmateLogRow, {{"kommentar", QStringLiteral("x")}})},
        {"answers into a classmate's result", &student, "VKSvarDSP",
         fresh("VKSvarDSP", {{"vksvarid", -1}, {"reslogid", classmateLog}})},
        {"answers into another school's result", &student, "ZeSvarDSP",
         fresh("ZeSvarDSP", {{"zesvarid", -1}, {"reslogid", foreignReadingLog}})},
        {"categorises a classmate's answer", &student, "VKSvarDSP",
         edit("VKSvarDSP", classmateAnswer, {{"mregeln", true}})},
        {"rewrites own answer", &student, "VKSvarDSP",
         edit("VKSvarDSP", ownAnswer, {{"elevsvar", QStringLiteral("katt")}})},
        {"deletes own answer", &student, "VKSvarDSP", deleted(ownAnswer)},
        {"writes to a classmate", &student, "ElevMeddDSP",
         fresh("ElevMeddDSP", {{"meddid", -1}, {"elevid", classmate.anvid}})},
        {"writes in the teacher's name", &student, "ElevMeddDSP",
         fresh("ElevMeddDSP",
               {{"meddid", -1}, {"elevid", student.anvid}, {"frananv", teacher.anvid}})},
        {"deletes a classmate's message", &student, "ElevMeddDSP", deleted(classmateMessage)},
        {"rewrites a message", &student, "ElevMeddDSP",
         edit("ElevMeddDSP", ownMessage, {{"medtext", QStringLiteral("x")}})},
        {"creates an exercise", &student, "RedOvnDSP",
         fresh("RedOvnDSP", {{"ovnid", -1}, {"rubrik", QStringLiteral("x")}})},
        {"adds a word to the teacher's exercise", &student, "RedOrdlistaDSP",
         fresh("RedOrdlistaDSP", {{"ordid", -1}, {"ovnid", ownExercise}})},
        {"assigns self an exercise", &student, "ElevToDoDSP",
         fresh("ElevToDoDSP",
               {{"elevtodoid", -1}, {"elevid", student.anvid}, {"ovnid", ownExercise}})},
        {"makes a package", &student, "OvnPaketDSP",
         fresh("OvnPaketDSP", {{"idovnpaket", -1}, {"paketnamn", QStringLiteral("x")}})},
        {"deletes own result as a teacher would", &student, "ElevResLoggarDSP",
         deleted(ownStudentsLog)},
        {"edits own record as a teacher would", &student, "RedMinaEleverDSP",
         edit("RedMinaEleverDSP", ownStudent, {{"tabortovn", 0}})},
        {"hands self over", &student, "OverlamnaDSP",
         edit("OverlamnaDSP", ownHandOver, {{"overordnadanv", otherTeacher.anvid}})},
        {"takes a login account", &student, "MinaElevInloggDSP",
         edit("MinaElevInloggDSP", ownAccount, {{"loginguid", QString()}})},
        {"edits a teacher", &student, "AdmLicLarareDSP",
         edit("AdmLicLarareDSP", ownTeacher, {{"namn", QStringLiteral("Xxx")}})},
        {"deletes a word of the viewer", &student, "OrdlistaDSP", deleted(otherWord)},
        {"deletes a viewed exercise", &student, "VisaEnOvnDSP", deleted(ownExerciseRow)},
        {"deletes a misspelled word", &student, "MinaFelstavadeDSP", deleted(misspelled)},
        // A teacher.
        {"renames a shared exercise", &teacher, "RedOvnDSP",
         edit("RedOvnDSP", otherExercise, {{"rubrik", QStringLiteral("x")}})},
        {"deletes a shared exercise", &teacher, "RedOvnDSP", deleted(otherExercise)},
        {"edits another school's exercise", &teacher, "RedOvnDSP",
         edit("RedOvnDSP", foreignExercise, {{"utdelad", 1}})},
        {"creates an exercise for a colleague", &teacher, "RedOvnDSP",
         fresh("RedOvnDSP",
               {{"ovnid", -1}, {"anvid", otherTeacher.anvid}, {"rubrik", QStringLiteral("x")}})},
        {"moves own exercise to a colleague", &teacher, "RedOvnDSP",
         edit("RedOvnDSP", ownExerciseRow, {{"anvid", otherTeacher.anvid}})},
        {"moves own exercise to another school", &teacher, "RedOvnDSP",
         edit("RedOvnDSP", ownExerciseRow, {{"licid", kOther}})},
        {"adds a word to a shared exercise", &teacher, "RedOrdlistaDSP",
         fresh("RedOrdlistaDSP", {{"ordid", -1}, {"ovnid", otherShared}})},
        {"deletes a word of a shared exercise", &teacher, "RedOrdlistaDSP", deleted(otherWord)},
        {"assigns to another teacher's student", &teacher, "ElevToDoDSP",
         fresh(
             "ElevToDoDSP",
             {{"elevtodoid", -1}, {"elevid", otherTeachersStudent.anvid}, {"ovnid", ownExercise}})},
        {"assigns a colleague's private exercise", &teacher, "ElevToDoDSP",
         fresh("ElevToDoDSP",
               {{"elevtodoid", -1}, {"elevid", student.anvid}, {"ovnid", otherPrivate}})},
        {"assigns another school's exercise", &teacher, "ElevToDoDSP",
         fresh("ElevToDoDSP",
               {{"elevtodoid", -1}, {"elevid", student.anvid}, {"ovnid", foreignSchoolOnly}})},
        {"removes another teacher's student's row", &teacher, "ElevToDoDSP", deleted(otherTodo)},
        {"moves a to-do row to another student", &teacher, "ElevToDoDSP",
         edit("ElevToDoDSP", ownStudentTodo, {{"elevid", otherTeachersStudent.anvid}})},
        {"renames a colleague's package", &teacher, "OvnPaketDSP",
         edit("OvnPaketDSP", otherPackage, {{"paketnamn", QStringLiteral("x")}})},
        {"deletes another school's package", &teacher, "OvnPaketDSP", deleted(foreignPackageRow)},
        {"makes a package for a colleague", &teacher, "OvnPaketDSP",
         fresh("OvnPaketDSP", {{"idovnpaket", -1}, {"paketagare", otherTeacher.anvid}})},
        {"adds to a colleague's package", &teacher, "RelOvnPaketDSP",
         fresh("RelOvnPaketDSP",
               {{"idpaketovningar", -1},
                {"ovnpaketid", fieldOf(d("OvnPaketDSP"), otherPackage, "idovnpaket")},
                {"ovnid", ownExercise}})},
        {"removes from a colleague's package", &teacher, "RelOvnPaketDSP",
         deleted(otherPackageRow)},
        {"saves a result", &teacher, "MinResLogDSP",
         fresh("MinResLogDSP", {{"reslogid", -1}, {"pgm", 1}, {"datum", world->now}})},
        {"adds an answer to an own student's result", &teacher, "VKSvarDSP",
         fresh("VKSvarDSP", {{"vksvarid", -1}, {"reslogid", classmateLog}})},
        {"categorises another teacher's student", &teacher, "ZeSvarDSP",
         edit("ZeSvarDSP", otherStudentsAnswer, {{"minnesfel", true}})},
        {"deletes another teacher's student's log", &teacher, "ElevResLoggarDSP",
         deleted(otherTeachersLog)},
        {"edits an own student's log", &teacher, "ElevResLoggarDSP",
         edit("ElevResLoggarDSP", ownStudentsLog, {{"point", 1}})},
        {"removes a to-do row as the student", &teacher, "AttGoraDSP", deleted(ownTodo)},
        {"writes to another teacher's student", &teacher, "ElevMeddDSP",
         fresh("ElevMeddDSP", {{"meddid", -1},
                               {"elevid", otherTeachersStudent.anvid},
                               {"medtext", QStringLiteral("x")}})},
        {"deletes another teacher's student's message", &teacher, "ElevMeddDSP",
         deleted(otherStudentsMessage)},
        {"renames another teacher's student", &teacher, "RedMinaEleverDSP",
         edit("RedMinaEleverDSP", otherStudent, {{"namn", QStringLiteral("Xxxx")}})},
        {"removes another school's student", &teacher, "RedMinaEleverDSP",
         deleted(foreignStudentRow)},
        {"changes an own student's key", &teacher, "RedMinaEleverDSP",
         edit("RedMinaEleverDSP", ownStudent, {{"anvguid", QStringLiteral("{x}")}})},
        {"frees another school's account", &teacher, "MinaElevInloggDSP",
         edit("MinaElevInloggDSP", foreignAccount, {{"anvid", QVariant()}})},
        {"creates a login account", &teacher, "MinaElevInloggDSP",
         fresh("MinaElevInloggDSP", {{"inloggningid", -1}, {"inloggid", QStringLiteral("x")}})},
        {"deletes an own login account", &teacher, "MinaElevInloggDSP", deleted(ownAccount)},
        {"takes another teacher's student", &teacher, "OverlamnaDSP",
         edit("OverlamnaDSP", otherHandOver, {{"overordnadanv", teacher.anvid}})},
        {"hands over to another school", &teacher, "OverlamnaDSP",
         edit("OverlamnaDSP", ownHandOver, {{"overordnadanv", foreignTeacher.anvid}})},
        {"renames a colleague", &teacher, "AdmLicLarareDSP",
         edit("AdmLicLarareDSP", ownTeacher, {{"namn", QStringLiteral("Xxx")}})},
        {"renews a colleague's secret", &teacher, "AdmLararInloggDSP",
         edit("AdmLararInloggDSP", ownTeacherLogin, {{"loginguid", QString()}})},
        {"deletes from the selection", &teacher, "GetOvnDSP", deleted(selected)},
        // An administrator.
        {"renames another school's teacher", &admin, "AdmLicLarareDSP",
         edit("AdmLicLarareDSP", foreignTeacherRow, {{"namn", QStringLiteral("Xxx")}})},
        {"adds a teacher with a two-letter name", &admin, "AdmLicLarareDSP",
         fresh("AdmLicLarareDSP", {{"namn", QStringLiteral("Xx")}})},
        {"adds a teacher, as a teacher", &teacher, "AdmLicLarareDSP",
         fresh("AdmLicLarareDSP", {{"namn", QStringLiteral("Xxx")}})},
        {"retires a teacher who still has students", &admin, "AdmLicLarareDSP",
         deleted(ownTeacher)},
        {"gives a teacher a two-letter name", &admin, "AdmLicLarareDSP",
         edit("AdmLicLarareDSP", ownTeacher, {{"namn", QStringLiteral("Xx")}})},
        {"renews another school's teacher's secret", &admin, "AdmLararInloggDSP",
         edit("AdmLararInloggDSP", foreignTeacherLogin, {{"loginguid", QString()}})},
        {"chooses a teacher's secret", &admin, "AdmLararInloggDSP",
         edit("AdmLararInloggDSP", ownTeacherLogin, {{"loginguid", QStringLiteral("abc")}})},
        {"frees another school's account", &admin, "AdmElevInloggDSP",
         edit("AdmElevInloggDSP", foreignStudentLogin, {{"anvid", QVariant()}})},
        {"gives an account to a student", &admin, "AdmElevInloggDSP",
         edit("AdmElevInloggDSP", ownStudentLogin, {{"anvid", foreignStudent.anvid}})},
        {"deletes a student account", &admin, "AdmElevInloggDSP", deleted(ownStudentLogin)},
        {"renames a student", &admin, "RedMinaEleverDSP",
         edit("RedMinaEleverDSP", ownStudent, {{"namn", QStringLiteral("Xxxx")}})},
        {"creates an exercise", &admin, "RedOvnDSP",
         fresh("RedOvnDSP", {{"ovnid", -1}, {"rubrik", QStringLiteral("x")}})},
        {"writes to a student", &admin, "ElevMeddDSP",
         fresh("ElevMeddDSP", {{"meddid", -1}, {"elevid", student.anvid}})},
        {"gives a login account", &admin, "MinaElevInloggDSP",
         edit("MinaElevInloggDSP", ownAccount, {{"beskrivning", QStringLiteral("x")}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.provider) + ": " + c.what);
        // Taken anew for each case, so that a change that slips through is blamed on the case that
        // made it and not on the ones after it.
        const QString before = dump();
        // Sent alone in its call, so that no other change can be the cause of the refusal.
        const auto r = apply(*c.s, c.provider, {c.change});
        EXPECT_TRUE(r.refused());
        // The user has to be told why nothing was saved, so a refusal without a text also fails.
        EXPECT_FALSE(r.message.isEmpty());
        // A refusal in the answer does not prove that nothing was written. The full text is
        // compared, so a half-finished change or a side effect in another of the listed tables
        // shows too.
        EXPECT_EQ(dump(), before);
    }
}

// Runs both tests once for each database. The name of the backend ends the test's name; Google
// Test wants such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Authorisation,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

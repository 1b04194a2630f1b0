/*
 * Checks what each data provider lets an account read and change, mostly by calling the provider
 * registry directly with session contexts and without HTTP. A typical test opens a table, alters a
 * copy of a row, wraps it in a change log and applies it, then looks at the saved rows or the
 * refusal and often opens the table again to see what was really stored. The fixture holds a
 * student, the student's teacher and an unrelated teacher, so that the same change can be tried by
 * different people. One test sends open and apply through the request handler to cover the JSON
 * form as well.
 */
#include "common/wire/datasetjson.h"
#include "common/wire/remoteerror.h"
#include "serverworld.h"

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;
using dataset::Delta;
using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

namespace {

// Takes the dataset name, ending in CDS, to get the field layout, while open and apply take the
// provider name, ending in DSP. The name must be in the catalogue, as the result of the lookup is
// used directly.
const catalogue::DatasetDef &def(const char *name)
{
    return *catalogue::findDataset(QString::fromLatin1(name));
}

// A row of the dataset with the named fields set.
RowValues row(const catalogue::DatasetDef &d,
              std::initializer_list<std::pair<const char *, QVariant>> values)
{
    // Fields that are not named keep a default, null value, which some tests rely on, such as a
    // row sent without its account id.
    RowValues r(d.fields.size());
    for (const auto &[name, v] : values)
        r[d.fieldIndex(QString::fromLatin1(name))] = v;
    return r;
}

// The row is taken by value, so the caller's row stays as it was and can still serve as the
// original of a change.
RowValues with(const catalogue::DatasetDef &d, RowValues r, const char *name, const QVariant &v)
{
    r[d.fieldIndex(QString::fromLatin1(name))] = v;
    return r;
}

QVariant field(const catalogue::DatasetDef &d, const RowValues &r, const char *name)
{
    return r.value(d.fieldIndex(QString::fromLatin1(name)));
}

// The field definitions travel with the changes, and the server compares them with its own; see
// the forged layout in the protocol test.
Delta delta(const catalogue::DatasetDef &d, QList<Record> changes)
{
    return {d.fields, std::move(changes)};
}

Record inserted(RowValues v)
{
    return {RowState::Inserted, std::move(v), {}};
}
// Takes the original first, but the record stores the new values first and the original after
// them. Swapping the arguments would compile and send the change backwards.
Record modified(RowValues original, RowValues now)
{
    return {RowState::Modified, std::move(now), std::move(original)};
}
// A deleted record holds the row in its ordinary values and leaves the original empty.
Record deleted(RowValues v)
{
    return {RowState::Deleted, std::move(v), {}};
}

// Holds one fresh world and three session contexts for each test and backend.
class Providers : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
        world = std::make_unique<ServerWorld>(GetParam());
        student = world->session(world->login(QStringLiteral("demo-elev")));
        teacher = world->session(world->login(QStringLiteral("demo-larare")));
        otherTeacher = world->session(world->login(QStringLiteral("demo-larare2")));
    }

    // A refused open throws wire::RemoteError, while a refused apply comes back as a result with a
    // message, so the tests check the two in different ways.
    dataset::Table open(const SessionContext &s, const char *provider, dataset::Params params = {})
    {
        return world->registry.open(s, QString::fromLatin1(provider), params);
    }
    dataset::ApplyResult apply(const SessionContext &s, const char *provider, const Delta &d)
    {
        return world->registry.apply(s, QString::fromLatin1(provider), d);
    }

    std::unique_ptr<ServerWorld> world;
    // These are copies, so a test can alter one to play somebody else without touching the stored
    // session.
    SessionContext student, teacher, otherTeacher;
};

} // namespace

TEST_P(Providers, OwnDetailsAreReadAndWrittenButNotRoleOrTeacher)
{
    const auto &d = def("MinaAnvUppgCDS");
    // The student names the teacher's id in MITTID; the row returned must still be the student's
    // own.
    const dataset::Table mine =
        open(student, "MinaAnvUppgDSP", {{QStringLiteral("MITTID"), teacher.anvid}});
    ASSERT_EQ(mine.records.size(), 1);
    const RowValues original = mine.records[0].values;
    EXPECT_EQ(field(d, original, "anvid").toInt(), student.anvid); // MITTID of another is ignored
    EXPECT_EQ(field(d, original, "overordnadanv").toInt(), teacher.anvid);

    const auto saved = apply(
        student, "MinaAnvUppgDSP",
        delta(d,
              {modified(original, with(d, original, "epost", QStringLiteral("alva@skolan.se")))}));
    ASSERT_FALSE(saved.refused()) << saved.message.toStdString();
    EXPECT_EQ(field(d, saved.saved[0], "epost").toString(), QStringLiteral("alva@skolan.se"));

    // Read again after the save, so that the refused attempts below start from current values and
    // are not turned away for being out of date.
    const RowValues now = open(student, "MinaAnvUppgDSP").records[0].values;
    for (const auto &[name, value] : {std::pair{"overordnadanv", QVariant(otherTeacher.anvid)},
                                      std::pair{"anvid", QVariant(teacher.anvid)}}) {
        // Each forbidden column is changed alone, starting from the same row, so one refusal
        // cannot hide that the other change would go through.
        const auto refused =
            apply(student, "MinaAnvUppgDSP", delta(d, {modified(now, with(d, now, name, value))}));
        EXPECT_TRUE(refused.refused()) << name;
    }
    // A row of another account cannot be reached by dressing it up as one's own.
    const RowValues foreign = with(d, now, "anvid", teacher.anvid);
    // Here the original claims the teacher's id as well, so the record does not look like an
    // attempt to change the id.
    EXPECT_TRUE(apply(student, "MinaAnvUppgDSP",
                      delta(d, {modified(foreign, with(d, foreign, "namn", QStringLiteral("X")))}))
                    .refused());
    EXPECT_TRUE(apply(student, "MinaAnvUppgDSP", delta(d, {deleted(now)})).refused());
    // Comparing the whole row with the first one plus the new address shows that none of the
    // refused changes left anything behind.
    EXPECT_EQ(open(student, "MinaAnvUppgDSP").records[0].values,
              with(d, original, "epost", QStringLiteral("alva@skolan.se")));
}

TEST_P(Providers, SpeechSettingsGetRealKeysAndBelongToTheComputerWithinTheOrganisation)
{
    const auto &d = def("LjudIniCDS");
    // The settings are looked up by computer; USER is passed as null and plays no part in finding
    // the row.
    const dataset::Params computer{{QStringLiteral("KLIENTID"), 4711},
                                   {QStringLiteral("USER"), QVariant()}};
    EXPECT_TRUE(open(student, "LjudIniDSP", computer).records.isEmpty());

    // The key -1 is a placeholder chosen by the client; the server replaces it with a real one
    // when it inserts the row.
    const RowValues fresh = row(d, {{"ljudiniid", -1},
                                    {"clientident", 4711},
                                    {"usesynt", 1},
                                    {"ttsvoice", 2},
                                    {"ttshast", 0},
                                    {"ttsvolym", 80},
                                    {"ttsdigiprio", 1}});
    const auto saved = apply(student, "LjudIniDSP", delta(d, {inserted(fresh)}));
    ASSERT_FALSE(saved.refused()) << saved.message.toStdString();
    const int key = field(d, saved.saved[0], "ljudiniid").toInt();
    EXPECT_GT(key, 0);
    // Putting -1 back in the saved row must give exactly the row that was sent, so the key is the
    // one thing the server changed.
    EXPECT_EQ(with(d, saved.saved[0], "ljudiniid", -1), fresh);

    // Whoever of the school logs in on this computer finds its one row.
    EXPECT_EQ(open(student, "LjudIniDSP", computer).records.size(), 1);
    ASSERT_EQ(open(teacher, "LjudIniDSP", computer).records.size(), 1);
    EXPECT_EQ(open(teacher, "LjudIniDSP", computer).records[0].values, saved.saved[0]);
    EXPECT_TRUE(apply(teacher, "LjudIniDSP", delta(d, {inserted(fresh)}))
                    .refused()); // one row per computer
    const RowValues stored = saved.saved[0];
    // The teacher edits a row the student created, because the row belongs to the computer and not
    // to the account that saved it.
    const auto changed =
        apply(teacher, "LjudIniDSP", delta(d, {modified(stored, with(d, stored, "ttsvolym", 5))}));
    ASSERT_FALSE(changed.refused()) << changed.message.toStdString();
    EXPECT_EQ(field(d, open(student, "LjudIniDSP", computer).records[0].values, "ttsvolym").toInt(),
              5);

    // Another school's computer with the same identifier is another row.
    SessionContext elsewhere = teacher;
    // Only the licence number differs from the teacher's context, so what follows depends on the
    // organisation and not on role or account.
    elsewhere.licid = teacher.licid + 1000;
    EXPECT_TRUE(open(elsewhere, "LjudIniDSP", computer).records.isEmpty());
    // The row is read by the student and then used elsewhere with its true key and current values:
    // knowing a row is not enough to change or delete it.
    const RowValues now = open(student, "LjudIniDSP", computer).records[0].values;
    EXPECT_TRUE(
        apply(elsewhere, "LjudIniDSP", delta(d, {modified(now, with(d, now, "ttsvolym", 9))}))
            .refused());
    EXPECT_TRUE(apply(elsewhere, "LjudIniDSP", delta(d, {deleted(now)})).refused());
}

TEST_P(Providers, ABatchIsSavedWholeOrNotAtAll)
{
    const auto &d = def("LjudIniCDS");
    // New rows in one batch need different placeholder keys, hence -1 here and -2 for the second.
    const RowValues mine = row(d, {{"ljudiniid", -1}, {"clientident", 1}, {"usesynt", 1}});
    const RowValues second = row(d, {{"ljudiniid", -2}, {"clientident", 2}});
    // Takes the place for computer 2 in advance, so that the same row fails when it comes again in
    // the batch.
    ASSERT_FALSE(apply(teacher, "LjudIniDSP", delta(d, {inserted(second)})).refused());
    // The second change is refused (that computer has its row): the first is not kept either.
    const auto r = apply(student, "LjudIniDSP", delta(d, {inserted(mine), inserted(second)}));
    ASSERT_TRUE(r.refused());
    // The index counts from 0, so 1 points at the second change, the one that was refused.
    EXPECT_EQ(r.refusedIndex, 1);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_TRUE(open(student, "LjudIniDSP", {{QStringLiteral("KLIENTID"), 1}}).records.isEmpty());
}

TEST_P(Providers, PresentationSettingsOfOwnAccountOrOwnStudentOnly)
{
    const auto &d = def("OberPlatIniCDS");
    const dataset::Params own{{QStringLiteral("USER"), catalogue::kOwnUser}};
    EXPECT_TRUE(open(student, "OberPlatIniDSP", own).records.isEmpty());
    // The account id is left out on purpose; the server fills in that of the caller, which is
    // checked after the save.
    const RowValues settings = row(d, {{"useriniid", -1},
                                       {"pres", 0},
                                       {"slump", 1},
                                       {"pressfactor", 50},
                                       {"vistid", 800},
                                       {"mintid", 100},
                                       {"maxtid", 3000},
                                       {"antalrimeseg", 2},
                                       {"program", 1},
                                       {"plattform", 1}});
    const auto saved = apply(student, "OberPlatIniDSP", delta(d, {inserted(settings)}));
    ASSERT_FALSE(saved.refused()) << saved.message.toStdString();
    EXPECT_EQ(field(d, saved.saved[0], "anvid").toInt(), student.anvid);

    // The student's teacher sees and edits them; another teacher may not even look.
    const dataset::Params ofStudent{{QStringLiteral("USER"), student.anvid}};
    const dataset::Table seen = open(teacher, "OberPlatIniDSP", ofStudent);
    ASSERT_EQ(seen.records.size(), 1);
    const RowValues r = seen.records[0].values;
    // Changes vistid from 800 to 500, the value expected at the end after other accounts have
    // tried their own changes.
    EXPECT_FALSE(
        apply(teacher, "OberPlatIniDSP", delta(d, {modified(r, with(d, r, "vistid", 500))}))
            .refused());
    // Opening must fail with an exception here, so coming past the call is recorded as a failure.
    // An exception of another type is not caught and fails the test too.
    try {
        open(otherTeacher, "OberPlatIniDSP", ofStudent);
        ADD_FAILURE() << "another teacher opened the student's settings";
    } catch (const wire::RemoteError &e) {
        EXPECT_EQ(e.kind(), wire::ErrorKind::Refused);
    }
    EXPECT_TRUE(apply(otherTeacher, "OberPlatIniDSP", delta(d, {deleted(r)})).refused());
    // Besides deleting the existing row, the other teacher tries to insert a new one in the
    // student's name.
    EXPECT_TRUE(apply(otherTeacher, "OberPlatIniDSP",
                      delta(d, {inserted(with(d, settings, "anvid", student.anvid))}))
                    .refused());
    // A student cannot write for the teacher either.
    EXPECT_TRUE(apply(student, "OberPlatIniDSP",
                      delta(d, {inserted(with(d, settings, "anvid", teacher.anvid))}))
                    .refused());
    // Still the teacher's 500, so the refused delete and inserts changed nothing.
    EXPECT_EQ(field(d, open(student, "OberPlatIniDSP", own).records[0].values, "vistid").toInt(),
              500);
}

TEST_P(Providers, DefaultsSubjectsAndTeacherAreReadOnly)
{
    EXPECT_EQ(open(student, "OberPlatDefDSP").records.size(), 6);
    EXPECT_EQ(open(student, "PlatBerDefDSP").records.size(), 6);
    const dataset::Table subjects = open(teacher, "BokAmnDSP");
    EXPECT_EQ(subjects.records.size(), 4);
    const auto &bok = def("BokamnenCDS");
    // Tried as a teacher, so the refusal comes from the dataset being read-only and not from a
    // student's lesser rights.
    EXPECT_TRUE(apply(teacher, "BokAmnDSP",
                      delta(bok, {inserted(row(bok, {{"bokamneid", -1},
                                                     {"amnesnamn", QStringLiteral("Matte")}}))}))
                    .refused());
    // The row to delete has just been read from the defaults, so the refusal cannot be blamed on a
    // row that does not exist.
    EXPECT_TRUE(apply(teacher, "OberPlatDefDSP",
                      delta(def("OberPlatDefCDS"),
                            {deleted(open(student, "OberPlatDefDSP").records[0].values)}))
                    .refused());

    // The student's own teacher, whichever id the client names.
    const dataset::Table mine =
        open(student, "MinLarareDSP", {{QStringLiteral("MINLARAREID"), otherTeacher.anvid}});
    ASSERT_EQ(mine.records.size(), 1);
    // Values are read by position here: 0 is the account id and 1 the name.
    EXPECT_EQ(mine.records[0].values[0].toInt(), teacher.anvid);
    EXPECT_EQ(mine.records[0].values[1].toString(), QStringLiteral("Lena Lärare"));
    // A teacher has no teacher of her own, which gives an empty table and not an error.
    EXPECT_TRUE(open(teacher, "MinLarareDSP").records.isEmpty());
}

TEST_P(Providers, TheProtocolCarriesOpenAndApply)
{
    ServerWorld &w = *world;
    const QString token = w.login(QStringLiteral("demo-elev"));
    const auto &d = def("PlatBerIniCDS");
    const HttpResponse opened =
        w.post(QStringLiteral("dataset/PlatBerIniDSP/open"), wire::paramsToJson({}), token);
    ASSERT_EQ(opened.status, 200);
    const dataset::Table t = wire::tableFromJson(ServerWorld::json(opened));
    // The field definitions must survive the trip through JSON unchanged, since they are used to
    // read the rows and to send changes back.
    EXPECT_EQ(t.fields, d.fields);
    EXPECT_TRUE(t.records.isEmpty());

    const RowValues fonts = row(d, {{"platberiniid", -1},
                                    {"ofname", QStringLiteral("Verdana")},
                                    {"ofsize", 40},
                                    {"backcolor", 0xFFFFFF},
                                    {"program", 1},
                                    {"plattform", 1}});
    // The same kind of change log as in the other tests, but turned into JSON and back on its way
    // to the provider.
    const HttpResponse applied = w.post(QStringLiteral("dataset/PlatBerIniDSP/apply"),
                                        wire::deltaToJson(delta(d, {inserted(fonts)})), token);
    ASSERT_EQ(applied.status, 200);
    const dataset::ApplyResult r = wire::applyResultFromJson(d.fields, ServerWorld::json(applied));
    ASSERT_FALSE(r.refused());
    EXPECT_GT(field(d, r.saved[0], "platberiniid").toInt(), 0);

    // A change log that does not describe the dataset is turned away before any SQL.
    dataset::FieldDefs forged = d.fields;
    // Only the name of the second field is altered and the row itself is the valid one used above,
    // so the 400 comes from the layout. It is a bad request, not a refusal inside a 200.
    forged[1].name = QStringLiteral("ofname = 1; --");
    EXPECT_EQ(w.post(QStringLiteral("dataset/PlatBerIniDSP/apply"),
                     wire::deltaToJson({forged, {inserted(fonts)}}), token)
                  .status,
              400);
    // An unknown provider is 404, which keeps it apart from a known provider with bad content.
    EXPECT_EQ(
        w.post(QStringLiteral("dataset/NoSuchDSP/open"), wire::paramsToJson({}), token).status,
        404);
}

// Repeats the whole set on SQLite and PostgreSQL, so a rule that rests on one database's behaviour
// shows up as a failure on the other.
INSTANTIATE_TEST_SUITE_P(Backends, Providers, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

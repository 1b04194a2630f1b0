// A classroom at once: many sessions logging in and saving finished exercises together must
// wait for each other within the busy time-out, never be refused as "busy", and lose nothing.
#include "common/catalogue/catalogue.h"
#include "common/wire/datasetjson.h"
#include "serverworld.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

// Starts with every field null and fills in the named ones, so a test lists just the values it
// cares about. Each name must be a field of `d`, since the index found for it is used as it is.
dataset::RowValues rowOf(const catalogue::DatasetDef &d,
                         std::initializer_list<std::pair<const char *, QVariant>> values)
{
    dataset::RowValues r(d.fields.size());
    for (const auto &[name, v] : values)
        r[d.fieldIndex(QString::fromLatin1(name))] = v;
    return r;
}

// Looks the provider up by its exact name and throws with that name when the catalogue has none,
// so a misspelt provider ends the test at once.
const catalogue::DatasetDef &defOf(const char *provider)
{
    for (const catalogue::DatasetDef &d : catalogue::datasets()) {
        if (d.provider == QLatin1String(provider))
            return d;
    }
    throw std::logic_error(provider);
}

class Classroom : public ::testing::TestWithParam<Backend> {};

} // namespace

TEST_P(Classroom, ThirtyTwoSessionsLogInAndSaveAtOnceWithoutABusyRefusal)
{
    // Asked before the world is built, because building it already needs the database.
    if (!TestDatabase::available(GetParam()))
        GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
    ServerWorld w(GetParam());
    const QString secret = w.secretOf(QStringLiteral("demo-elev"));
    // The lowest exercise on the student's own to-do list. With an empty list MIN gives null,
    // which becomes 0 and stops the test at the assertion below, before a thread starts.
    const int exercise = Sql(w.database.connection(),
                             QStringLiteral("SELECT MIN(t.ovnid) FROM elevtodo t JOIN inloggning i "
                                            "ON i.anvid = t.elevid WHERE i.inloggid = 'demo-elev'"))
                             .scalar()
                             .toInt();
    ASSERT_GT(exercise, 0);
    const auto &logDef = defOf("MinResLogDSP");
    const auto &answerDef = defOf("VKSvarDSP");

    // 32 sessions with 3 saves make 96 logs, and 5 answers to each make 480 answers.
    constexpr int kSessions = 32, kSaves = 3, kAnswers = 5;
    // Shared by all the threads, hence atomic. The threads just count failures, and the
    // expectations are checked after they have ended.
    std::atomic<int> busy = 0, otherFailures = 0;
    std::vector<std::thread> students;
    for (int s = 0; s < kSessions; ++s) {
        students.emplace_back([&] {
            // Sorts a response into busy (503), other failure or success, and tells the caller
            // whether it may go on.
            const auto count = [&](const HttpResponse &r) {
                if (r.status == 503)
                    ++busy;
                else if (r.status != 200)
                    ++otherFailures;
                return r.status == 200;
            };
            const HttpResponse login =
                w.loginResponse(QStringLiteral("demo-elev"), derivedPasswordText(secret));
            // A session that could not log in has no token to save with, so it ends here and its
            // logs will be missing from the totals too.
            if (!count(login))
                return;
            const QString token =
                ServerWorld::json(login).value(QStringLiteral("token")).toString();
            for (int save = 0; save < kSaves; ++save) {
                const dataset::Delta logDelta{
                    logDef.fields,
                    {{dataset::RowState::Inserted,
                      rowOf(logDef, {{"reslogid", -1},
                                     {"ovnid", exercise},
                                     {"datum", QDateTime::currentDateTime()},
                                     {"pgm", 1},
                                     {"gjorda", kAnswers},
                                     {"rubrik", QStringLiteral("Klassrum")}}),
                      {}}}};
                const HttpResponse saved = w.post(QStringLiteral("dataset/MinResLogDSP/apply"),
                                                  wire::deltaToJson(logDelta), token);
                // Without a saved log there is no key for answers to refer to, so this round is
                // given up and the next one tried.
                if (!count(saved))
                    continue;
                const dataset::ApplyResult result =
                    wire::applyResultFromJson(logDef.fields, ServerWorld::json(saved));
                // Status 200 means the request was handled, yet the result inside can still be a
                // refusal, which must count as a failure here.
                if (result.refused() || result.saved.isEmpty()) {
                    ++otherFailures;
                    continue;
                }
                // The server replaced the -1 by a real key. The answers need it, so they can only
                // go in a second request.
                const QVariant log = result.saved[0][logDef.fieldIndex(QStringLiteral("reslogid"))];
                dataset::Delta answers{answerDef.fields, {}};
                // Placeholder keys run from -1 to -5, so no two rows of one delta share a key.
                for (int a = 0; a < kAnswers; ++a)
                    answers.changes.append({dataset::RowState::Inserted,
                                            rowOf(answerDef, {{"vksvarid", -1 - a},
                                                              {"reslogid", log},
                                                              {"rattsvar", QStringLiteral("ord")},
                                                              {"elevsvar", QStringLiteral("ord")}}),
                                            {}});
                count(w.post(QStringLiteral("dataset/VKSvarDSP/apply"), wire::deltaToJson(answers),
                             token));
            }
        });
    }
    // The threads use this function's locals by reference and the totals below need their last
    // save, so all must have ended first.
    for (std::thread &t : students)
        t.join();

    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(otherFailures.load(), 0);
    // Every acknowledged save is there.
    const auto rows = [&](const QString &sql) {
        return Sql(w.database.connection(), sql).scalar().toInt();
    };
    // Expects exactly 96: a lost save gives fewer, a save stored twice gives more.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM resloggar WHERE rubrik = 'Klassrum'")),
              kSessions * kSaves);
    // Counts through the join, so an answer is included only if it hangs on one of this test's
    // logs: 480 in total.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM vksvar v JOIN resloggar r ON "
                                  "r.reslogid = v.reslogid WHERE r.rubrik = 'Klassrum'")),
              kSessions * kSaves * kAnswers);
}

INSTANTIATE_TEST_SUITE_P(Backends, Classroom, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

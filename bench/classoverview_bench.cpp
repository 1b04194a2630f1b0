// The class overview of a class of 30 over 12 weeks, in a school of 300 students, 1 000
// exercises and 20 000 result logs with answers, on SQLite and (when the test PostgreSQL of
// scripts/lib/postgres.sh runs) PostgreSQL. Each request goes through the server's request
// handler in process (JSON in, session, provider, JSON out) and is read back as the client reads
// it; beside it, in the same run, the teacher opening one student's result logs of any time.
//
//   classoverview_bench [--repeats N]     (scripts/bench.sh starts PostgreSQL)
#include "common/calendar/isoweeks.h"
#include "common/wire/datasetjson.h"
#include "platform/dataset/dataset.h"
#include "server/ops/accounts.h"
#include "serverworld.h"
#include "teacher/overview/overviewfigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

constexpr int kLicence = 3003;
constexpr int kTeachers = 10;
constexpr int kClassSize = 30;
constexpr int kExercises = 1000;
constexpr int kLogs = 20000;
constexpr int kAnswersPerLog = 5;

struct School {
    QString teacherLogin; // the teacher of the first class
    int student = 0;      // a student of that class with logs
};

// The school, written straight into the database in one transaction: ten teachers with a class
// of 30 each, exercises, a to-do list per student, and logs over the last 16 weeks, each with
// its answers.
School generate(Database &database, const QDateTime &now)
{
    Accounts accounts(database);
    accounts.addOrganisation(kLicence, QStringLiteral("Bänkskolan"), QStringLiteral("Ort"));
    QSqlDatabase db = database.connection();
    Transaction tx(db);
    QRandomGenerator random(34);
    QList<int> teachers, students;
    for (int t = 0; t < kTeachers; ++t) {
        const int teacher =
            accounts.addAccount(kLicence, 1, QStringLiteral("Lärare %1").arg(t + 1));
        teachers << teacher;
        for (int s = 0; s < kClassSize; ++s)
            students << accounts.addAccount(kLicence, 0,
                                            QStringLiteral("Elev %1-%2").arg(t + 1).arg(s + 1),
                                            teacher, QStringLiteral("%1A").arg(t + 1));
    }
    School school;
    school.teacherLogin = QStringLiteral("bank-larare");
    accounts.addLoginAccount(kLicence, teachers[0], {}, QStringLiteral("Lärare"),
                             school.teacherLogin);

    QList<int> exercises;
    for (int e = 0; e < kExercises; ++e) {
        Sql q(db, QStringLiteral("INSERT INTO ovningar (rubrik, niva, anvid, licid, program, "
                                 "utdelad) VALUES (:r, 1, :a, :l, :p, 2) RETURNING ovnid"));
        q.bind(QStringLiteral(":r"), QStringLiteral("Övning %1").arg(e + 1))
            .bind(QStringLiteral(":a"), teachers[e % kTeachers])
            .bind(QStringLiteral(":l"), kLicence)
            .bind(QStringLiteral(":p"), 1 + e % 6);
        exercises << q.scalar().toInt();
    }
    for (int s = 0; s < students.size(); ++s) {
        for (int k = 0; k < 3; ++k) {
            Sql(db,
                QStringLiteral("INSERT INTO elevtodo (elevid, ovnid, ordning) VALUES (:e, :o, :n)"))
                .bind(QStringLiteral(":e"), students[s])
                .bind(QStringLiteral(":o"), exercises[(s * 3 + k) % kExercises])
                .bind(QStringLiteral(":n"), k)
                .exec();
        }
    }
    for (int l = 0; l < kLogs; ++l) {
        const int student = students[int(random.bounded(students.size()))];
        const int pgm = 1 + int(random.bounded(6));
        const int answered = 20;
        const int right = int(random.bounded(answered + 1));
        const QDateTime when = now.addSecs(-qint64(random.bounded(16 * 7 * 24 * 3600)));
        Sql q(db, QStringLiteral(
                      "INSERT INTO resloggar (ovnid, datum, point, anvid, pgm, gjorda, antratt, "
                      "medtid, totbestid, rubrik, presval) VALUES (:o, :d, :pt, :a, :p, :g, "
                      ":r, :m, :b, :ru, 'A') RETURNING reslogid"));
        q.bind(QStringLiteral(":o"), exercises[int(random.bounded(kExercises))])
            .bind(QStringLiteral(":d"), toDatabase(when))
            .bind(QStringLiteral(":pt"), right * 5)
            .bind(QStringLiteral(":a"), student)
            .bind(QStringLiteral(":p"), pgm)
            .bind(QStringLiteral(":g"), answered)
            .bind(QStringLiteral(":r"), right)
            .bind(QStringLiteral(":m"), 100 + int(random.bounded(900)))
            .bind(QStringLiteral(":b"), 5000)
            .bind(QStringLiteral(":ru"), QStringLiteral("Övning"));
        const int log = q.scalar().toInt();
        const QString table = pgm == 1 ? QStringLiteral("vksvar") : QStringLiteral("zesvar");
        for (int a = 0; a < kAnswersPerLog; ++a)
            Sql(db, QStringLiteral("INSERT INTO %1 (reslogid, rattsvar, elevsvar, vistid) "
                                   "VALUES (:l, 'katt', :s, 300)")
                        .arg(table))
                .bind(QStringLiteral(":l"), log)
                .bind(QStringLiteral(":s"), a == 0 ? QStringLiteral("kat") : QStringLiteral("katt"))
                .exec();
        if (!school.student && students.indexOf(student) < kClassSize)
            school.student = student;
    }
    tx.commit();
    // Statistics after the bulk load, as a school's database would have them by then.
    execDirect(db, QStringLiteral("ANALYZE"));
    return school;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds of each repetition of `f`, after one run that warms the caches.
std::vector<double> timed(int repeats, const std::function<void()> &f)
{
    f();
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

void run(Backend backend, int repeats)
{
    QElapsedTimer setUp;
    setUp.start();
    ServerWorld world(backend);
    const School school = generate(world.database, world.now);
    const double generated = setUp.elapsed() / 1000.0;
    const QString token = world.login(school.teacherLogin);
    if (token.isEmpty()) {
        std::printf("%s: the teacher could not log in\n", backendName(backend));
        return;
    }

    // The teacher's "Resultatloggar" on one student, any time, as the client reads it.
    int logRows = 0;
    const auto oneStudent = [&] {
        QJsonArray params;
        for (int v : {school.student, 0, 0})
            params.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("int32")},
                                      {QStringLiteral("value"), v}});
        world.post(QStringLiteral("method/UrvalElevResloggar"),
                   {{QStringLiteral("params"), params}}, token);
        const auto r = world.post(QStringLiteral("dataset/ElevResLoggarDSP/open"),
                                  {{QStringLiteral("params"), QJsonObject()}}, token);
        const dataset::Table t = wire::tableFromJson(ServerWorld::json(r));
        dataset::Dataset logs;
        logs.setFields(t.fields);
        logs.loadFromTable(t);
        logRows = logs.recordCount();
    };
    // The overview of the class over 12 weeks, gathered per student as the page gathers it.
    int students = 0, overviewRows = 0;
    const auto overview = [&] {
        const auto r =
            world.post(QStringLiteral("dataset/KlassOversiktDSP/open"),
                       {{QStringLiteral("params"),
                         QJsonObject{{QStringLiteral("VECKOR"), 12}, {QStringLiteral("PGM"), 0}}}},
                       token);
        const dataset::Table t = wire::tableFromJson(ServerWorld::json(r));
        dataset::Dataset rows;
        rows.setFields(t.fields);
        rows.loadFromTable(t);
        overviewRows = rows.recordCount();
        students =
            int(overview::gatherStudents(rows, isoweeks::lastWeeks(world.now.date(), 12)).size());
    };
    // The server's aggregate alone: the provider, without JSON and session.
    const SessionContext teacher = world.session(token);
    const auto aggregate = [&] {
        const dataset::Params params{{QStringLiteral("VECKOR"), 12}, {QStringLiteral("PGM"), 0}};
        world.registry.open(teacher, QStringLiteral("KlassOversiktDSP"), params);
    };
    const double logsMs = median(timed(repeats, oneStudent));
    const double overviewMs = median(timed(repeats, overview));
    const double aggregateMs = median(timed(repeats, aggregate));
    const auto count = [&](const char *sql) {
        return Sql(world.database.connection(), QString::fromLatin1(sql)).scalar().toInt();
    };
    std::printf(
        "%-10s  school generated in %.1f s: %d students, %d exercises, %d logs, %d answers\n",
        backendName(backend), generated,
        count("SELECT COUNT(*) FROM anvandare WHERE roll = 0 AND licid = 3003"),
        count("SELECT COUNT(*) FROM ovningar WHERE licid = 3003"),
        count("SELECT COUNT(*) FROM resloggar r JOIN anvandare a ON a.anvid = r.anvid "
              "WHERE a.licid = 3003"),
        count("SELECT (SELECT COUNT(*) FROM vksvar) + (SELECT COUNT(*) FROM zesvar)"));
    std::printf("%-10s  one student's logs (%d rows):          median %7.2f ms\n",
                backendName(backend), logRows, logsMs);
    std::printf("%-10s  class overview, %d students, 12 weeks (%d rows): median %7.2f ms  "
                "(%.2f x the logs; budget 300 ms)\n",
                backendName(backend), students, overviewRows, overviewMs, overviewMs / logsMs);
    std::printf("%-10s  of which the provider's SQL and rows:   median %7.2f ms\n",
                backendName(backend), aggregateMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int repeats = 15;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--repeats"));
    if (at >= 0 && at + 1 < args.size())
        repeats = std::max(1, args[at + 1].toInt());
    run(Backend::Sqlite, repeats);
    if (TestDatabase::available(Backend::Postgres))
        run(Backend::Postgres, repeats);
    else
        std::printf("PostgreSQL: not measured (start it as scripts/bench.sh does)\n");
    return 0;
}

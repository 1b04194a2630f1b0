// A whole school year's lists on orvia-server, on SQLite and (when scripts/bench.sh started the
// test PostgreSQL) PostgreSQL:
//  - one 20 000-row open through the server against the same rows read by the database alone;
//  - 32 clients opening 30 000-row lists over and over while 64 others make small requests
//    (a method call, a student's result save of a log and five answers): their p99, failures,
//    the slowest open, and the server's memory before, at the peak and once it is idle again;
//  - how soon a disconnected client's open stops: an open on a one-worker server is dropped
//    after 50 ms and the next request's wait is measured.
//
//   school_year [--seconds N]
#include "benchserver.h"
#include "common/catalogue/catalogue.h"
#include "common/checkvalue.h"
#include "common/wire/datasetjson.h"
#include "common/wire/typedvalue.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/ops/accounts.h"
#include "server/ops/demodata.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::bench;

namespace {

// Takes its vector by value because it sorts it, so the caller's order is kept. With an even count
// it picks the upper of the two middle values; seven runs give index 3. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// p is a fraction from 0 to 1. The index is the count times p, cut to a whole number and held to
// the last element: of ten values, 0.5 picks index 5, and 1.0 would be index 10 but becomes 9,
// which is how the reports get their maximum. The empty check comes first because size() - 1 would
// wrap round on an empty vector.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(v.size() * p))];
}

// Dates are spread by the row number: row 13 falls on 14 February 2026 at 10:13. Days stop at 28,
// so they are valid in every month. The pattern repeats after 420 rows, so many logs share a datum
// and a list sorted by it needs a second key.
void seedLogs(Database &db, int anvid, int rows)
{
    // One transaction around the whole loop, so that thousands of inserts are not committed one by
    // one.
    Transaction t(db.connection());
    for (int i = 0; i < rows; ++i) {
        Sql(db.connection(),
            QStringLiteral(
                "INSERT INTO resloggar (datum, anvid, pgm, rubrik, gjorda, antratt, medtid, "
                "totbestid, point, kommentar) VALUES (:d, :a, 1, :r, 20, 17, 450, 9000, 55, :k)"))
            .bind(QStringLiteral(":d"),
                  toDatabase(QDateTime(QDate(2026, 1 + i % 12, 1 + i % 28), QTime(10, i % 60))))
            .bind(QStringLiteral(":a"), anvid)
            .bind(QStringLiteral(":r"), QStringLiteral("Övning %1 med ett långt namn").arg(i))
            .bind(QStringLiteral(":k"), QStringLiteral("Bra jobbat, fortsätt så här!"))
            .exec();
    }
    t.commit();
}

// A teacher's class of 30 with a school year of spelling: 200 logs each, five wrong answers in
// every log, so that FelstavadeDSP for all time answers 30 000 rows. The teacher's password.
QString teacherWithAYearOfWrongAnswers(Database &db)
{
    constexpr int kLicence = 4004;
    Accounts accounts(db);
    accounts.addOrganisation(kLicence, QStringLiteral("Årsskolan"), QStringLiteral("Ort"));
    // The second argument is 1 here and 0 for the students below; the id returned is passed on as
    // the teacher of each student.
    const int teacher = accounts.addAccount(kLicence, 1, QStringLiteral("Lärare År"));
    const LoginAccount login = accounts.addLoginAccount(
        kLicence, teacher, {}, QStringLiteral("Lärare"), QStringLiteral("ar-larare"));
    Transaction t(db.connection());
    for (int s = 0; s < 30; ++s) {
        const int student = accounts.addAccount(kLicence, 0, QStringLiteral("Elev %1").arg(s + 1),
                                                teacher, QStringLiteral("4A"));
        for (int l = 0; l < 200; ++l) {
            // RETURNING hands back the new log's key in the same statement, and the five answers
            // below need it as their reslogid.
            Sql log(db.connection(),
                    QStringLiteral("INSERT INTO resloggar (datum, anvid, pgm, rubrik, gjorda, "
                                   "antratt) VALUES (:d, :a, 1, :r, 20, 15) RETURNING reslogid"));
            log.bind(QStringLiteral(":d"),
                     toDatabase(QDateTime(QDate(2026, 1 + l % 12, 1 + l % 28), QTime(9, s))))
                .bind(QStringLiteral(":a"), student)
                .bind(QStringLiteral(":r"), QStringLiteral("Veckans ord %1").arg(l));
            const int reslogid = log.scalar().toInt();
            // Each log gets five different pairs, from sommarlov0 against somarlov0 up to number
            // 4, and the same five recur in every log.
            for (int a = 0; a < 5; ++a) {
                Sql(db.connection(),
                    QStringLiteral("INSERT INTO vksvar (reslogid, rattsvar, elevsvar, vistid) "
                                   "VALUES (:r, :right, :wrong, 1500)"))
                    .bind(QStringLiteral(":r"), reslogid)
                    .bind(QStringLiteral(":right"), QStringLiteral("sommarlov%1").arg(a))
                    .bind(QStringLiteral(":wrong"), QStringLiteral("somarlov%1").arg(a))
                    .exec();
            }
        }
    }
    t.commit();
    // The password is computed from the login's guid, in the same way as run() does it for the
    // demo accounts.
    return derivedPasswordText(login.guid);
}

// The rows the open answers, read by the database alone: every column of every row.
double databaseAlone(Database &db, int anvid)
{
    // The columns the open answers, in the same order.
    QStringList columns;
    // Names are taken from the catalogue, so a field added there is read here too. They are put
    // into the SQL as text because column names cannot be bound as parameters.
    for (const dataset::FieldDef &f : catalogue::findProvider(u"MinResLogDSP")->fields)
        columns << f.name;
    std::vector<double> took;
    // Seven runs with the median taken, so that one slow run, such as a cold first one, does not
    // decide the figure.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        // Preparing the statement is inside the timed part. reslogid settles the order among logs
        // with the same datum.
        Sql q(db.connection(), QStringLiteral("SELECT %1 FROM resloggar WHERE anvid = :me "
                                              "ORDER BY datum, reslogid")
                                   .arg(columns.join(u',')));
        q.bind(QStringLiteral(":me"), anvid).exec();
        // Counting the non-null cells makes the loop fetch each value instead of just stepping
        // over the rows, and gives the result a use. Zero means that no rows came, or nothing but
        // nulls.
        qint64 cells = 0;
        while (q.next()) {
            for (int c = 0; c < columns.size(); ++c)
                cells += q.value(c).isNull() ? 0 : 1;
        }
        took.push_back(clock.nsecsElapsed() / 1e6);
        if (cells == 0)
            std::printf("no rows read\n");
    }
    return median(took);
}

// Shared by serverOpen and stopAfterDisconnect, so the open that gets dropped is the same request
// as the one that was timed.
const QJsonObject kAllLogs{{QStringLiteral("params"), QJsonObject{{QStringLiteral("PGMID"), 0}}}};

// For requests whose QNetworkReply the caller needs in hand, to time it, watch it or abort it.
QNetworkRequest requestOf(const QString &url, const QString &token)
{
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    return r;
}

// One manager serves all seven runs, so later runs can reuse its connection. The time runs until
// post() has returned the whole body.
double serverOpen(const Served &server, const QString &token)
{
    QNetworkAccessManager n;
    std::vector<double> took;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray answer =
            post(n, QUrl(server.root + kBase + QStringLiteral("dataset/MinResLogDSP/open")),
                 kAllLogs, token);
        took.push_back(clock.nsecsElapsed() / 1e6);
        // 20 000 rows take far more than 1 MiB of JSON, so a shorter body points to an error
        // answer or a list cut short. It is reported, but its time still counts in the median.
        if (answer.size() < (1 << 20))
            std::printf("the open answered only %lld bytes\n",
                        static_cast<long long>(answer.size()));
    }
    return median(took);
}

// Each small client's pause between its requests: 64 of them make some 600 requests a second,
// far more than a school's students.
constexpr int kThinkMs = 100;

// What one burst measured: times in milliseconds for the requests that succeeded, and memory in
// KiB. Failed requests are counted apart and leave no time behind, so percentiles must be read
// beside the failure counts.
struct Burst {
    std::vector<double> small;
    std::vector<double> opens;
    int smallFailed = 0, opensFailed = 0;
    // The largest single body, not the sum of them.
    qint64 openBytes = 0;
    QString firstFailure;
    qint64 before = 0, peak = 0, idle = 0;
};

// Runs all the clients on one thread through Qt's event loop. Each client sends its next request
// from the finished handler of its last, so it has at most one outstanding and a slow server
// lowers the request count. After the time is up, what is under way runs to its end, so a burst
// outlasts the seconds given.
Burst burst(const Served &server, const QStringList &teacherTokens,
            const QStringList &studentTokens, double seconds)
{
    Burst b;
    b.before = server.residentKiB();
    // One manager for each client, because QNetworkAccessManager opens just a few connections to a
    // host at once and would queue the rest on the client side, adding that wait to the times.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QElapsedTimer clock;
    clock.start();
    const qint64 end = qint64(seconds * 1000);
    // Counts requests under way and pauses between them; when it reaches zero the burst is over.
    int inFlight = 0;
    QEventLoop done;
    // Must be called after any follow-up has been counted, or the count could touch zero and end
    // the loop while a client still has work to do.
    const auto finishOne = [&] {
        if (--inFlight == 0)
            done.quit();
    };
    // Returns true for a failure and adds it to the given count. Success takes both no network
    // error and status 200; a request that got no answer, such as one timed out, has status 0.
    const auto failed = [&](QNetworkReply *reply, int &count) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200)
            return false;
        ++count;
        if (b.firstFailure.isEmpty())
            b.firstFailure = QStringLiteral("%1 %2").arg(status).arg(reply->errorString());
        return true;
    };
    QTimer memory;
    // Sampled every 50 ms while the loop runs, so a shorter spike can go unseen.
    QObject::connect(&memory, &QTimer::timeout,
                     [&] { b.peak = std::max(b.peak, server.residentKiB()); });
    memory.start(50);

    // A std::function, so that the lambda can call itself by name. The handlers hold it and the
    // other locals by reference, which works because done.exec() does not return until inFlight is
    // zero.
    std::function<void(QNetworkAccessManager *, QString)> open = [&](QNetworkAccessManager *n,
                                                                     QString token) {
        const qint64 started = clock.nsecsElapsed();
        QNetworkRequest r =
            requestOf(server.root + kBase + QStringLiteral("dataset/FelstavadeDSP/open"), token);
        r.setTransferTimeout(30000); // the program's time-out
        QNetworkReply *reply = n->post(r, QByteArrayLiteral("{\"params\":{}}"));
        ++inFlight;
        // The manager, token, reply and start time are captured by value, since this call has
        // returned long before the reply finishes.
        QObject::connect(reply, &QNetworkReply::finished, [&, n, token, reply, started] {
            if (!failed(reply, b.opensFailed)) {
                b.opens.push_back((clock.nsecsElapsed() - started) / 1e6);
                b.openBytes = std::max(b.openBytes, qint64(reply->readAll().size()));
            }
            // Deleted later, because this handler runs inside the reply's own signal.
            reply->deleteLater();
            // The next open is counted before finishOne() takes this one off: a lone client goes
            // from 1 to 2 and back to 1, never through 0.
            if (clock.elapsed() < end)
                open(n, token);
            finishOne();
        });
    };
    // Each small client in turn: a method call, a log, its five answers.
    const QByteArray echo =
        QJsonDocument(orvia::testing::echoCall()).toJson(QJsonDocument::Compact);
    const QByteArray log = resultLogInsert(QStringLiteral("Veckans ord"));
    // step is 0 for the method call and 1 for the log; a greater value is the key of the log just
    // saved, whose answers are sent next. With key 31007 a client goes 0, 1, 31007, 0.
    std::function<void(QNetworkAccessManager *, QString, int)> small =
        [&](QNetworkAccessManager *n, QString token, int step) {
            const qint64 started = clock.nsecsElapsed();
            QString path;
            QByteArray body;
            if (step == 0) {
                path = QStringLiteral("method/EchoString");
                body = echo;
            } else if (step == 1) {
                path = QStringLiteral("dataset/MinResLogDSP/apply");
                body = log;
            } else {
                path = QStringLiteral("dataset/VKSvarDSP/apply");
                body = fiveAnswersInsert(step);
            }
            QNetworkRequest r = requestOf(server.root + kBase + path, token);
            r.setTransferTimeout(30000);
            QNetworkReply *reply = n->post(r, body);
            ++inFlight;
            QObject::connect(reply, &QNetworkReply::finished, [&, n, token, step, reply, started] {
                // Stays 0 unless a log was saved, so after a failed log the client skips the
                // answers and starts again with the method call.
                int next = 0;
                if (!failed(reply, b.smallFailed)) {
                    b.small.push_back((clock.nsecsElapsed() - started) / 1e6);
                    if (step == 1)
                        next = savedKey(reply->readAll()); // for its answers
                }
                reply->deleteLater();
                if (clock.elapsed() < end) {
                    // A pause between requests, as a program's user makes them.
                    ++inFlight;
                    // The pause is counted in inFlight as well, so the loop cannot end, and the
                    // managers cannot be destroyed, while a timer is waiting.
                    QTimer::singleShot(kThinkMs, [&, n, token, step, next] {
                        // Lowered directly and not through finishOne(), since small() raises it
                        // again at once and a passing zero must not end the burst.
                        --inFlight;
                        small(n, token, next > 0 ? next : step == 0 ? 1 : 0);
                    });
                }
                finishOne();
            });
        };
    // May be empty, which gives the baseline without opens.
    for (const QString &token : teacherTokens) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        open(managers.back().get(), token);
    }
    // Tokens are dealt out in turn and shared if there are fewer than 64. There must be at least
    // one, because of the modulo.
    for (int i = 0; i < 64; ++i) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        small(managers.back().get(), studentTokens[i % studentTokens.size()], 0);
    }
    done.exec();
    memory.stop();
    // Drops the clients' connections before the wait, so that the idle figure is taken with no
    // client connected.
    managers.clear();
    QEventLoop settle;
    QTimer::singleShot(3000, &settle, &QEventLoop::quit);
    settle.exec();
    b.idle = server.residentKiB();
    return b;
}

// How long after its client dropped an open the only worker is free again.
double stopAfterDisconnect(const QString &folder, const QString &databaseSection,
                           const QString &user, const QString &password)
{
    // With a single worker, the small request has to wait until the dropped open lets go of it,
    // and that wait is what is measured.
    Served single(folder, QStringLiteral("single"), databaseSection, QString(), 1);
    QNetworkAccessManager n;
    const QString token = single.login(n, user, password);
    const QUrl small(single.root + kBase + QStringLiteral("dataset/MinaAnvUppgDSP/open"));
    const QJsonObject mine{
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("MITTID"), QJsonValue::Null}}}};
    std::vector<double> alone, behind;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        // The same small request with nothing ahead of it, measured in each round as the baseline.
        post(n, small, mine, token);
        alone.push_back(clock.nsecsElapsed() / 1e6);

        // A manager of its own, so that the abort does not touch the connection used by the small
        // requests.
        QNetworkAccessManager dropping;
        QNetworkReply *large = dropping.post(
            requestOf(single.root + kBase + QStringLiteral("dataset/MinResLogDSP/open"), token),
            QJsonDocument(kAllLogs).toJson(QJsonDocument::Compact));
        QEventLoop wait;
        // The event loop has to run for the request to be sent at all; 50 ms lets the open get
        // under way before it is dropped.
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
        large->abort();
        delete large;
        // Restarted after the abort, so the 50 ms are left out.
        clock.restart();
        QNetworkAccessManager other;
        post(other, small, mine, token);
        behind.push_back(clock.nsecsElapsed() / 1e6);
    }
    // Takes away the small request's own cost: medians of 14 ms behind a drop and 4 ms alone give
    // 10 ms. Noise can make the result slightly negative.
    return median(behind) - median(alone);
}

// Measures one backend from an empty database. settings opens the bench's own connection and
// databaseSection configures the servers, so both must name the same database. The steps build on
// each other: the first comparison needs the 20 000 logs alone, and the later seeding and bursts
// add more.
void run(const char *backend, const QString &databaseSection, const DatabaseSettings &settings,
         double seconds)
{
    QTemporaryDir dir;
    Database db(settings);
    Schema::migrate(db);
    createDemoSchool(db, dir.filePath(QStringLiteral("idf")));
    // Looks up a login name and gives its derived password and its anvid.
    const auto account = [&](const char *login) {
        Sql q(db.connection(),
              QStringLiteral("SELECT loginguid, anvid FROM inloggning WHERE inloggid = :i"));
        q.bind(QStringLiteral(":i"), QLatin1String(login)).exec();
        q.next();
        return std::pair{derivedPasswordText(q.value(0).toString()), q.value(1).toInt()};
    };
    const auto [studentPassword, student] = account("demo-elev");
    seedLogs(db, student, 20000);

    std::printf("\n%s\n", backend);
    {
        Served server(dir.path(), QStringLiteral("server"), databaseSection);
        QNetworkAccessManager n;
        const QString token = server.login(n, QStringLiteral("demo-elev"), studentPassword);
        const double alone = databaseAlone(db, student);
        const double open = serverOpen(server, token);
        std::printf("20 000-row open: database alone %.1f ms, through the server %.1f ms, "
                    "ratio %.2f\n",
                    alone, open, alone > 0 ? open / alone : 0.0);
    }
    seedLogs(db, student, 10000); // 30 000 for the drop below
    const QString teacherPassword = teacherWithAYearOfWrongAnswers(db);
    {
        Served server(dir.path(), QStringLiteral("burst"), databaseSection);
        QNetworkAccessManager n;
        // 32 teachers' sessions open a year of misspelt words for all time, over and over; 64
        // students' sessions make small requests.
        const QJsonObject allOfIt{
            {QStringLiteral("params"), QJsonArray{wire::toJson(wire::TypedValue::int32(0)),
                                                  wire::toJson(wire::TypedValue::int32(0)),
                                                  wire::toJson(wire::TypedValue::int32(0))}}};
        // The bursts use only the tokens, so all logins are done beforehand and stay out of the
        // times.
        QStringList teachers, students;
        for (int i = 0; i < 32; ++i) {
            teachers << server.login(n, QStringLiteral("ar-larare"), teacherPassword);
            // Called once with each teacher's token before the burst, whose opens send empty
            // params.
            post(n, QUrl(server.root + kBase + QStringLiteral("method/UrvalFelstavade")), allOfIt,
                 teachers.last());
        }
        // 64 sessions of one account, so all the logs saved in the bursts belong to the same
        // student.
        for (int i = 0; i < 64; ++i)
            students << server.login(n, QStringLiteral("demo-elev"), studentPassword);
        // The baseline, at half the length: the same small clients with no opens beside them.
        const Burst alone = burst(server, {}, students, seconds / 2);
        std::printf("64 small clients (a method call, a log, its five answers; %d ms apart):\n"
                    "  alone: %zu requests, p50 %.1f ms, p99 %.1f ms, max %.1f ms, failed %d\n",
                    kThinkMs, alone.small.size(), percentile(alone.small, 0.5),
                    percentile(alone.small, 0.99), percentile(alone.small, 1.0), alone.smallFailed);
        // Same server as the baseline, so its memory before is that of a server which has already
        // handled the small requests, not of a fresh one.
        const Burst b = burst(server, teachers, students, seconds);
        std::printf("  beside 32 teachers opening FelstavadeDSP for all time (%.1f MB) over and "
                    "over: %zu requests, p50 %.1f ms, p99 %.1f ms, max %.1f ms, failed %d\n"
                    "  the opens: %zu, p50 %.0f ms, max %.0f ms, failed %d%s%s\n"
                    "  memory: %.0f MB before, %.0f MB at the peak, %.0f MB idle 3 s after\n",
                    b.openBytes / 1e6, b.small.size(), percentile(b.small, 0.5),
                    percentile(b.small, 0.99), percentile(b.small, 1.0), b.smallFailed,
                    b.opens.size(), percentile(b.opens, 0.5), percentile(b.opens, 1.0),
                    b.opensFailed,
                    b.firstFailure.isEmpty() ? "" : ", first failure: ", qPrintable(b.firstFailure),
                    b.before / 1024.0, b.peak / 1024.0, b.idle / 1024.0);
    }
    // Runs last, when the student has at least 30 000 logs, so the open is still at work when it
    // is dropped.
    std::printf("a dropped open stops the worker within %.0f ms of the drop (median of 5)\n",
                stopAfterDisconnect(dir.path(), databaseSection, QStringLiteral("demo-elev"),
                                    studentPassword));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = secondsOption(20);
    const QStringList args = QCoreApplication::arguments();
    // Ends the program after the SQLite part, without trying PostgreSQL.
    const bool sqliteOnly = args.contains(QStringLiteral("--sqlite-only"));

    QTemporaryDir dir;
    DatabaseSettings sqlite;
    // The same path goes into the settings and the server's configuration text below, so that
    // seeding and serving meet in one file.
    sqlite.sqlitePath = dir.filePath(QStringLiteral("year.db"));
    run("SQLite", QStringLiteral("[database]\nDriver=sqlite\nPath=%1\n").arg(sqlite.sqlitePath),
        sqlite, seconds);

    if (sqliteOnly)
        return 0;
    const auto pg = freshPostgres(QStringLiteral("orvia_year_"));
    // Without a test PostgreSQL the SQLite figures still stand, so this is reported and the exit
    // code is 0.
    if (!pg) {
        std::printf("\nPostgreSQL: not measured (start it as scripts/bench.sh does)\n");
        return 0;
    }
    run("PostgreSQL", postgresSection(*pg), *pg, seconds);
    return 0;
}

// Requests per second and latency of orvia-server on loopback, for EchoString and for opening
// MinaAnvUppgCDS, with 1, 50 and 500 concurrent sessions, on SQLite and (when the test
// PostgreSQL of scripts/lib/postgres.sh is running) PostgreSQL. Beside it, the same query run
// directly through Qt SQL, so the server's overhead shows as a ratio.
//
//   server_load [--seconds N] [--audit-only]   (run from scripts/bench.sh, which starts
//                                               PostgreSQL)
#include "benchserver.h"
#include "common/checkvalue.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/ops/demodata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::bench;

namespace {

// Times are in milliseconds. The zeros are what a run without samples reports.
struct Result {
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int failures = 0;
    QString firstFailure;
};

// Takes the samples by value because sorting reorders them and the callers' vectors stay as they
// were. `seconds` is the time that really passed, not the time asked for: 600 samples in 3.2 s
// give 187.5 per second.
Result summarise(std::vector<double> latencies, double seconds)
{
    Result r;
    // Without samples size() - 1 would wrap around and the median would be read past the end.
    if (latencies.empty())
        return r;
    std::sort(latencies.begin(), latencies.end());
    r.perSecond = latencies.size() / seconds;
    // With an even count this is the upper of the two middle samples: of 200 sorted latencies,
    // index 100.
    r.p50 = latencies[latencies.size() / 2];
    // 200 samples give index 198 and a single sample gives 0. The cap at size() - 1 keeps the
    // index inside the vector however the product rounds.
    r.p99 = latencies[std::min(latencies.size() - 1, size_t(latencies.size() * 0.99))];
    return r;
}

// Every session keeps one request in flight for the whole measurement.
Result load(const QString &root, const QStringList &tokens, const QString &path,
            const QJsonObject &body, double seconds)
{
    // Held through pointers so that the raw pointers given to send() stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    std::vector<double> latencies;
    int failures = 0;
    QString firstFailure;
    QElapsedTimer clock;
    clock.start();
    const qint64 end = qint64(seconds * 1000);
    int inFlight = 0;
    QEventLoop done;
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // A std::function, since the body has to name itself to send the session's next request.
    // Manager and token travel along as arguments, which keeps a session on its own connections
    // and login.
    std::function<void(QNetworkAccessManager *, const QString &)> send =
        [&](QNetworkAccessManager *n, const QString &token) {
            QNetworkRequest r(QUrl(root + kBase + path));
            r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
            // Read just before the post, so the latency includes opening a connection when one is
            // needed. Nanoseconds over 1e6 give milliseconds: 2500000 ns is 2.5.
            const qint64 started = clock.nsecsElapsed();
            QNetworkReply *reply = n->post(r, payload);
            ++inFlight;
            // The locals are captured by reference, which holds because load() stays in
            // done.exec() until no request is in flight. What belongs to one request (manager,
            // token, reply, start time) is copied.
            QObject::connect(reply, &QNetworkReply::finished, [&, n, token, reply, started] {
                --inFlight;
                if (reply->error() == QNetworkReply::NoError)
                    latencies.push_back((clock.nsecsElapsed() - started) / 1e6);
                // Not deleted at once, since the reply is still emitting finished() while this
                // runs.
                reply->deleteLater();
                // A finished request, with or without an error, is followed by the session's next
                // one until the time is up. Then the sessions run dry and the last reply to arrive
                // ends the event loop. Successful replies in that tail still count as samples.
                if (clock.elapsed() < end)
                    send(n, token);
                else if (inFlight == 0)
                    done.quit();
            });
        };
    for (int i = 0; i < tokens.size(); ++i) {
        // A manager holds at most six connections to a host: one per session keeps them apart.
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        send(managers.back().get(), tokens[i]);
    }
    // Needs at least one token: only a finished request ends the loop.
    done.exec();
    // The clock is read after the last reply, so the tail beyond `seconds` is in the divisor just
    // as its replies are in the samples.
    Result r = summarise(latencies, clock.elapsed() / 1000.0);
    r.failures = failures;
    r.firstFailure = firstFailure;
    return r;
}

// The baseline: one query at a time on one connection, with no HTTP or JSON around it. The columns
// are those the catalogue lists for MinaAnvUppgCDS, in the same order, so a change there belongs
// here too.
Result direct(Database &db, int anvid, double seconds)
{
    std::vector<double> latencies;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        const qint64 started = clock.nsecsElapsed();
        // Built anew in each round inside the timed span, so setting up the statement is part of
        // the latency.
        Sql q(db.connection(),
              QStringLiteral("SELECT anvid, namn, fodelsear, epost, orgavd, overordnadanv, "
                             "senastinloggad, skapad, tabortovn FROM anvandare WHERE anvid = :me"));
        q.bind(QStringLiteral(":me"), anvid).exec();
        // The rows are stepped through unused so that fetching them is timed too.
        while (q.next()) {
        }
        latencies.push_back((clock.nsecsElapsed() - started) / 1e6);
    }
    return summarise(latencies, clock.elapsed() / 1000.0);
}

struct WrkResult {
    double perSecond = 0;
    double p50 = 0, p99 = 0;
    qint64 non2xx = 0;
    bool ran = false;
};

// Brings the units to milliseconds: 812.00us becomes 0.812, 1.20ms stays 1.2 and 1.02s becomes
// 1020. Text without a number and unit gives 0.
double milliseconds(const QString &text)
{
    // wrk prints "812.00us", "1.20ms" or "1.02s".
    static const QRegularExpression value(QStringLiteral("([0-9.]+)(us|ms|s)"));
    const auto m = value.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(1).toDouble();
    return m.captured(2) == u"us" ? v / 1000 : m.captured(2) == u"s" ? v * 1000 : v;
}

// One wrk run of POSTs with the given body and token against `url`.
WrkResult wrk(const QString &url, const QByteArray &body, const QString &token, int connections,
              double seconds, const QString &folder)
{
    // Each run overwrites the same script, so runs that share a folder must not overlap; the
    // callers here wait for one before starting the next.
    const QString script = QDir(folder).filePath(QStringLiteral("post.lua"));
    QFile lua(script);
    lua.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray escaped = body;
    // The body goes into a single-quoted Lua string. Backslashes are doubled first; the other way
    // round, the ones put before quotes would be doubled too and the quote would end the string.
    // Compact JSON has no raw line breaks, which such a string could not hold.
    escaped.replace('\\', "\\\\").replace('\'', "\\'");
    lua.write("wrk.method = 'POST'\nwrk.body = '" + escaped +
              "'\nwrk.headers['Content-Type'] = 'application/json'\n" +
              (token.isEmpty()
                   ? QByteArray()
                   : "wrk.headers['Authorization'] = 'Bearer " + token.toLatin1() + "'\n"));
    // Closed before wrk starts, so that the buffered script has been written out when wrk reads
    // it.
    lua.close();
    QProcess p;
    // wrk wants at least one connection per thread, so a single connection gets one thread and
    // more get two. The duration is in whole seconds: 2.7 is cut to 2, and anything below 1 is
    // raised to 1.
    p.start(QStringLiteral("wrk"),
            {QStringLiteral("-t%1").arg(connections > 1 ? 2 : 1),
             QStringLiteral("-c%1").arg(connections),
             QStringLiteral("-d%1s").arg(std::max(1, int(seconds))), QStringLiteral("--latency"),
             QStringLiteral("-s"), script, url});
    WrkResult r;
    // Allows 30 s beyond the measurement, 33000 ms for a 3 s run. If wrk does not start or finish
    // in time, the caller gets the zeros of WrkResult.
    if (!p.waitForFinished(int(seconds * 1000) + 30000))
        return r;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    r.ran = true;
    // Lines are recognised by how they begin once trimmed; the 50% and 99% lines are printed
    // because of --latency.
    for (const QString &line : out.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("Requests/sec:")))
            r.perSecond = t.section(u':', 1).trimmed().toDouble();
        else if (t.startsWith(QLatin1String("50%")))
            r.p50 = milliseconds(t.mid(3));
        else if (t.startsWith(QLatin1String("99%")))
            r.p99 = milliseconds(t.mid(3));
        else if (t.startsWith(QLatin1String("Non-2xx or 3xx responses:")))
            r.non2xx = t.section(u':', 1).trimmed().toLongLong();
        else if (t.startsWith(QLatin1String("Socket errors:"))) {
            // "Socket errors: connect 0, read 5, write 0, timeout 2"
            static const QRegularExpression number(QStringLiteral("\\d+"));
            for (auto m = number.globalMatch(t); m.hasNext();)
                r.non2xx += m.next().captured().toLongLong();
        }
    }
    return r;
}

// The server against the bare floor, both driven by the same wrk load in this run.
void againstTheFloor(const char *backend, const QString &root, const QString &token,
                     const QJsonObject &echo, const QJsonObject &open, double seconds,
                     const QString &folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("wrk")).isEmpty()) {
        std::printf("\n%s against the floor: not measured (wrk is not installed)\n", backend);
        return;
    }
    QProcess floor;
    const quint16 floorPort = freePort();
    floor.start(QStringLiteral(HTTP_FLOOR_BINARY), {QString::number(floorPort)});
    // The floor's first output is taken as the sign that it is up. After 5 s without output the
    // measurement goes on regardless.
    floor.waitForReadyRead(5000);
    const QString floorUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(floorPort);
    std::printf("\n%s against the bare HTTP floor (wrk, %.0f s a row)\n", backend, seconds);
    std::printf("%-22s %6s %12s %12s %7s %16s %8s\n", "request", "conns", "floor req/s",
                "orvia req/s", "ratio", "orvia p50/p99 ms", "non-2xx");
    for (int connections : {1, 32}) {
        // One floor run per connection count is the divisor for both requests below. With 40000
        // floor requests and 10000 orvia requests per second the ratio is 0.25.
        const WrkResult bare = wrk(floorUrl, "{}", QString(), connections, seconds, folder);
        for (const auto &[label, path, body] :
             {std::tuple{"EchoString", QStringLiteral("method/EchoString"), echo},
              std::tuple{"open MinaAnvUppgCDS", QStringLiteral("dataset/MinaAnvUppgDSP/open"),
                         open}}) {
            const WrkResult r =
                wrk(root + kBase + path, QJsonDocument(body).toJson(QJsonDocument::Compact), token,
                    connections, seconds, folder);
            std::printf("%-22s %6d %12.0f %12.0f %7.2f %8.2f/%-7.2f %8lld\n", label, connections,
                        bare.perSecond, r.perSecond,
                        bare.perSecond > 0 ? r.perSecond / bare.perSecond : 0.0, r.p50, r.p99,
                        static_cast<long long>(r.non2xx));
        }
    }
    floor.kill();
    floor.waitForFinished(3000);
}

// What writing down who read what costs: a teacher's open of the own students' details (one
// audit row per student) at 1 and 32 connections, on a server that writes the audit log and on
// one that does not, in turns on the same database.
void auditCost(const char *backend, const QString &databaseSection, Database &db, double seconds,
               const QString &folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("wrk")).isEmpty())
        return;
    // derivedPasswordText() makes the login's password from this value, so the demo school must
    // exist before auditCost() is called.
    const QString secret =
        Sql(db.connection(),
            QStringLiteral("SELECT loginguid FROM inloggning WHERE inloggid = 'demo-larare'"))
            .scalar()
            .toString();
    // Both servers are up at the same time on one database. The extra section turns read auditing
    // off in this one; the other gets none.
    Served off(folder, QStringLiteral("unaudited"), databaseSection,
               QStringLiteral("[audit]\nReads=false\n"));
    Served on(folder, QStringLiteral("audited"), databaseSection, QString());
    QNetworkAccessManager n;
    const auto tokenOf = [&](const Served &s) {
        return s.login(n, QStringLiteral("demo-larare"), derivedPasswordText(secret));
    };
    const QString offToken = tokenOf(off), onToken = tokenOf(on);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("params"),
                                   QJsonObject{{QStringLiteral("LARARID"), QJsonValue::Null}}}})
            .toJson(QJsonDocument::Compact);
    const QString path = kBase + QStringLiteral("dataset/RedMinaEleverDSP/open");
    std::printf("\n%s: the audit log's cost, a teacher opening RedMinaEleverCDS (wrk, %.0f s a "
                "row, two turns each)\n",
                backend, seconds);
    std::printf("%6s %14s %14s %7s %18s %8s\n", "conns", "unaudited/s", "audited/s", "ratio",
                "audited p50/p99 ms", "non-2xx");
    for (int connections : {1, 32}) {
        double offRate = 0, onRate = 0, p50 = 0, p99 = 0;
        qint64 failed = 0;
        // Taking turns spreads slow drift, such as warming caches or a growing table, over both
        // servers instead of favouring one.
        for (int turn = 0; turn < 2; ++turn) {
            const WrkResult o = wrk(off.root + path, body, offToken, connections, seconds, folder);
            offRate += o.perSecond;
            const WrkResult r = wrk(on.root + path, body, onToken, connections, seconds, folder);
            onRate += r.perSecond;
            // The percentiles printed are those of the last audited turn, not a mean of the two.
            p50 = r.p50;
            p99 = r.p99;
            failed += o.non2xx + r.non2xx;
        }
        // The rates are means of two turns, while the ratio can use the sums: 1000 + 1200
        // unaudited against 900 + 1080 audited prints 1100, 990 and 0.900.
        std::printf("%6d %14.0f %14.0f %7.3f %8.2f/%-8.2f %8lld\n", connections, offRate / 2,
                    onRate / 2, offRate > 0 ? onRate / offRate : 0.0, p50, p99,
                    static_cast<long long>(failed));
    }
    // Counts the whole table, including rows written before this function began. On an empty table
    // SUM is NULL, which toLongLong() turns into 0.
    Sql written(db.connection(), QStringLiteral("SELECT COUNT(*), SUM(antal) FROM granskning"));
    written.exec();
    written.next();
    std::printf("audit: %lld reads of a student written in %lld rows\n",
                static_cast<long long>(written.value(1).toLongLong()),
                static_cast<long long>(written.value(0).toLongLong()));
}

// `databaseSection` and `settings` must describe the same database: the server process is given
// the first, while setup and direct queries in this process use the second.
void run(const char *backend, const QString &databaseSection, const DatabaseSettings &settings,
         double seconds, bool auditOnly)
{
    QTemporaryDir dir;
    {
        // This handle lives only for the setup, so it is gone before a server starts on the
        // database. The schema has to be in place before the demo school is written.
        Database db(settings);
        Schema::migrate(db);
        createDemoSchool(db, dir.filePath(QStringLiteral("idf")));
    }
    if (auditOnly) {
        Database db(settings);
        auditCost(backend, databaseSection, db, seconds, dir.path());
        return;
    }
    // Held by pointer so that it can be ended before the audit comparison, while the rest of the
    // function's objects live on.
    auto server = std::make_unique<Served>(dir.path(), QStringLiteral("server"), databaseSection);
    const QString root = server->root;

    Database db(settings);
    QString secret;
    int anvid = 0;
    {
        // One account supplies both the password source for the logins and the id for the direct
        // query, so both sides read the same user.
        Sql q(
            db.connection(),
            QStringLiteral("SELECT loginguid, anvid FROM inloggning WHERE inloggid = 'demo-elev'"));
        q.exec();
        q.next();
        secret = q.value(0).toString();
        anvid = q.value(1).toInt();
    }
    const Result baseline = direct(db, anvid, seconds);
    std::printf("\n%s: the query directly through Qt SQL: %.0f/s, p50 %.3f ms, p99 %.3f ms\n",
                backend, baseline.perSecond, baseline.p50, baseline.p99);
    std::printf("%-26s %9s %10s %10s %10s %14s\n", "request", "sessions", "req/s", "p50 ms",
                "p99 ms", "p50 / direct");

    QNetworkAccessManager n;
    const QJsonObject echo = orvia::testing::echoCall();
    const QJsonObject open{
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("MITTID"), QJsonValue::Null}}}};
    // Each session logs in separately, before load() starts its clock, so up to 500 logins take
    // time here but stay out of the figures.
    for (int sessions : {1, 50, 500}) {
        QStringList tokens;
        for (int i = 0; i < sessions; ++i)
            tokens << QJsonDocument::fromJson(
                          post(n, QUrl(root + kBase + QStringLiteral("session")),
                               {{QStringLiteral("user"), QStringLiteral("demo-elev")},
                                {QStringLiteral("password"), derivedPasswordText(secret)}}))
                          .object()
                          .value(QStringLiteral("token"))
                          .toString();
        for (const auto &[label, path, body] :
             {std::tuple{"EchoString", QStringLiteral("method/EchoString"), echo},
              std::tuple{"open MinaAnvUppgCDS", QStringLiteral("dataset/MinaAnvUppgDSP/open"),
                         open}}) {
            const Result r = load(root, tokens, path, body, seconds);
            std::printf("%-26s %9d %10.0f %10.2f %10.2f %14.1f\n", label, sessions, r.perSecond,
                        r.p50, r.p99, baseline.p50 > 0 ? r.p50 / baseline.p50 : 0.0);
        }
    }
    // The wrk script sets one fixed header for all connections, so a single login is enough here.
    const QString token =
        QJsonDocument::fromJson(post(n, QUrl(root + kBase + QStringLiteral("session")),
                                     {{QStringLiteral("user"), QStringLiteral("demo-elev")},
                                      {QStringLiteral("password"), derivedPasswordText(secret)}}))
            .object()
            .value(QStringLiteral("token"))
            .toString();
    againstTheFloor(backend, root, token, echo, open, seconds, dir.path());
    // Ended first so that it does not compete with the two servers auditCost() starts.
    server.reset();
    auditCost(backend, databaseSection, db, seconds, dir.path());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = secondsOption(3);
    const QStringList args = QCoreApplication::arguments();
    const bool auditOnly = args.contains(QStringLiteral("--audit-only"));

    // Holds the SQLite file, so it has to outlive the SQLite run; run() makes a folder of its own
    // for the rest.
    QTemporaryDir dir;
    DatabaseSettings sqlite;
    sqlite.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
    run("SQLite", QStringLiteral("[database]\nDriver=sqlite\nPath=%1\n").arg(sqlite.sqlitePath),
        sqlite, seconds, auditOnly);

    const auto pg = freshPostgres(QStringLiteral("orvia_bench_"));
    // A missing PostgreSQL is a normal outcome: the SQLite figures are already printed and the
    // exit code stays 0.
    if (!pg) {
        std::printf("\nPostgreSQL: not measured (start it as scripts/bench.sh does)\n");
        return 0;
    }
    run("PostgreSQL", postgresSection(*pg), *pg, seconds, auditOnly);
    return 0;
}

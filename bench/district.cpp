// A district on three servers: three `orvia-server serve` processes on one PostgreSQL database
// behind HAProxy as docs/server.md gives it (TLS at the balancer). 1 000 students in 40
// classrooms each save a result (a log, then its five answers) every 20 s on average, and 40
// teachers open their pages and lists, for three minutes; one server is killed a minute in and
// started again half a minute later. Afterwards every result the server confirmed is looked for
// in the database, and every result stored more than once is counted.
//
//   district [--seconds N]   (needs the test PostgreSQL that scripts/bench.sh starts)
#include "benchserver.h"
#include "common/catalogue/catalogue.h"
#include "common/checkvalue.h"
#include "common/wire/datasetjson.h"
#include "common/wire/typedvalue.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/http/tlspolicy.h"
#include "server/ops/accounts.h"
#include "server/ops/demodata.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::bench;

namespace {

// Runs a timed load test in which one thread plays the clients through Qt's event loop, while the
// servers and the balancer run as processes of their own. main fills the database, starts the
// servers and then the balancer, logs the accounts in and calls District::run. From there each
// save and teacher visit goes on through callbacks and timers that set up the next one. The logins
// have to come before run, which uses the stored tokens. The lists and counters in District are
// changed from these callbacks without locks, and main reads them once run has drained the open
// requests.
constexpr int kLicence = 1001; // the demonstration school's organisation
constexpr int kClassrooms = 40;
constexpr int kPerClassroom = 25;
// With 40 classrooms of 25, a mean pause of 20 s gives at most about 50 results a second, or 100
// requests, since a result is two posts. The pause begins when the previous save has ended, so
// slow answers lower the rate.
constexpr double kMeanSaveSeconds = 20;

// Nearest-rank style: 200 values and p 0.99 give index 198 of the sorted copy. With p 1.0 the
// index would be the size itself, so it is capped at the last element, which makes 1.0 the
// maximum. An empty list gives 0 before any element is read.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(v.size() * p))];
}

struct Account {
    QString login, password;
};

// One finished save. The start is that of the first attempt, so the time taken includes failed
// attempts and the pauses before they were repeated.
struct Save {
    double startedMs = 0;
    double tookMs = 0;
};

struct Student {
    Account account;
    QString token;
    int classroom = 0;
    int next = 0;         // the number of the next result
    QList<int> confirmed; // reslogids the server confirmed
    QList<QString> tags;  // the confirmed results' headings
    int failedAttempts = 0;
    int givenUp = 0;
};

// Tries a bare TCP connection again and again, 50 ms apart, until one succeeds or the time is up.
// The timer is started inside the first round, so at least one attempt is made even when ms is 0.
bool waitForPort(quint16 port, int ms)
{
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < ms; QThread::msleep(50)) {
        if (!t.isValid())
            t.start();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
    }
    return false;
}

// The district's traffic against the balancer, asynchronous: one network manager per
// classroom, as a classroom's computers share their way out.
class District {
public:
    District(const QString &root, const QSslConfiguration &ssl) : m_root(root), m_ssl(ssl)
    {
        // The managers are held by pointer because a QNetworkAccessManager can be neither copied
        // nor moved, which a vector of plain objects would need in order to grow.
        for (int i = 0; i < kClassrooms; ++i)
            m_rooms.push_back(std::make_unique<QNetworkAccessManager>());
        m_clock.start();
    }

    std::vector<Student> students;
    std::vector<Account> teachers;
    std::vector<Save> saves;
    std::vector<double> teacherOpens;
    int teacherFailures = 0;
    // Below zero means that it has not happened yet; main's callback relies on this to kill and
    // restart the server once each.
    double killedAtMs = -1, restartedAtMs = -1;

    // Milliseconds since the constructor started the clock. Save times, the kill and restart marks
    // and the end of the run are all readings of it, so they can be compared directly.
    double nowMs() const { return m_clock.nsecsElapsed() / 1e6; }

    // Sends without waiting; done is called later from the event loop with the HTTP status and the
    // body. Status 0 stands for any reply that Qt reports as an error, which covers refused
    // connections and timeouts as well as HTTP error codes.
    void post(int room, const QString &path, const QByteArray &body, const QString &token,
              std::function<void(int status, const QByteArray &answer)> done)
    {
        QNetworkRequest r{QUrl(m_root + kBase + path)};
        r.setSslConfiguration(m_ssl);
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        // A request that stalls for 30 s is aborted and finishes with an error. Without this limit
        // a reply that never came would keep m_inFlight above zero and run would not return.
        r.setTransferTimeout(30000);
        QNetworkReply *reply = m_rooms[room]->post(r, body);
        ++m_inFlight;
        QObject::connect(reply, &QNetworkReply::finished, [this, reply, done] {
            // Lowered before done runs. If done posts again, the count rises within the same
            // callback, so the loop in run cannot see zero in between.
            --m_inFlight;
            const int status =
                reply->error() == QNetworkReply::NoError
                    ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                    : 0;
            done(status, reply->readAll());
            // The reply is the sender of the signal being handled, so it may not be deleted
            // directly here.
            reply->deleteLater();
        });
    }

    // Makes the asynchronous post blocking by turning the event loop until the callback has run.
    // The callback writes to local variables by reference, so the function must not return
    // earlier. A failed login gives an empty token.
    QString login(int room, const Account &a)
    {
        QString token;
        bool finished = false;
        post(room, QStringLiteral("session"),
             QJsonDocument(QJsonObject{{QStringLiteral("user"), a.login},
                                       {QStringLiteral("password"), a.password}})
                 .toJson(QJsonDocument::Compact),
             {}, [&](int, const QByteArray &answer) {
                 token = QJsonDocument::fromJson(answer)
                             .object()
                             .value(QStringLiteral("token"))
                             .toString();
                 finished = true;
             });
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return token;
    }

    // One result of the student: the log, then its answers; a failed attempt is made again a
    // second later with the same heading, as the student would save again.
    void save(int s, int attempt = 0, double startedMs = -1)
    {
        Student &st = students[size_t(s)];
        // Student 12's result number 3 gets the heading d12-3. The number moves on only when the
        // result is done or given up, so a repeated attempt carries the same heading and a second
        // stored copy can be recognised in the final count.
        const QString tag = QStringLiteral("d%1-%2").arg(s).arg(st.next);
        // Repeated attempts pass the first start time along; only a fresh save takes the time now.
        if (startedMs < 0)
            startedMs = nowMs();
        const auto failed = [this, s, attempt, startedMs] {
            Student &st = students[size_t(s)];
            ++st.failedAttempts;
            // Attempts count from 0, so the fifth failure gives the result up. The number is still
            // moved on, so the next result gets a heading of its own.
            if (attempt >= 4) {
                ++st.givenUp;
                ++st.next;
                scheduleSave(s);
                return;
            }
            // Covers the second in which nothing is in flight for this student; otherwise run
            // could end before the repeated attempt was sent.
            ++m_pending;
            QTimer::singleShot(1000, [this, s, attempt, startedMs] {
                --m_pending;
                save(s, attempt + 1, startedMs);
            });
        };
        post(st.classroom, QStringLiteral("dataset/MinResLogDSP/apply"), resultLogInsert(tag),
             st.token, [this, s, tag, startedMs, failed](int status, const QByteArray &answer) {
                 if (status != 200)
                     return failed();
                 // The result counts as confirmed as soon as the log's answer arrives, before its
                 // five answers are sent. They need the key from that answer to point at their
                 // log.
                 const int reslogid = savedKey(answer);
                 // Looked up again by index, because the reference in save belongs to a call that
                 // has already returned.
                 Student &st = students[size_t(s)];
                 st.confirmed.append(reslogid);
                 st.tags.append(tag);
                 post(st.classroom, QStringLiteral("dataset/VKSvarDSP/apply"),
                      fiveAnswersInsert(reslogid), st.token,
                      [this, s, startedMs](int, const QByteArray &) {
                          saves.push_back({startedMs, nowMs() - startedMs});
                          ++students[size_t(s)].next;
                          scheduleSave(s);
                      });
             });
    }

    void scheduleSave(int s)
    {
        if (nowMs() >= m_endMs)
            return;
        // Exponential pauses: a result every 20 s on average, at random moments.
        const double u = std::max(1e-9, QRandomGenerator::global()->generateDouble());
        const int ms = int(-std::log(u) * kMeanSaveSeconds * 1000);
        QTimer::singleShot(ms, [this, s] {
            // The end may have passed during the pause, so it is checked again. It limits new
            // results only: save itself does not look at the clock, so an attempt to be repeated
            // still goes ahead after the end.
            if (nowMs() < m_endMs)
                save(s);
        });
    }

    // A teacher every 10 s on average: the own students, their misspelt words, own exercises.
    void teach(int t, const QString &token)
    {
        if (nowMs() >= m_endMs)
            return;
        const double u = std::max(1e-9, QRandomGenerator::global()->generateDouble());
        QTimer::singleShot(int(-std::log(u) * 10000), [this, t, token] {
            if (nowMs() >= m_endMs)
                return;
            const double started = nowMs();
            // Shared by the three opens below, which are sent together, so each time is measured
            // from the same start and can include waiting for the other two.
            const auto opened = [this, started](int status, const QByteArray &) {
                if (status == 200)
                    teacherOpens.push_back(nowMs() - started);
                else
                    ++teacherFailures;
            };
            const int room = t % kClassrooms;
            post(room, QStringLiteral("dataset/RedMinaEleverDSP/open"),
                 QByteArrayLiteral("{\"params\":{\"LARARID\":null}}"), token, opened);
            post(room, QStringLiteral("dataset/FelstavadeDSP/open"), "{\"params\":{}}", token,
                 opened);
            post(room, QStringLiteral("dataset/RedOvnDSP/open"), "{\"params\":{}}", token, opened);
            // The next visit is planned without waiting for the answers, so unlike the students'
            // saves the teachers' pace does not drop when the servers are slow.
            teach(t, token);
        });
    }

    // Starts the traffic and turns the event loop until the time is up and no request or repeated
    // attempt is outstanding. Pauses set by scheduleSave or teach are not waited for; when they
    // fire after the end they do nothing.
    void run(double seconds, const std::function<void(double)> &everySecond)
    {
        m_endMs = nowMs() + seconds * 1000;
        for (int s = 0; s < int(students.size()); ++s)
            scheduleSave(s);
        // Needs a token for every teacher at the same index, so logTeachersIn must have been
        // called first.
        for (int t = 0; t < int(teachers.size()); ++t)
            teach(t, m_teacherTokens[size_t(t)]);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { everySecond(nowMs()); });
        tick.start(1000);
        while (nowMs() < m_endMs || m_inFlight > 0 || m_pending > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }

    // Posts the selection once with each teacher's token, before run opens FelstavadeDSP with that
    // token. One teacher is finished before the next begins.
    void logTeachersIn(const QJsonObject &selection)
    {
        for (int t = 0; t < int(teachers.size()); ++t) {
            m_teacherTokens.push_back(login(t % kClassrooms, teachers[size_t(t)]));
            bool done = false;
            post(t % kClassrooms, QStringLiteral("method/UrvalFelstavade"),
                 QJsonDocument(selection).toJson(QJsonDocument::Compact), m_teacherTokens.back(),
                 [&](int, const QByteArray &) { done = true; });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

private:
    QString m_root;
    QSslConfiguration m_ssl;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_rooms;
    std::vector<QString> m_teacherTokens;
    QElapsedTimer m_clock;
    // Zero until run sets it, so scheduleSave and teach do nothing before then.
    double m_endMs = 0;
    // Requests sent whose finished handler has not run yet.
    int m_inFlight = 0;
    int m_pending = 0; // saves to be made again
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = secondsOption(180);
    // With directories given, Qt looks in these alone and not in PATH.
    const QString haproxy = QStandardPaths::findExecutable(
        QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (qEnvironmentVariableIsEmpty("ORVIA_TEST_PG_HOST") || haproxy.isEmpty()) {
        std::printf("district: not measured (needs the test PostgreSQL of scripts/bench.sh and "
                    "haproxy)\n");
        // A missing tool counts as not measured rather than as a failure, so the exit code is 0.
        return 0;
    }
    // Declared before the servers and the balancer and therefore destroyed after them; their
    // settings, certificate and configuration lie in this folder.
    QTemporaryDir dir;
    const std::optional<DatabaseSettings> fresh = freshPostgres(QStringLiteral("orvia_district_"));
    // freshPostgres returns nothing only when ORVIA_TEST_PG_HOST is empty, which was ruled out
    // above.
    const DatabaseSettings &pg = *fresh;
    const QString databaseSection = postgresSection(pg);

    QElapsedTimer setUp;
    setUp.start();
    // 40 teachers, each with a classroom of 25 students, every account with a login of its own.
    std::vector<Student> students;
    std::vector<Account> teachers;
    {
        Database db(pg);
        Schema::migrate(db);
        createDemoSchool(db, dir.filePath(QStringLiteral("idf")));
        Sql(db.connection(), QStringLiteral("UPDATE licens SET maxlarare = NULL")).exec();
        Accounts accounts(db);
        // One transaction for the 1 040 accounts and their logins spares a commit for each. It is
        // committed, and the connection's scope closed, before the first server starts.
        Transaction t(db.connection());
        for (int c = 0; c < kClassrooms; ++c) {
            const int teacher =
                accounts.addAccount(kLicence, 1, QStringLiteral("Lärare %1").arg(c + 1));
            const LoginAccount tl =
                accounts.addLoginAccount(kLicence, teacher, std::nullopt, QStringLiteral("Lärare"));
            teachers.push_back({tl.loginId, derivedPasswordText(tl.guid)});
            for (int s = 0; s < kPerClassroom; ++s) {
                const int student = accounts.addAccount(
                    kLicence, 0, QStringLiteral("Elev %1-%2").arg(c + 1).arg(s + 1), teacher,
                    QStringLiteral("%1A").arg(c + 1));
                const LoginAccount sl =
                    accounts.addLoginAccount(kLicence, student, teacher, QStringLiteral("Elev"));
                Student st;
                st.account = {sl.loginId, derivedPasswordText(sl.guid)};
                st.classroom = c;
                students.push_back(std::move(st));
            }
        }
        t.commit();
    }

    std::printf("district: accounts made in %.1f s\n", setUp.elapsed() / 1000.0);
    // Three servers on plain HTTP behind the balancer, which alone speaks TLS to the programs.
    std::unique_ptr<Served> servers[3];
    quint16 ports[3];
    for (int i = 0; i < 3; ++i) {
        servers[i] =
            std::make_unique<Served>(dir.path(), QStringLiteral("s%1").arg(i), databaseSection);
        ports[i] = servers[i]->port;
    }
    const orvia::testing::TestCertificate certificate(dir.path());
    const QString &cert = certificate.cert, &key = certificate.key;
    const QString pem = dir.filePath(QStringLiteral("balancer.pem"));
    {
        // HAProxy's crt option takes certificate and key from one file, so the two are joined. The
        // braces close the file, and so write it out, before HAProxy reads it.
        QFile out(pem), c(cert), k(key);
        out.open(QIODevice::WriteOnly);
        c.open(QIODevice::ReadOnly);
        k.open(QIODevice::ReadOnly);
        out.write(c.readAll() + k.readAll());
    }
    const quint16 balancerPort = freePort();
    const QString balancerConfig = dir.filePath(QStringLiteral("haproxy.cfg"));
    {
        QFile f(balancerConfig);
        f.open(QIODevice::WriteOnly);
        // The two cipher lists fill %1 and %2 in one call; each later arg fills the lowest marker
        // left, so the calls must stay in the order of %3 to %7. HAProxy repeats only failed
        // connections, and redispatch lets it choose another server. A post that had already
        // reached a server is thus not sent twice by the balancer. Two failed checks a second
        // apart take a server out, and two good ones bring it back.
        f.write(QStringLiteral("global\n"
                               "    maxconn 4096\n"
                               "    ssl-default-bind-options ssl-min-ver TLSv1.2 no-tls-tickets\n"
                               "    ssl-default-bind-ciphers %1\n"
                               "    ssl-default-bind-ciphersuites %2\n"
                               "defaults\n"
                               "    mode http\n"
                               "    timeout connect 2s\n"
                               "    timeout client 60s\n"
                               "    timeout server 60s\n"
                               "    retries 3\n"
                               "    option redispatch\n"
                               "    retry-on conn-failure\n"
                               "frontend orvia\n"
                               "    bind 127.0.0.1:%3 ssl crt %4\n"
                               "    default_backend servers\n"
                               "backend servers\n"
                               "    balance roundrobin\n"
                               "    server s0 127.0.0.1:%5 check inter 1s fall 2 rise 2\n"
                               "    server s1 127.0.0.1:%6 check inter 1s fall 2 rise 2\n"
                               "    server s2 127.0.0.1:%7 check inter 1s fall 2 rise 2\n")
                    .arg(QLatin1String(kTls12Suites), QLatin1String(kTls13Suites))
                    .arg(balancerPort)
                    .arg(pem)
                    .arg(ports[0])
                    .arg(ports[1])
                    .arg(ports[2])
                    .toUtf8());
    }
    QProcess balancer;
    balancer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The option -db keeps HAProxy in the foreground, so this QProcess stays the one to stop at
    // the end.
    balancer.start(haproxy, {QStringLiteral("-db"), QStringLiteral("-f"), balancerConfig});
    if (!waitForPort(balancerPort, 10000)) {
        std::printf("district: haproxy did not start\n");
        return 1;
    }

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Makes the client accept the test certificate under Qt's normal peer verification. District
    // copies the configuration, so this has to come before it is constructed.
    ssl.addCaCertificates(cert);
    District district(QStringLiteral("https://127.0.0.1:%1").arg(balancerPort), ssl);
    district.teachers = teachers;
    district.students = std::move(students);
    QElapsedTimer loggingIn;
    loggingIn.start();
    // Logs in one student at a time. Round robin can send later requests to a server other than
    // the one that answered the login, so a token has to count on all three.
    for (Student &s : district.students)
        s.token = district.login(s.classroom, s.account);
    district.logTeachersIn(QJsonObject{
        {QStringLiteral("params"), QJsonArray{wire::toJson(wire::TypedValue::int32(0)),
                                              wire::toJson(wire::TypedValue::int32(0)),
                                              wire::toJson(wire::TypedValue::int32(0))}}});
    std::printf("district: %zu students and %zu teachers logged in through the balancer in %.1f "
                "s\n",
                district.students.size(), district.teachers.size(), loggingIn.elapsed() / 1000.0);

    // Server s0 killed a third of the way in, started again on its port half a minute later.
    std::vector<double> load;
    const double killAt = seconds * 1000 / 3, restartAt = killAt + 30000;
    district.run(seconds, [&](double now) {
        double avg[1];
        // The load is that of the whole machine, so it includes PostgreSQL, the balancer and this
        // client besides the servers.
        if (getloadavg(avg, 1) == 1)
            load.push_back(avg[0]);
        if (district.killedAtMs < 0 && now >= killAt) {
            // Ends the process at once, with requests still in hand, whereas the destructor of
            // Served asks it to stop. Waiting for the end ensures that the process is gone before
            // its port is used again.
            servers[0]->process.kill();
            servers[0]->process.waitForFinished(5000);
            district.killedAtMs = now;
        } else if (district.restartedAtMs < 0 && district.killedAtMs >= 0 && now >= restartAt) {
            // The port must be the old one because HAProxy's configuration names it; the 4 repeats
            // the default worker count only to reach that last parameter.
            servers[0] = std::make_unique<Served>(dir.path(), QStringLiteral("s0"), databaseSection,
                                                  QString(), 4, ports[0]);
            district.restartedAtMs = now;
        }
    });

    // Every confirmed result in the database; results stored more than once.
    Database db(pg);
    // Rows per heading, including results that were stored but never confirmed to the student.
    QHash<QString, int> stored;
    QSet<int> keys;
    Sql q(db.connection(),
          QStringLiteral("SELECT reslogid, rubrik FROM resloggar WHERE rubrik LIKE 'd%-%'"));
    q.exec();
    while (q.next()) {
        keys.insert(q.value(0).toInt());
        ++stored[q.value(1).toString()];
    }
    int confirmed = 0, lost = 0, duplicates = 0, failedAttempts = 0, givenUp = 0;
    for (const Student &s : district.students) {
        confirmed += s.confirmed.size();
        failedAttempts += s.failedAttempts;
        givenUp += s.givenUp;
        // Looked up by key, not by heading, so a repeated copy under the same heading cannot stand
        // in for a confirmed row that is missing.
        for (int k : s.confirmed)
            lost += keys.contains(k) ? 0 : 1;
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        duplicates += it.value() - 1;
    std::vector<double> outside, all;
    for (const Save &s : district.saves) {
        all.push_back(s.tookMs);
        // True when the save overlaps the second after the kill. With a kill at 60 000 ms, a save
        // from 59 900 lasting 200 ms is inside and one lasting 50 ms is outside; one begun at 61
        // 001 is outside too.
        const bool inFailover = s.startedMs + s.tookMs >= district.killedAtMs &&
                                s.startedMs <= district.killedAtMs + 1000;
        if (!inFailover)
            outside.push_back(s.tookMs);
    }
    double meanLoad = 0;
    // Dividing inside the loop means that an empty list leaves the mean at 0 without a division by
    // zero.
    for (double l : load)
        meanLoad += l / double(load.size());
    std::printf("district: %.0f s, 3 servers on PostgreSQL behind HAProxy, s0 killed at %.0f s "
                "and started again at %.0f s\n"
                "  saves (a log and five answers): %zu done, p50 %.1f ms, p99 %.1f ms outside the "
                "failover second (%.1f ms with it), max %.1f ms\n"
                "  attempts that failed and were made again: %d, saves given up: %d\n"
                "  confirmed results: %d, lost: %d, stored twice or more: %d\n"
                "  teacher opens: %zu, p50 %.1f ms, p99 %.1f ms, failed %d\n"
                "  machine load (1-minute average, sampled every second): mean %.2f, max %.2f on "
                "%d processors\n",
                seconds, district.killedAtMs / 1000, district.restartedAtMs / 1000,
                district.saves.size(), percentile(outside, 0.5), percentile(outside, 0.99),
                percentile(all, 0.99), percentile(all, 1.0), failedAttempts, givenUp, confirmed,
                lost, duplicates, district.teacherOpens.size(),
                percentile(district.teacherOpens, 0.5), percentile(district.teacherOpens, 0.99),
                district.teacherFailures, meanLoad,
                load.empty() ? 0.0 : *std::max_element(load.begin(), load.end()),
                QThread::idealThreadCount());
    balancer.terminate();
    balancer.waitForFinished(5000);
    // Only lost or repeated results make the run fail; failed attempts, saves given up and teacher
    // failures are reported but leave the exit code alone.
    return lost == 0 && duplicates == 0 ? 0 : 1;
}

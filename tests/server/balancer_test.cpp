// Several orvia-server processes on one PostgreSQL database behind a TLS load balancer
// (HAProxy), as a district runs them: students keep saving results through the balancer while
// one server is killed, and every client goes on through the other one.
#include "common/checkvalue.h"
#include "data/tclientmodule1.h"
#include "server/db/database.h"
#include "server/db/schema.h"
#include "server/http/tlspolicy.h"
#include "server/ops/accounts.h"
#include "server/ops/demodata.h"
#include "testdatabase.h"
#include "testserver.h"
#include "tlsprobe.h"
#include "training/resultsaving.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

constexpr int kLicence = 1001; // the demonstration school

// Port 0 lets the system pick an unused port. The probe closes on return, which frees the port for
// the process that is to listen on it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Only the pauses count towards ms: 10000 gives 200 attempts. A refused local connection fails at
// once, so that is about ten seconds, but attempts that each use their 200 ms would stretch it to
// about fifty.
bool waitForPort(quint16 port, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A process the test owns: stopped (or killed) with the test.
struct Child {
    QProcess process;
    // Asks politely first and kills after five seconds. The last wait lets a killed process be
    // reaped, and returns at once if it has already ended. An early return from a failed ASSERT
    // also comes through here.
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }
};

// Can be moved but not copied, because it owns its client module.
struct Student {
    QString tag;
    std::unique_ptr<TClientModule1> module;
    QList<int> acknowledged; // keys of results the server confirmed
    int attempts = 0;
    int failures = 0;
};

} // namespace

TEST(Balancer, StudentsGoOnThroughTheOtherServerWhenOneIsKilledAndNoSavedResultIsLost)
{
    if (!TestDatabase::available(Backend::Postgres))
        GTEST_SKIP() << "PostgreSQL is not running (scripts/test.sh starts it)";
    const QString haproxy = QStandardPaths::findExecutable(
        QStringLiteral("haproxy"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    ASSERT_FALSE(haproxy.isEmpty()) << "haproxy is missing (scripts/install-deps.sh installs it)";

    QTemporaryDir dir;
    TestDatabase database(Backend::Postgres);
    QList<QPair<QString, QString>> logins; // login id, secret
    {
        Database db(database.settings());
        // The schema must exist before the demo school is written, and the school before accounts
        // are added under kLicence. All of it is done before either server starts, so both find a
        // finished database.
        Schema::migrate(db);
        createDemoSchool(db, dir.filePath(QStringLiteral("idf")));
        Accounts accounts(db);
        for (int i = 0; i < 4; ++i) {
            const int student = accounts.addAccount(kLicence, 0, QStringLiteral("Elev %1").arg(i),
                                                    std::nullopt, QStringLiteral("3B"));
            const LoginAccount login = accounts.addLoginAccount(kLicence, student, std::nullopt,
                                                                QStringLiteral("Konto %1").arg(i));
            logins.append({login.loginId, login.guid});
        }
    }

    // Two servers on plain HTTP behind the balancer, which alone speaks TLS to the clients.
    Child servers[2];
    quint16 serverPorts[2];
    for (int i = 0; i < 2; ++i) {
        serverPorts[i] = freePort();
        const QString config = dir.filePath(QStringLiteral("server%1.ini").arg(i));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The database section is filled in last, so a percent sign in it is not read as a
        // placeholder. Both servers get the same section, which is how they come to share results
        // and sessions.
        f.write(QStringLiteral("[listen]\nAddress=127.0.0.1\nPort=%1\nPlainHttp=true\n%2")
                    .arg(serverPorts[i])
                    .arg(database.configSection())
                    .toUtf8());
        f.close();
        servers[i].process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servers[i].process.start(QStringLiteral(ORVIA_SERVER_BINARY),
                                 {QStringLiteral("serve"), QStringLiteral("--config"), config});
        // A server must accept connections before the next step, so that the balancer starts with
        // both of them up.
        ASSERT_TRUE(waitForPort(serverPorts[i], 10000)) << "server " << i << " did not start";
    }

    const orvia::testing::TestCertificate certificate(dir.path());
    const QString pem = dir.filePath(QStringLiteral("balancer.pem"));
    {
        QFile out(pem), cert(certificate.cert), key(certificate.key);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && cert.open(QIODevice::ReadOnly) &&
                    key.open(QIODevice::ReadOnly));
        // HAProxy's crt option reads the certificate and its private key from one PEM file. The
        // block closes the file before the balancer is started.
        out.write(cert.readAll() + key.readAll());
    }
    const quint16 balancerPort = freePort();
    const QString balancerConfig = dir.filePath(QStringLiteral("haproxy.cfg"));
    {
        QFile f(balancerConfig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Placeholders are filled by number, not by place in the text, so %5 and %6 get the last
        // two values although they stand first. One failed check (fall 1), made every 200 ms,
        // takes a server out. Only a failed connection is retried on the other server; a request
        // already sent when its server dies comes back to the client as an error, which the save
        // loop below has to handle.
        f.write(QStringLiteral("global\n"
                               "    maxconn 256\n"
                               // as docs/server.md gives them
                               "    ssl-default-bind-options ssl-min-ver TLSv1.2 no-tls-tickets\n"
                               "    ssl-default-bind-ciphers %5\n"
                               "    ssl-default-bind-ciphersuites %6\n"
                               "defaults\n"
                               "    mode http\n"
                               "    timeout connect 1s\n"
                               "    timeout client 30s\n"
                               "    timeout server 30s\n"
                               "    retries 3\n"
                               "    option redispatch\n"
                               "    retry-on conn-failure\n"
                               "frontend orvia\n"
                               "    bind 127.0.0.1:%1 ssl crt %2\n"
                               "    default_backend servers\n"
                               "backend servers\n"
                               "    balance roundrobin\n"
                               "    server a 127.0.0.1:%3 check inter 200ms fall 1 rise 2\n"
                               "    server b 127.0.0.1:%4 check inter 200ms fall 1 rise 2\n")
                    .arg(balancerPort)
                    .arg(pem)
                    .arg(serverPorts[0])
                    .arg(serverPorts[1])
                    .arg(QLatin1String(kTls12Suites), QLatin1String(kTls13Suites))
                    .toUtf8());
    }
    Child balancer;
    balancer.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The -db option keeps HAProxy in the foreground, so the process that Child stops is the
    // balancer itself and not a parent that has already exited.
    balancer.process.start(haproxy, {QStringLiteral("-db"), QStringLiteral("-f"), balancerConfig});
    ASSERT_TRUE(waitForPort(balancerPort, 10000)) << "haproxy did not start";
    // The clients meet the balancer's TLS and not the servers', so the suites it accepts are
    // probed on its port. This shows that the two lists written into its configuration took
    // effect.
    EXPECT_EQ(orvia::testing::acceptedTls12Suites(balancerPort),
              orvia::testing::kExpectedTls12Suites);
    EXPECT_EQ(orvia::testing::acceptedTls13Suites(balancerPort),
              orvia::testing::kExpectedTls13Suites);

    std::vector<Student> students;
    for (int i = 0; i < logins.size(); ++i) {
        TClientModule1::Dependencies d;
        d.settings.server.hostName = QStringLiteral("127.0.0.1");
        d.settings.server.port = QString::number(balancerPort);
        // The client checks the balancer against the very certificate it presents; the servers
        // behind it have none.
        d.settings.caFile = certificate.cert;
        Student s;
        s.tag = QStringLiteral("lb-%1").arg(i);
        s.module = std::make_unique<TClientModule1>(std::move(d));
        s.module->setAuthentication(logins[i].first, derivedPasswordText(logins[i].second));
        students.push_back(std::move(s));
    }

    // Each round every student saves one result, as "Spara och Stäng" does; a save that fails
    // is tried again, as the student would. Server a is killed while the saves go on: the
    // requests wait in an event loop, so the kill can land in the middle of one.
    const int rounds = 40;
    // Stays at -1 if the kill never happens, which the check for more than zero then reports.
    int savedWhenKilled = -1;
    int saved = 0;
    const int total = rounds * int(students.size());
    QTimer killer;
    // An interval of zero fires whenever the event loop runs, here inside the wait for a server's
    // answer. With 4 students and 40 rounds, total is 160 and the limit 53, so the kill comes
    // during round 13, counted from 0, or soon after.
    killer.setInterval(0);
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (saved < total / 3)
            return;
        // Stopped first, so the kill happens once and savedWhenKilled keeps its value.
        killer.stop();
        savedWhenKilled = saved;
        // kill() ends the process without an orderly shutdown, so nothing the server held only in
        // memory survives. Confirmed results must therefore already be in the database.
        servers[0].process.kill();
    });
    killer.start();
    for (int round = 0; round < rounds; ++round) {
        for (Student &s : students) {
            // Five attempts with 200 ms between them give the balancer time to notice the dead
            // server. If all five fail, the result is skipped and the student ends with fewer than
            // 40 confirmed keys, which is checked below.
            for (int attempt = 0; attempt < 5; ++attempt) {
                ++s.attempts;
                try {
                    const int key = resultsaving::sendLog(
                        *s.module->dataset(u"MinResLogCDS"), [&](dataset::Dataset &log) {
                            log.setValue(u"pgm", 1);
                            log.setValue(u"datum", QDateTime::currentDateTime());
                            log.setValue(u"point", round);
                            log.setValue(u"rubrik", s.tag + QStringLiteral("-%1").arg(round));
                        });
                    s.acknowledged.append(key);
                    ++saved;
                    break;
                } catch (const std::exception &) {
                    // The exception means that no confirmation arrived, not that nothing was
                    // stored. If the server died after writing the row, the next attempt stores
                    // the same heading again under a new key.
                    ++s.failures;
                    QThread::msleep(200);
                }
            }
        }
    }
    ASSERT_EQ(servers[0].process.state(), QProcess::NotRunning);
    // Killed mid-way, not before the first save or after the last.
    EXPECT_GT(savedWhenKilled, 0);
    EXPECT_LT(savedWhenKilled, total);

    // Every confirmed result is in the database, and every student logged in once.
    Database db(database.settings());
    int failures = 0, duplicates = 0;
    for (const Student &s : students) {
        failures += s.failures;
        // One confirmed key for each round, so no student gave up on a result.
        EXPECT_EQ(s.acknowledged.size(), rounds) << s.tag.toStdString();
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral("SELECT reslogid, rubrik FROM resloggar WHERE rubrik LIKE :t"));
        // The dash after the tag keeps the students apart: "lb-1-%" would not match a heading of
        // "lb-10".
        q.bindValue(QStringLiteral(":t"), s.tag + QStringLiteral("-%"));
        ASSERT_TRUE(q.exec());
        QSet<int> stored;
        QSet<QString> rubriker;
        int rows = 0;
        while (q.next()) {
            stored.insert(q.value(0).toInt());
            rubriker.insert(q.value(1).toString());
            ++rows;
        }
        for (int key : s.acknowledged)
            EXPECT_TRUE(stored.contains(key)) << s.tag.toStdString() << " lost result " << key;
        // Headings are unique to student and round, so 40 different ones mean that every round was
        // stored at least once.
        EXPECT_EQ(rubriker.size(), rounds) << s.tag.toStdString();
        // With 41 rows and 40 headings, this adds 1. Duplicates are only counted and printed,
        // since a retry after a lost answer can rightly cause one.
        duplicates += rows - int(rubriker.size());
    }
    QSqlQuery sessions(db.connection());
    ASSERT_TRUE(sessions.exec(QStringLiteral("SELECT COUNT(*) FROM sessioner")));
    ASSERT_TRUE(sessions.next());
    // Sessions live in the shared database, so the other server can go on with one begun at the
    // killed server. A new login would add a row and make the count exceed the 4 students.
    EXPECT_EQ(sessions.value(0).toInt(), int(students.size())) << "a student logged in again";
    std::printf("balancer: %d students x %d results, server a killed after %d, %d failed "
                "attempts retried, %d duplicates\n",
                int(students.size()), rounds, savedWhenKilled, failures, duplicates);
}

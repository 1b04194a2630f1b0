// Large answers: what the server keeps of their memory, what it does for clients that have gone,
// and that other requests do not wait behind them.
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "testserver.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace orvia;

namespace {

const QString kBase = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/");

QNetworkRequest request(const orvia::testing::TestServer &server, const QString &path,
                        const QString &token = {})
{
    QNetworkRequest r(
        QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server.port()) + kBase + path));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The test server's certificate is verified against its own CA file, added here to the
    // system's; without it the TLS handshake would fail.
    ssl.addCaCertificates(server.caFile());
    r.setSslConfiguration(ssl);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    return r;
}

// A student with 20 000 result logs, so that each open of them answers a few megabytes; the
// student's session token.
QString studentWithManyLogs(const orvia::testing::TestServer &server)
{
    const Credential student = Credential::fromRow(
        dataset::loadDataPacketFile(server.credentialFile(QStringLiteral("elev.idf")))
            .records.value(0)
            .values);
    {
        // The connection and its queries live in this block so that they are gone before
        // removeDatabase, which otherwise warns that the connection is still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(server.databasePath());
        EXPECT_TRUE(db.open());
        QSqlQuery who(db);
        EXPECT_TRUE(who.exec(QStringLiteral("SELECT anvid FROM inloggning WHERE inloggid = '%1'")
                                 .arg(student.loginid)) &&
                    who.next());
        const int anvid = who.value(0).toInt();
        // Ends the SELECT, so that no read statement is still open when the write transaction
        // begins.
        who.finish();
        // One transaction for all the rows; without it SQLite would commit every insert by itself,
        // which is far slower.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO resloggar (datum, anvid, pgm, rubrik, gjorda, antratt, medtid, "
            "totbestid, point, kommentar) VALUES (:d, :a, 1, :r, 20, 17, 450, 9000, 55, :k)"));
        for (int i = 0; i < 20000; ++i) {
            // Spreads the logs over the months: i = 0 gives 2026-01-10, i = 11 gives 2026-12-10
            // and i = 12 January again. The padding to two digits keeps the date text in ISO form.
            insert.bindValue(
                QStringLiteral(":d"),
                QStringLiteral("2026-%1-10 10:00:00.000").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
            insert.bindValue(QStringLiteral(":a"), anvid);
            insert.bindValue(QStringLiteral(":r"),
                             QStringLiteral("Övning %1 med ett långt namn").arg(i));
            insert.bindValue(QStringLiteral(":k"), QStringLiteral("Bra jobbat, fortsätt så här!"));
            EXPECT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        }
        EXPECT_TRUE(db.commit());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));

    QNetworkAccessManager login;
    QNetworkReply *in = login.post(
        request(server, QStringLiteral("session")),
        QJsonDocument(QJsonObject{{QStringLiteral("user"), student.loginid},
                                  {QStringLiteral("password"), derivedPasswordText(student.guid)}})
            .toJson());
    QEventLoop wait;
    QObject::connect(in, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    // A refused login has no token in its answer, so this becomes an empty string, which SetUp
    // stops on.
    const QString token =
        QJsonDocument::fromJson(in->readAll()).object().value(QStringLiteral("token")).toString();
    delete in;
    return token;
}

// Reads until the server closes the connection or stays silent for two seconds. If it can't
// connect the answer is empty, and counter then gives 0 for every name.
QByteArray metricsOf(quint16 port)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(2000))
        return {};
    s.write("GET /metrics HTTP/1.1\r\n\r\n");
    QByteArray metrics;
    while (s.waitForReadyRead(2000))
        metrics += s.readAll();
    return metrics;
}

// The sum of the counters whose lines start so.
int counter(const QByteArray &metrics, const char *start)
{
    // The start decides how much is summed. One that stops inside the labels, such as kind="open",
    // takes in the lines of every status: 20 with status 200 and 2 with status 500 give 22. One
    // that ends in a space after the name matches only a line without labels. The value is what
    // follows the last space of the line.
    int n = 0;
    for (const QByteArray &line : metrics.split('\n')) {
        if (line.startsWith(start))
            n += line.mid(line.lastIndexOf(' ') + 1).toInt();
    }
    return n;
}

// Port 0 lets the system choose a free port. The probe closes on return, which leaves the port for
// the server to bind.
quint16 freeMetricsPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The client goes `ms` after its request is all sent.
void leaveAfterSending(QNetworkReply *reply, int ms, std::function<void()> sent = {})
{
    // Progress can be signalled more than once with the same figures, and with a total of 0, so
    // the total is checked and `once` keeps the timer from being started twice. The reply is the
    // timer's context: if it is deleted first, the abort is dropped.
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [reply, ms, sent, once = false](qint64 done, qint64 total) mutable {
                         if (total > 0 && done == total && !once) {
                             once = true;
                             if (sent)
                                 sent();
                             QTimer::singleShot(ms, reply, &QNetworkReply::abort);
                         }
                     });
}

const QByteArray kAllLogs = QJsonDocument(QJsonObject{{QStringLiteral("params"),
                                                       QJsonObject{{QStringLiteral("PGMID"), 0}}}})
                                .toJson(QJsonDocument::Compact);

} // namespace

// A server that counts what it did with its requests on a metrics port of its own, and a
// student on it with 20 000 result logs.
class LargeAnswers : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so the tests can count on a running
    // server and a valid token.
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        token = studentWithManyLogs(server);
        ASSERT_FALSE(token.isEmpty());
    }

    static orvia::testing::TestServer::Options optionsWith(quint16 port)
    {
        orvia::testing::TestServer::Options options;
        options.extraConfig = QStringLiteral("[metrics]\nPort=%1\n").arg(port);
        return options;
    }

    // Must stay declared before the server: members are initialised in the order of their
    // declaration, and the server's options are built from this port.
    const quint16 metricsPort = freeMetricsPort();
    orvia::testing::TestServer server{optionsWith(metricsPort)};
    QString token;
};

TEST_F(LargeAnswers, TheirMemoryGoesBackOnceTheyAreDone)
{

    const qint64 pid = server.processId();
    // Measured after the seeding and the login, so what those took is part of the baseline and not
    // of the growth.
    const qint64 before = orvia::testing::residentKiB(pid);
    ASSERT_GT(before, 0);
    // Sixteen at once, on connections of their own.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    int pending = 0, large = 0;
    qint64 peak = before;
    const QByteArray &body = kAllLogs;
    for (int i = 0; i < 16; ++i) {
        // A single manager would hold back some of the requests, since Qt opens only a few
        // connections to one host at a time.
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkReply *reply = clients.back()->post(
            request(server, QStringLiteral("dataset/MinResLogDSP/open"), token), body);
        ++pending;
        // Captures the local counters by reference, which holds because the loop below does not
        // end before the last reply has finished. The comparison adds 1 for an answer of more than
        // 1 MiB and 0 for a smaller one.
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            large += reply->readAll().size() > (1 << 20);
            reply->deleteLater();
            --pending;
        });
    }
    // The wait runs the event loop that delivers the answers, and the memory is sampled about
    // every 20 ms; the peak is the highest sample, not an exact maximum.
    while (pending > 0) {
        QTest::qWait(20);
        peak = std::max(peak, orvia::testing::residentKiB(pid));
    }
    ASSERT_EQ(large, 16) << "the answers were not large";
    peak = std::max(peak, orvia::testing::residentKiB(pid));
    // Idle again, a few seconds on.
    QTest::qWait(3000);
    const qint64 after = orvia::testing::residentKiB(pid);
    std::printf("server resident: %lld kB before, %lld kB at the peak, %lld kB idle after\n",
                static_cast<long long>(before), static_cast<long long>(peak),
                static_cast<long long>(after));
    // The figures are in KiB, so the rise must be over 20 MiB; with a smaller one, ordinary
    // variation could decide the comparison below.
    ASSERT_GT(peak - before, 20 * 1024) << "the answers took too little to tell";
    // At least half of the rise must be given back: from 50 000 kB before and 150 000 kB at the
    // peak, the idle server must be below 100 000 kB.
    EXPECT_LT(after - before, (peak - before) / 2) << "the memory of the answers is still held";
}

TEST_F(LargeAnswers, AClientThatHasGoneHasItsWaitingRequestsLeftUndone)
{

    // Twenty-four opens sent, and every client gone as soon as its request is out: far more
    // than the four workers take up at once.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    int sent = 0;
    for (int i = 0; i < 24; ++i) {
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkReply *reply = clients.back()->post(
            request(server, QStringLiteral("dataset/MinResLogDSP/open"), token), kAllLogs);
        // Counts requests that are fully uploaded, at which point the abort is still 50 ms off.
        // The managers stay in `clients` to the end of the test, since destroying one would take
        // its reply with it.
        leaveAfterSending(reply, 50, [&sent] { ++sent; });
    }
    // All 24 must have been sent whole, or the total of 24 awaited below could not be reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 24; }, 20000));
    // The server is soon free for the next client, and says what it left undone.
    QByteArray metrics;
    // Scrapes anew on every call and leaves the text in `metrics`, where `answered` and the
    // failure message read it.
    const auto abandoned = [&] {
        metrics = metricsOf(metricsPort);
        return counter(metrics, "orvia_requests_abandoned_total ") +
               counter(metrics, "orvia_requests_cancelled_total ");
    };
    const auto answered = [&] {
        return counter(metrics, "orvia_requests_total{method=\"POST\",kind=\"open\"");
    };
    // Every request is accounted for once the workers are done: answered, or left undone.
    int left = 0;
    // How the 24 divide depends on timing: 5 answered and 19 left undone is as good as 10 and 14.
    // Only the sum is awaited here, and the check after it wants at least one left undone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (left = abandoned()) + answered() == 24; }, 60000))
        << metrics.toStdString();
    EXPECT_GT(left, 0) << "every open of a client that had gone was done";
}

TEST_F(LargeAnswers, AnOpenWhoseClientHasGoneStopsBetweenItsRows)
{

    // The client goes 10 ms after its request is out, long before 20 000 rows are read.
    QNetworkAccessManager client;
    QNetworkReply *reply =
        client.post(request(server, QStringLiteral("dataset/MinResLogDSP/open"), token), kAllLogs);
    // No callback is given, so the empty function is skipped and only the abort is set up.
    leaveAfterSending(reply, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 20000));
    delete reply;
    QByteArray metrics;
    // The client's abort ends the reply at once on this side, but the server finds out later, so
    // its counters are polled. Either counter will do, as the client may be gone before or after
    // the open has begun.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            metrics = metricsOf(metricsPort);
            return counter(metrics, "orvia_requests_cancelled_total ") +
                       counter(metrics, "orvia_requests_abandoned_total ") ==
                   1;
        },
        20000))
        << metrics.toStdString();
    // Reads the scrape that ended the wait, in which the request was already counted as left
    // undone. The start stops before the status, so an open answered with any status would show.
    EXPECT_EQ(counter(metrics, "orvia_requests_total{method=\"POST\",kind=\"open\""), 0)
        << "the open was done for a client that had gone";
}

TEST_F(LargeAnswers, AMethodCallDoesNotWaitBehindThem)
{

    // Sixteen large opens, four times the workers for opens, then a method call.
    std::vector<std::unique_ptr<QNetworkAccessManager>> clients;
    // -1 stands for no answer yet, as 0 is a real result: the call answered before any open was.
    int opened = 0, openedWhenAnswered = -1;
    for (int i = 0; i < 16; ++i) {
        clients.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkReply *reply = clients.back()->post(
            request(server, QStringLiteral("dataset/MinResLogDSP/open"), token), kAllLogs);
        QObject::connect(reply, &QNetworkReply::finished, reply, [&opened, reply] {
            ++opened;
            reply->deleteLater();
        });
    }
    // The wait also runs the event loop, which the posted requests need to get going.
    QTest::qWait(200); // the opens are in
    QNetworkAccessManager caller;
    const QByteArray echo =
        QJsonDocument(orvia::testing::echoCall()).toJson(QJsonDocument::Compact);
    QNetworkReply *call =
        caller.post(request(server, QStringLiteral("method/EchoString"), token), echo);
    // Notes how many opens had finished at the moment the call was answered. The handlers all run
    // in this thread, so the plain ints need no lock.
    QObject::connect(call, &QNetworkReply::finished, call, [&] {
        EXPECT_EQ(call->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        openedWhenAnswered = opened;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened == 16 && openedWhenAnswered >= 0; }, 60000));
    delete call;
    std::printf("the method call was answered when %d of 16 opens were\n", openedWhenAnswered);
    // In one queue with four workers, a call behind sixteen opens would start only when the
    // thirteenth was done. Fewer than 8 is well clear of that and still leaves room for a few
    // opens that finish early.
    EXPECT_LT(openedWhenAnswered, 8) << "the call waited behind the opens";
}

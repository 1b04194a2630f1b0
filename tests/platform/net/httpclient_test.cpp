// Size caps and the stall time-out of the program's HTTP client, against a loopback server
// that answers as slowly and as much as a test says.
#include "common/error.h"
#include "platform/net/httpclient.h"
#include "tricklingserver.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace orvia;
using orvia::testing::TricklingServer;

namespace {

// Answers every request with the given bytes as they are; closes the connection after them or
// keeps it open.
class RawServer {
public:
    RawServer(QByteArray answer, bool close)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [=, this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
                socket->readAll();
                socket->write(answer);
                if (close)
                    socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/f").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
};

} // namespace

TEST(HttpClient, AnAnswerCutShortIsAFailedDownload)
{
    // 200 and a length of 1000, then the connection closes after 500 bytes: a cut-off credential
    // file, for instance, which must not count as the whole file.
    RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(500, 'x'), true);
    net::HttpClient http(net::HttpClient::Options{5000, {}, {}});
    const std::function<void()> requests[] = {
        [&] { http.get(cut.url()); },
        [&] { http.getLimited(cut.url(), 1 << 20); },
        [&] {
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            http.downloadTo(cut.url(), sink, 1 << 20, {});
        },
    };
    for (const auto &request : requests) {
        try {
            request();
            ADD_FAILURE() << "a cut-off answer was taken as whole";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Error receiving data")))
                << error.message().toStdString();
        }
    }
    // The whole answer, closed right after its last byte, is fine.
    RawServer whole("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(1000, 'x'),
                    true);
    EXPECT_EQ(http.getLimited(whole.url(), 1 << 20).body.size(), 1000);
}

TEST(HttpClient, ALengthPastTheCapIsRefusedWhenTheHeaderArrives)
{
    // Ten gigabytes announced, then nothing: refused for its size at once, while the server
    // still waits (here for 5 s), not when the time-out (10 s) ends the wait. Announcing a
    // compressed body (whose length Qt would otherwise hide) changes nothing.
    for (const QByteArray &encoding : {QByteArray(), QByteArray("Content-Encoding: gzip\r\n")}) {
        RawServer huge("HTTP/1.1 200 OK\r\n" + encoding + "Content-Length: 10000000000\r\n\r\n",
                       false);
        bool serverStillWaits = true;
        QTimer::singleShot(5000, [&] { serverStillWaits = false; });
        net::HttpClient http(net::HttpClient::Options{10000, {}, {}});
        try {
            http.getLimited(huge.url(), 1 << 20);
            ADD_FAILURE() << "an answer announced past its cap was taken " << encoding.constData();
        } catch (const net::AnswerTooLarge &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("större än tillåtna")))
                << error.message().toStdString();
            EXPECT_TRUE(serverStillWaits) << "refused only after waiting " << encoding.constData();
        } catch (const Error &error) {
            ADD_FAILURE() << "refused for another reason: " << error.message().toStdString()
                          << encoding.constData();
        }
    }
}

TEST(HttpClient, ASlowButSteadyDownloadIsNoTimeOutAStalledOneIs)
{
    // 20 pieces 60 ms apart: 1.2 s in all against a 400 ms time-out.
    TricklingServer steady(2000, 100, 60);
    net::HttpClient http(net::HttpClient::Options{400, {}, {}});
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    const net::HttpResponse r = http.downloadTo(steady.url(), sink, 1 << 20, {});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(sink.data().size(), 2000);
    EXPECT_TRUE(r.body.isEmpty()); // streamed, not kept

    TricklingServer stalled(2000, 100, 900);
    QBuffer other;
    other.open(QIODevice::WriteOnly);
    EXPECT_THROW(http.downloadTo(stalled.url(), other, 1 << 20, {}), Error);
}

TEST(HttpClient, AnswersPastTheirCapAreRefusedWithoutBeingKept)
{
    for (bool announced : {true, false}) {
        TricklingServer big(300000, 30000, 1, announced);
        net::HttpClient http(net::HttpClient::Options{5000, {}, {}});
        try {
            http.getLimited(big.url(), 100000);
            ADD_FAILURE() << "an answer past its cap was taken, announced " << announced;
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("större än tillåtna")))
                << error.message().toStdString();
        }
    }
}

TEST(HttpClient, EveryRequestCountsAsInFlightWhileItWaits)
{
    // The blob store sends through send() itself: its requests must hold back the keep-alive
    // and the error reactions as the server's do.
    struct Probe final : net::HttpClient {
        using HttpClient::HttpClient;
        QList<bool> seen;

    protected:
        net::HttpResponse doSend(const QByteArray &, const QUrl &, const QByteArray &,
                                 const net::Headers &) override
        {
            seen << requestInFlight();
            return {200, {}, {}, {}};
        }
    };
    Probe http(net::HttpClient::Options{});
    int ranAfter = 0;
    http.send("PUT", QUrl(QStringLiteral("http://127.0.0.1:1/x")), "body", {});
    http.get(QUrl(QStringLiteral("http://127.0.0.1:1/y")));
    EXPECT_EQ(http.seen, (QList<bool>{true, true}));
    EXPECT_FALSE(http.requestInFlight());
    http.whenIdle([&] { ++ranAfter; });
    EXPECT_EQ(ranAfter, 1); // idle: at once
}

namespace {

// Records what a request showed of its wait, and gives it up when told to.
class RecordingIndicator : public net::WaitIndicator {
public:
    int begun = 0, ended = 0;
    QList<qint64> received;
    qint64 cancelPast = -1; // give up once this much has come
    std::function<void()> cancel;

    void begin(std::function<void()> c) override
    {
        ++begun;
        cancel = std::move(c);
    }
    void progress(qint64 bytes, qint64) override
    {
        received.append(bytes);
        if (cancelPast >= 0 && bytes > cancelPast)
            QTimer::singleShot(0, [this] { cancel(); });
    }
    void end() override { ++ended; }
};

} // namespace

TEST(HttpClient, ARequestThatTakesLongShowsWhatHasComeAndCanBeGivenUp)
{
    RecordingIndicator indicator;
    net::HttpClient http(net::HttpClient::Options{5000, {}, {}});
    http.setWaitIndicator(&indicator, 300);

    // A quick answer shows nothing.
    TricklingServer quick(1000, 1000, 10);
    EXPECT_EQ(http.get(quick.url()).body.size(), 1000);
    EXPECT_EQ(indicator.begun, 0);

    // 30 pieces 50 ms apart: the wait is shown after 300 ms, with the bytes as they come.
    TricklingServer slow(3000, 100, 50);
    EXPECT_EQ(http.get(slow.url()).body.size(), 3000);
    EXPECT_EQ(indicator.begun, 1);
    EXPECT_EQ(indicator.ended, 1);
    ASSERT_GT(indicator.received.size(), 5);
    EXPECT_LT(indicator.received.first(), 1500);
    EXPECT_EQ(indicator.received.last(), 3000);
    EXPECT_TRUE(std::is_sorted(indicator.received.begin(), indicator.received.end()));

    // Given up half-way, the request fails as cancelled, not as a lost connection.
    indicator.received.clear();
    indicator.cancelPast = 1500;
    TricklingServer given(3000, 100, 50);
    try {
        http.get(given.url());
        ADD_FAILURE() << "the request went on";
    } catch (const net::RequestCancelled &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QLatin1String("Avbrutet:")));
    }
    EXPECT_EQ(indicator.ended, 2);
    EXPECT_LT(indicator.received.last(), 2000);
}

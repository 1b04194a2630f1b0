// Size caps and the stall time-out of the program's HTTP client, against a loopback server
// that answers as slowly and as much as a test says.
#include "common/error.h"
#include "platform/net/httpclient.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// Answers every request with `total` bytes, sent in `chunk`-sized pieces every `everyMs`.
class TricklingServer {
public:
    TricklingServer(qint64 total, int chunk, int everyMs, bool announceLength = true)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [=, this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qint64>(0);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
                socket->readAll();
                if (timer->isActive() || *sent > 0)
                    return;
                QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
                if (announceLength)
                    head += "Content-Length: " + QByteArray::number(total) + "\r\n";
                socket->write(head + "\r\n");
                timer->start(everyMs);
            });
            QObject::connect(timer, &QTimer::timeout, socket, [=] {
                const qint64 n = std::min<qint64>(chunk, total - *sent);
                socket->write(QByteArray(n, 'x'));
                *sent += n;
                if (*sent >= total) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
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

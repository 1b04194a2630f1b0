// The server's metrics and health, on their own loopback address, scraped by Prometheus.
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "data/tclientmodule1.h"
#include "testserver.h"
#include "training/resultsaving.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// The system picks the port, and the probe's end on return frees it for the process that is to
// listen there.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A plain GET on loopback: the status line and the body.
QPair<QByteArray, QByteArray> get(quint16 port, const QByteArray &path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(5000))
        return {};
    // No length is read from the headers: the answer ends when the server closes the connection or
    // sends nothing for five seconds. The check of bytesAvailable picks up data that arrived
    // together with the close.
    s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray all;
    while (s.waitForReadyRead(5000) || s.bytesAvailable())
        all += s.readAll();
    // The blank line parts headers from body, and its four bytes are skipped: the health answer
    // becomes "HTTP/1.1 200 OK" and "ok\n". Without a blank line the body is empty.
    const qsizetype split = all.indexOf("\r\n\r\n");
    return {all.left(all.indexOf("\r\n")), split < 0 ? QByteArray() : all.mid(split + 4)};
}

QJsonObject getJson(QNetworkAccessManager &network, const QUrl &url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A failed request has no JSON to parse and gives an empty object, so a caller can look into
    // it as usual, find nothing and try again.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    delete reply;
    return answer;
}

} // namespace

TEST(Metrics, ServedOnlyOnTheirAddressAndScrapedByPrometheus)
{
    const QString prometheus = QStandardPaths::findExecutable(QStringLiteral("prometheus"));
    ASSERT_FALSE(prometheus.isEmpty()) << "prometheus is missing (scripts/install-deps.sh)";
    const quint16 metricsPort = freePort();
    orvia::testing::TestServer::Options options;
    options.extraConfig = QStringLiteral("[metrics]\nPort=%1\n").arg(metricsPort);
    orvia::testing::TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // A student saves three results through the protocol.
    const dataset::Table file =
        dataset::loadDataPacketFile(server.credentialFile(QStringLiteral("elev.idf")));
    const Credential credential = Credential::fromRow(file.records.value(0).values);
    TClientModule1::Dependencies d;
    d.settings.server.hostName = QStringLiteral("127.0.0.1");
    d.settings.server.port = QString::number(server.port());
    d.settings.caFile = server.caFile();
    TClientModule1 student(std::move(d));
    student.setAuthentication(credential.loginid, derivedPasswordText(credential.guid));
    // Three separate sends, so that three apply requests reach the server; the counts of 3 below,
    // Prometheus's too, rest on this.
    for (int i = 0; i < 3; ++i)
        resultsaving::sendLog(*student.dataset(u"MinResLogCDS"), [&](dataset::Dataset &log) {
            log.setValue(u"pgm", 1);
            log.setValue(u"datum", QDateTime::currentDateTime());
            log.setValue(u"rubrik", QStringLiteral("mätt %1").arg(i));
        });

    const auto [status, metrics] = get(metricsPort, "/metrics");
    ASSERT_EQ(status, "HTTP/1.1 200 OK");
    // One login for three saves: the module keeps its session between them, which is also why a
    // single session is open below.
    EXPECT_TRUE(
        metrics.contains("orvia_requests_total{method=\"POST\",kind=\"login\",status=\"200\"} 1"))
        << metrics.toStdString();
    EXPECT_TRUE(
        metrics.contains("orvia_requests_total{method=\"POST\",kind=\"apply\",status=\"200\"} 3"));
    EXPECT_TRUE(metrics.contains("orvia_request_duration_seconds_count{kind=\"apply\"} 3"));
    EXPECT_TRUE(metrics.contains("orvia_sessions_open 1")) << metrics.toStdString();
    EXPECT_EQ(get(metricsPort, "/health"),
              (QPair<QByteArray, QByteArray>{"HTTP/1.1 200 OK", "ok\n"}));
    EXPECT_EQ(get(metricsPort, "/sessions").first, "HTTP/1.1 404 Not Found");

    // Not on the protocol's address.
    QNetworkAccessManager network;
    QNetworkRequest onProtocol(
        QUrl(QStringLiteral("https://127.0.0.1:%1/metrics").arg(server.port())));
    // With the server's CA trusted the request gets as far as an HTTP answer; a failed handshake
    // would give status 0 instead of the 404.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(server.caFile());
    onProtocol.setSslConfiguration(ssl);
    QNetworkReply *reply = network.get(onProtocol);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    EXPECT_FALSE(reply->readAll().contains("orvia_requests_total"));
    delete reply;

    // Debian's Prometheus scrapes it and answers a query about it.
    QTemporaryDir dir;
    // The test server is already listening on its metrics port, so the system can't hand out the
    // same one here.
    const quint16 promPort = freePort();
    QFile config(dir.filePath(QStringLiteral("prometheus.yml")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The interval is set to a second because Prometheus scrapes once a minute by default, which
    // is as long as the whole wait for the value below.
    config.write(QStringLiteral("global:\n  scrape_interval: 1s\nscrape_configs:\n"
                                "  - job_name: orvia\n    static_configs:\n"
                                "      - targets: ['127.0.0.1:%1']\n")
                     .arg(metricsPort)
                     .toUtf8());
    // Closing writes out the buffered text, which must be on disk before Prometheus starts and
    // reads it.
    config.close();
    QProcess scraper;
    // Prometheus logs to standard error; merged, its log is in the readAll of the final message.
    scraper.setProcessChannelMode(QProcess::MergedChannels);
    scraper.start(prometheus,
                  {QStringLiteral("--config.file=") + config.fileName(),
                   QStringLiteral("--storage.tsdb.path=") + dir.filePath(QStringLiteral("data")),
                   QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(promPort)});
    ASSERT_TRUE(scraper.waitForStarted(10000));
    QUrl query(QStringLiteral("http://127.0.0.1:%1/api/v1/query").arg(promPort));
    query.setQuery(
        QUrlQuery{{QStringLiteral("query"),
                   QStringLiteral("orvia_requests_total{kind=\"apply\",status=\"200\"}")}});
    QString value;
    // Until Prometheus listens and has made its first scrape, the result is empty, and the query
    // is repeated after 250 ms. A sample comes as a pair of time and text, so element 1 is the
    // value, "3". The first sample found ends the loop, whatever its value; at the deadline the
    // value stays empty and the last check fails.
    for (QDeadlineTimer deadline(60000); value.isEmpty() && !deadline.hasExpired();) {
        const QJsonArray result =
            getJson(network, query)[QStringLiteral("data")][QStringLiteral("result")].toArray();
        if (!result.isEmpty())
            value = result[0][QStringLiteral("value")][1].toString();
        else
            QThread::msleep(250);
    }
    // Prometheus is stopped before its output is read and before the temporary directory with its
    // data is removed.
    scraper.terminate();
    scraper.waitForFinished(10000);
    EXPECT_EQ(value, QStringLiteral("3")) << scraper.readAll().toStdString();
}

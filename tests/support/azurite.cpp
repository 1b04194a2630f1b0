/*
 * Runs a blob store as a child process on a free loopback port and fills it through signed HTTP
 * requests. The constructor picks the port, starts the program and waits until a TCP connection
 * succeeds; the destructor ends the process. Publishing and leasing both build a URL from the
 * endpoint and hand it to one helper, which signs the PUT, sends it and returns the HTTP status.
 * They need a store that has started, so callers look at started() first and at error() when it is
 * false.
 */
#include "azurite.h"

#include "common/blob/blobsigning.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace orvia::testing {

Azurite::Azurite()
{
    // ORVIA_AZURITE is a path fixed at compile time. Without the program the constructor returns
    // early, leaving the port at 0 and started() false.
    const QString program = QStringLiteral(ORVIA_AZURITE);
    if (!QFileInfo::exists(program)) {
        m_error = QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(program);
        return;
    }
    {
        // Listening on port 0 lets the system choose a free port. The probe closes at the end of
        // this block, which frees the number before the store is told to bind it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    // Error output joins standard output, so the single readAll() below can put both into the
    // error message.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Never the current folder: a test may have removed it.
    m_process.setWorkingDirectory(m_dir.path());
    // A test that aborts never runs this object's destructor: the store goes with the test.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(program, {QStringLiteral("--blobHost"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--blobPort"), QString::number(m_port),
                              QStringLiteral("--location"), m_dir.path(),
                              QStringLiteral("--skipApiVersionCheck"),
                              QStringLiteral("--disableTelemetry"), QStringLiteral("--silent")});
    QElapsedTimer timer;
    timer.start();
    // Waits up to 20 seconds, but stops early when the process has ended, since nothing would then
    // open the port.
    while (timer.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200)) {
            m_started = true;
            return;
        }
        QThread::msleep(100);
    }
    m_error =
        QStringLiteral("Azurite did not start: ") + QString::fromLocal8Bit(m_process.readAll());
}

Azurite::~Azurite()
{
    // A polite stop first, then a kill after five seconds. The last wait collects the killed
    // process and returns at once if it had already ended.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

namespace {

// Sends one PUT signed with the account's shared key and blocks until it has finished. The headers
// are taken by value because the date and version are added to them here.
int signedPut(const QString &account, const QByteArray &key, const QUrl &url,
              const QByteArray &body, QList<QPair<QByteArray, QByteArray>> headers)
{
    headers.append(
        {QByteArrayLiteral("x-ms-date"), blob::httpDate(QDateTime::currentDateTimeUtc())});
    headers.append({QByteArrayLiteral("x-ms-version"), blob::kApiVersion});
    QNetworkRequest request(url);
    // The same list is sent and signed; a header in only one of the two would make the signature
    // disagree with the request.
    for (const auto &[n, v] : headers)
        request.setRawHeader(n, v);
    request.setRawHeader("Authorization", blob::sharedKeyAuthorization(
                                              account, key, {"PUT", url, headers, body.size()}));
    QNetworkAccessManager network;
    QNetworkReply *reply = network.put(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The local event loop makes the asynchronous reply synchronous. The finished signal is
    // delivered from this loop, so it cannot be missed between the connect and exec().
    loop.exec();
    // With no HTTP answer, as on a refused connection, the attribute is empty and the status
    // becomes 0, which callers treat as a failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

} // namespace

bool Azurite::publish(const QString &container, const QString &name, const QByteArray &bytes,
                      const QByteArray &contentType)
{
    QUrl containerUrl(endpoint() + QLatin1Char('/') + container);
    containerUrl.setQuery(QStringLiteral("restype=container"));
    const int created =
        signedPut(account(), key(), containerUrl, {},
                  {{QByteArrayLiteral("x-ms-blob-public-access"), QByteArrayLiteral("blob")}});
    // 201 means the container was created and 409 that it already exists, so publishing a second
    // blob into the same container works.
    if (created != 201 && created != 409)
        return false;
    const QUrl blobUrl(endpoint() + QLatin1Char('/') + container + QLatin1Char('/') + name);
    return signedPut(account(), key(), blobUrl, bytes,
                     {{QByteArrayLiteral("x-ms-blob-type"), QByteArrayLiteral("BlockBlob")},
                      {QByteArrayLiteral("Content-Type"), contentType}}) == 201;
}

bool Azurite::lease(const QString &container, const QString &name)
{
    QUrl blobUrl(endpoint() + QLatin1Char('/') + container + QLatin1Char('/') + name);
    blobUrl.setQuery(QStringLiteral("comp=lease"));
    return signedPut(account(), key(), blobUrl, {},
                     {{QByteArrayLiteral("x-ms-lease-action"), QByteArrayLiteral("acquire")},
                      {QByteArrayLiteral("x-ms-lease-duration"), QByteArrayLiteral("-1")}}) == 201;
}

QString Azurite::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(account());
}

} // namespace orvia::testing

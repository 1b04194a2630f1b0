#pragma once
// What the server benches share: a free port, a blocking POST, a server process of their own.

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>

namespace orvia::bench {

inline const QString kBase = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/");

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline QByteArray post(QNetworkAccessManager &n, const QUrl &url, const QJsonObject &body,
                       const QString &token = {})
{
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply *reply = n.post(r, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    delete reply;
    return answer;
}

// A plain-HTTP server of its own on loopback, with the settings' extra lines; stopped with the
// object.
struct Served {
    QProcess process;
    QString root;
    Served(const QString &folder, const QString &name, const QString &databaseSection,
           const QString &extra = {}, int workerThreads = 4)
    {
        const quint16 port = freePort();
        const QString config = QDir(folder).filePath(name + QStringLiteral(".ini"));
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write(
            QStringLiteral(
                "[listen]\nAddress=127.0.0.1\nPort=%1\nPlainHttp=true\nWorkerThreads=%2\n%3\n%4")
                .arg(port)
                .arg(workerThreads)
                .arg(databaseSection, extra)
                .toUtf8());
        f.close();
        process.setWorkingDirectory(folder);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ORVIA_SERVER_BINARY),
                      {QStringLiteral("serve"), QStringLiteral("--config"), config});
        QByteArray out;
        while (process.waitForReadyRead(10000) && !(out += process.readAll()).contains("listening"))
            ;
        root = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }
    ~Served()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    // The session token of a login with the derived password of `secret`.
    QString login(QNetworkAccessManager &n, const QString &user, const QString &password) const
    {
        return QJsonDocument::fromJson(
                   post(n, QUrl(root + kBase + QStringLiteral("session")),
                        {{QStringLiteral("user"), user}, {QStringLiteral("password"), password}}))
            .object()
            .value(QStringLiteral("token"))
            .toString();
    }
    // Resident memory in KiB.
    qint64 residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
};

} // namespace orvia::bench

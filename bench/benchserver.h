#pragma once
// What the server benches share: a free port, a blocking POST, a server process of their own.

#include "common/catalogue/catalogue.h"
#include "common/wire/datasetjson.h"
#include "server/db/database.h"
#include "testserver.h"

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
#include <QUuid>

#include <optional>

namespace orvia::bench {

inline const QString kBase = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/");

// The number after `--seconds` on the command line, or `fallback`.
inline double secondsOption(double fallback)
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--seconds"));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toDouble() : fallback;
}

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
    quint16 port;
    Served(const QString &folder, const QString &name, const QString &databaseSection,
           const QString &extra = {}, int workerThreads = 4, quint16 onPort = 0)
        : port(onPort ? onPort : freePort())
    {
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
    qint64 residentKiB() const { return testing::residentKiB(process.processId()); }
};

// A fresh database on the test PostgreSQL that scripts/bench.sh starts; none when it is not
// running.
inline std::optional<server::DatabaseSettings> freshPostgres(const QString &prefix)
{
    if (qEnvironmentVariableIsEmpty("ORVIA_TEST_PG_HOST"))
        return std::nullopt;
    server::DatabaseSettings pg;
    pg.driver = server::DatabaseSettings::Driver::Postgres;
    pg.host = qEnvironmentVariable("ORVIA_TEST_PG_HOST");
    pg.port = qEnvironmentVariableIntValue("ORVIA_TEST_PG_PORT");
    pg.user = qEnvironmentVariable("ORVIA_TEST_PG_USER");
    pg.password = qEnvironmentVariable("ORVIA_TEST_PG_PASSWORD");
    pg.name = QStringLiteral("postgres");
    const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128);
    {
        server::Database admin(pg);
        server::execDirect(admin.connection(), QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    pg.name = name;
    return pg;
}

// The [database] section of a server's settings file for a PostgreSQL database.
inline QString postgresSection(const server::DatabaseSettings &pg)
{
    return QStringLiteral(
               "[database]\nDriver=postgres\nHost=%1\nPort=%2\nName=%3\nUser=%4\nPassword=%5\n")
        .arg(pg.host)
        .arg(pg.port)
        .arg(pg.name, pg.user, pg.password);
}

// A student's result as the program saves it: the log (with a heading to find it by), then
// five answers of it.
inline QByteArray resultLogInsert(const QString &heading)
{
    const auto *def = catalogue::findProvider(u"MinResLogDSP");
    dataset::RowValues row(def->fields.size());
    const auto set = [&](const char *name, QVariant v) {
        for (int i = 0; i < def->fields.size(); ++i) {
            if (def->fields[i].name == QLatin1String(name))
                row[i] = std::move(v);
        }
    };
    set("reslogid", -1);
    set("datum", QDateTime::currentDateTime());
    set("pgm", 1);
    set("gjorda", 5);
    set("antratt", 4);
    set("rubrik", heading);
    return QJsonDocument(wire::deltaToJson({def->fields, {{dataset::RowState::Inserted, row, {}}}}))
        .toJson(QJsonDocument::Compact);
}

inline QByteArray fiveAnswersInsert(int reslogid)
{
    const auto *def = catalogue::findProvider(u"VKSvarDSP");
    dataset::Delta delta{def->fields, {}};
    for (int i = 0; i < 5; ++i) {
        dataset::RowValues row(def->fields.size());
        row[0] = -1 - i;
        row[1] = reslogid;
        row[3] = QStringLiteral("sommar");
        row[4] = QStringLiteral("somar");
        row[5] = 1200;
        delta.changes.append({dataset::RowState::Inserted, row, {}});
    }
    return QJsonDocument(wire::deltaToJson(delta)).toJson(QJsonDocument::Compact);
}

// The reslogid of a saved log, from the apply's answer.
inline int savedKey(const QByteArray &applyAnswer)
{
    return QJsonDocument::fromJson(applyAnswer)
        .object()
        .value(QStringLiteral("saved"))
        .toArray()
        .at(0)
        .toArray()
        .at(0)
        .toInt();
}

} // namespace orvia::bench

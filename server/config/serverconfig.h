#pragma once

#include <QHostAddress>
#include <QString>

namespace orvia::server {

struct DatabaseSettings {
    enum class Driver { Sqlite, Postgres };
    Driver driver = Driver::Sqlite;
    QString sqlitePath; // SQLite: the database file
    QString host;       // PostgreSQL
    int port = 5432;
    QString name;
    QString user;
    QString password; // or passwordFile; never logged
    int busyTimeoutMs = 5000;
};

struct BlobSettings {
    QString endpoint; // base URL of the account, e.g. http://127.0.0.1:10000/devstoreaccount1
    QString account;
    QString accountKey; // base64 Shared Key; stays on the server
    QString caFile;     // extra trusted certificates for the store (a local one)
    int sasLifetimeMinutes = 12 * 60;
};

// What one connection may hold and how long it may take; the defaults are a school's.
struct HttpLimits {
    int maxConnections = 1024;
    qsizetype maxHeaderBytes = 16 * 1024;
    qsizetype maxBodyBytes = 8 * 1024 * 1024;
    qint64 maxHeldBodyBytes = qint64(256) << 20; // all connections' bodies together
    int requestMs = 30000;                       // from the first byte of a request to its last
    int idleMs = 60000;                          // a kept-alive connection with no request
};

// orvia-server's own settings file.
struct ServerConfig {
    QHostAddress listenAddress = QHostAddress::LocalHost;
    quint16 port = 8443;
    QString certificateFile; // PEM
    QString keyFile;         // PEM
    bool plainHttp = false;  // only accepted on a loopback address
    QString urlPath = QStringLiteral("datasnap/D10RestISAPI.dll");
    QString datasnapContext = QStringLiteral("datasnap/");
    int workerThreads = 4; // dataset opens
    int changeThreads = 2; // everything else: saves, method calls, logins
    HttpLimits http;
    int sessionIdleSeconds = 90; // a session unseen this long no longer counts as connected
    int sessionExpirySeconds = 12 * 3600; // a token unused this long is refused
    QString resultsKeptFor; // "purge" without a limit of its own: "400d", "2y"; empty: off
    // /metrics and /health, over plain HTTP on this address only; port 0: not served.
    QHostAddress metricsAddress = QHostAddress::LocalHost;
    quint16 metricsPort = 0;
    bool auditReads = true; // teachers' and administrators' reads of students written down
    DatabaseSettings database;
    BlobSettings blob;

    static ServerConfig load(const QString &path); // throws SettingsError
    static ServerConfig fromText(const QString &text, const QString &origin);

    // "/datasnap/D10RestISAPI.dll/datasnap/"
    QString basePath() const;
};

} // namespace orvia::server

/*
 * Builds a ServerConfig from INI settings. load() and fromText() differ only in where the text
 * comes from; both hand the parsed IniFile to fromIni(), which starts from a default-constructed
 * ServerConfig and replaces its values key by key, reporting unacceptable ones through ini.fail()
 * under the key's name. File names and secrets go through resolve() and secret(), which depend on
 * the INI's origin, so the origin matters even for text that was never a file. basePath() works
 * afterwards on the finished object.
 */
#include "server/config/serverconfig.h"

#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvia::server {
namespace {

// An empty path stays empty because callers read it as "not set"; joined to the folder it would
// name the folder itself. With origin /etc/orvia/server.ini, "db/a.sqlite" becomes
// /etc/orvia/db/a.sqlite.
QString resolve(const QString &path, const QString &origin)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    // Relative paths are taken from the config file's folder, not from wherever we were started.
    return QFileInfo(origin).absoluteDir().filePath(path);
}

// The file wins when both keys are set, and the inline key is then not consulted. The file's text
// is trimmed so that the newline an editor leaves at the end does not become part of the password
// or key.
QString secret(const IniFile &ini, const QString &key, const QString &fileKey)
{
    const QString file = resolve(ini.text(fileKey, QString()), ini.origin());
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            ini.fail(fileKey, QStringLiteral("cannot read %1").arg(file));
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    return ini.text(key, QString());
}

// Many fallbacks are the value already in `c`, so those defaults are kept in the header alone.
ServerConfig fromIni(const IniFile &ini)
{
    ServerConfig c;
    const QString address = ini.text(QStringLiteral("listen/Address"), QStringLiteral("127.0.0.1"));
    if (!c.listenAddress.setAddress(address))
        ini.fail(QStringLiteral("listen/Address"), QStringLiteral("not an IP address"));
    // Checked as an int before narrowing: 65536 cast to quint16 would silently become 0.
    const int port = ini.integer(QStringLiteral("listen/Port"), c.port);
    if (port < 0 || port > 65535)
        ini.fail(QStringLiteral("listen/Port"), QStringLiteral("not a port number"));
    c.port = static_cast<quint16>(port);
    c.plainHttp = ini.boolean(QStringLiteral("listen/PlainHttp"), false);
    // Needs the listen address parsed above, so this check must stay after it.
    if (c.plainHttp && !c.listenAddress.isLoopback())
        ini.fail(QStringLiteral("listen/PlainHttp"),
                 QStringLiteral("plain HTTP is only allowed on a loopback address"));
    c.certificateFile =
        resolve(ini.text(QStringLiteral("listen/Certificate"), QString()), ini.origin());
    c.keyFile = resolve(ini.text(QStringLiteral("listen/Key"), QString()), ini.origin());
    // For limits where 0 or less makes no sense. The other HttpLimits members have no key here and
    // keep their header defaults.
    const auto positive = [&](const char *key, int fallback) {
        const QString name = QString::fromLatin1(key);
        const int value = ini.integer(name, fallback);
        if (value <= 0)
            ini.fail(name, QStringLiteral("must be above 0"));
        return value;
    };
    c.http.maxConnections = positive("listen/MaxConnections", c.http.maxConnections);
    c.http.requestMs = positive("listen/RequestTimeoutMs", c.http.requestMs);
    c.http.idleMs = positive("listen/IdleTimeoutMs", c.http.idleMs);
    c.urlPath = ini.text(QStringLiteral("listen/URLPath"), c.urlPath);
    c.datasnapContext = ini.text(QStringLiteral("listen/DatasnapContext"), c.datasnapContext);
    c.workerThreads = ini.integer(QStringLiteral("listen/WorkerThreads"), c.workerThreads);
    c.changeThreads = ini.integer(QStringLiteral("listen/ChangeThreads"), c.changeThreads);
    if (c.changeThreads < 1)
        ini.fail(QStringLiteral("listen/ChangeThreads"), QStringLiteral("must be at least 1"));
    if (c.workerThreads < 1)
        ini.fail(QStringLiteral("listen/WorkerThreads"), QStringLiteral("must be at least 1"));

    c.sessionIdleSeconds =
        ini.integer(QStringLiteral("sessions/IdleSeconds"), c.sessionIdleSeconds);
    c.sessionExpirySeconds =
        ini.integer(QStringLiteral("sessions/ExpirySeconds"), c.sessionExpirySeconds);
    // Kept as text and not parsed here; empty leaves the limit off.
    c.resultsKeptFor = ini.text(QStringLiteral("retention/ResultsOlderThan"), QString()).trimmed();
    const QString metrics =
        ini.text(QStringLiteral("metrics/Address"), QStringLiteral("127.0.0.1"));
    if (!c.metricsAddress.setAddress(metrics))
        ini.fail(QStringLiteral("metrics/Address"), QStringLiteral("not an IP address"));
    // Without the key the port is 0, which means the metrics are not served.
    const int metricsPort = ini.integer(QStringLiteral("metrics/Port"), 0);
    if (metricsPort < 0 || metricsPort > 65535)
        ini.fail(QStringLiteral("metrics/Port"), QStringLiteral("not a port number"));
    c.metricsPort = quint16(metricsPort);
    c.auditReads = ini.boolean(QStringLiteral("audit/Reads"), true);

    DatabaseSettings &db = c.database;
    // Lower-cased, so "SQLite" is accepted too. Only the chosen driver's own keys are read below.
    const QString driver =
        ini.text(QStringLiteral("database/Driver"), QStringLiteral("sqlite")).toLower();
    if (driver == u"sqlite") {
        db.driver = DatabaseSettings::Driver::Sqlite;
        db.sqlitePath = resolve(ini.text(QStringLiteral("database/Path")), ini.origin());
    } else if (driver == u"postgres" || driver == u"postgresql") {
        db.driver = DatabaseSettings::Driver::Postgres;
        db.host = ini.text(QStringLiteral("database/Host"));
        db.port = ini.integer(QStringLiteral("database/Port"), db.port);
        db.name = ini.text(QStringLiteral("database/Name"));
        db.user = ini.text(QStringLiteral("database/User"));
        db.password = secret(ini, QStringLiteral("database/Password"),
                             QStringLiteral("database/PasswordFile"));
    } else {
        ini.fail(QStringLiteral("database/Driver"), QStringLiteral("must be sqlite or postgres"));
    }
    // Read for both drivers: Database::open() uses it as SQLite's busy timeout and as PostgreSQL's
    // lock_timeout.
    db.busyTimeoutMs = ini.integer(QStringLiteral("database/BusyTimeoutMs"), db.busyTimeoutMs);

    // An empty endpoint or account key is accepted: BlobAdmin::configured() is then false and
    // grantForContainer() returns an empty grant.
    c.blob.endpoint = ini.text(QStringLiteral("blob/Endpoint"), QString());
    c.blob.account = ini.text(QStringLiteral("blob/Account"), QString());
    c.blob.accountKey =
        secret(ini, QStringLiteral("blob/AccountKey"), QStringLiteral("blob/AccountKeyFile"));
    c.blob.caFile = resolve(ini.text(QStringLiteral("blob/CaFile"), QString()), ini.origin());
    c.blob.sasLifetimeMinutes =
        ini.integer(QStringLiteral("blob/SasLifetimeMinutes"), c.blob.sasLifetimeMinutes);
    return c;
}

} // namespace

ServerConfig ServerConfig::load(const QString &path)
{
    return fromIni(IniFile::load(QFileInfo(path).absoluteFilePath()));
}

ServerConfig ServerConfig::fromText(const QString &text, const QString &origin)
{
    return fromIni(IniFile::fromText(text, origin));
}

// A slash is added only where one is missing, so the result ends in a slash whether or not the
// settings do. An empty context adds nothing, and the slash after urlPath is not doubled.
QString ServerConfig::basePath() const
{
    QString path = QLatin1Char('/') + urlPath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += datasnapContext;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace orvia::server

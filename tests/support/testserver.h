#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvia::testing {

// The body of an EchoString call as the program sends it at login: "SQL Tid: " and no time.
QJsonObject echoCall();

// Resident memory of a process, in KiB; -1 when it cannot be read.
qint64 residentKiB(qint64 pid);

// A certificate for 127.0.0.1, made with openssl for one test run.
struct TestCertificate {
    QString cert;
    QString key;
    explicit TestCertificate(const QString &folder);
};

// The real orvia-server on a free loopback port over HTTPS, with the demonstration school in a
// fresh database (SQLite unless the options name another). Credential files of the demonstration
// accounts are in credentialFolder().
class TestServer {
public:
    struct Options {
        int busyTimeoutMs = 5000;
        QString extraConfig; // more settings lines, appended as they are
        // A whole [database] section in place of the SQLite file in the server's folder.
        QString databaseSection;
        // The demonstration school made first; without it the database is served as it is.
        bool demo = true;
    };

    TestServer() : TestServer(Options{}) {}
    explicit TestServer(Options options);
    ~TestServer();

    bool running() const { return m_process.state() == QProcess::Running; }
    QString error() const { return m_error; }

    void start();
    void stop();

    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    QString configFile() const { return m_config; }
    QString caFile() const { return m_certificate.cert; }
    // The SQLite file, when the server uses its own.
    QString databasePath() const { return m_dir.filePath(QStringLiteral("orvia.db")); }
    QString
    credentialFile(const QString &name) const; // "larare.idf", "elev.idf", "administrator.idf"
    // Runs an operator command of the server on its database ("add-login", "issue-login", …);
    // its output, or an empty string when it failed.
    QString command(QStringList arguments) const;

private:
    QTemporaryDir m_dir;
    TestCertificate m_certificate;
    QString m_config;
    quint16 m_port = 0;
    QProcess m_process;
    QString m_error;
};

} // namespace orvia::testing

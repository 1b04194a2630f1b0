/*
 * Runs the real server binary as a child process on a free loopback port, with its certificate,
 * configuration and credential files in a temporary folder. The constructor writes the
 * configuration, optionally lets the binary's demo command fill the database, and then starts
 * serving. One-off commands go through run(), which waits for the process to end, while the
 * serving process stays in m_process until stop(). A failed demo or serve step leaves its output
 * in m_error instead of throwing.
 */
#include "testserver.h"

#include "common/wire/typedvalue.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>

#include <csignal>
#include <sys/prctl.h>

namespace orvia::testing {
namespace {

// Port 0 makes the system pick an unused port; the probe closes on return, which releases the port
// for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// True only for a normal exit with code 0 within 60 seconds. The output holds stdout and stderr
// together and is filled on failure too, so callers can report it.
bool run(const QStringList &arguments, const QString &folder, QString *output)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ORVIA_SERVER_BINARY), arguments);
    const bool ok =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

} // namespace

QJsonObject echoCall()
{
    return {{QStringLiteral("params"),
             QJsonArray{wire::toJson(wire::TypedValue::text(QStringLiteral("SQL Tid: "))),
                        wire::toJson(wire::TypedValue::null(wire::ValueType::DateTime))}}};
}

// Reads the resident memory of a process from Linux's /proc, or gives -1 when the process or the
// line is missing. For "VmRSS:   5124 kB" the text after the six-character label trims to "5124
// kB", and its first word gives 5124.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

TestCertificate::TestCertificate(const QString &folder)
    : cert(folder + QStringLiteral("/cert.pem")), key(folder + QStringLiteral("/key.pem"))
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    openssl.waitForFinished(30000);
}

// The certificate is written into m_dir, so m_dir has to be declared ahead of m_certificate in the
// class.
TestServer::TestServer(Options options) : m_certificate(m_dir.path()), m_port(freePort())
{
    m_config = m_dir.filePath(QStringLiteral("server.ini"));
    QFile f(m_config);
    f.open(QIODevice::WriteOnly);
    // A given section replaces the SQLite one entirely, and busyTimeoutMs then has no effect.
    const QString database =
        options.databaseSection.isEmpty()
            ? QStringLiteral("[database]\nDriver=sqlite\nPath=orvia.db\nBusyTimeoutMs=%1\n")
                  .arg(options.busyTimeoutMs)
            : options.databaseSection;
    // The last two texts are filled in by one arg() call, so a percent sign and digit inside the
    // database section is not taken for the place of extraConfig.
    f.write(QStringLiteral("[listen]\nAddress=127.0.0.1\nPort=%1\nCertificate=%2\nKey=%3\n%4\n%5\n")
                .arg(m_port)
                .arg(m_certificate.cert, m_certificate.key)
                .arg(database, options.extraConfig)
                .toUtf8());
    f.close();
    QString output;
    // Has to finish before serving starts; it also writes the files that credentialFile() points
    // to.
    if (options.demo && !run({QStringLiteral("demo"), QStringLiteral("--config"), m_config,
                              QStringLiteral("--out"), m_dir.filePath(QStringLiteral("idf"))},
                             m_dir.path(), &output)) {
        m_error = QStringLiteral("demo failed: ") + output;
        return;
    }
    start();
}

TestServer::~TestServer()
{
    stop();
}

void TestServer::start()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Never the current folder: a test may have removed it.
    m_process.setWorkingDirectory(m_dir.path());
    // A test that aborts never runs this object's destructor: the server goes with the test.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(ORVIA_SERVER_BINARY),
                    {QStringLiteral("serve"), QStringLiteral("--config"), m_config});
    QByteArray output;
    // Output is gathered because the ready line may arrive in pieces. The 10 seconds apply to each
    // wait, not to the whole start; the loop also ends when the process exits.
    while (m_process.waitForReadyRead(10000)) {
        output += m_process.readAll();
        if (output.contains("listening on"))
            return;
    }
    m_error = QStringLiteral("serve failed: ") + QString::fromLocal8Bit(output);
}

void TestServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills only after 5 seconds; the last wait collects the killed
    // process.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

// A failed command gives an empty string, and its output is dropped.
QString TestServer::command(QStringList arguments) const
{
    arguments << QStringLiteral("--config") << m_config;
    QString output;
    return run(arguments, m_dir.path(), &output) ? output : QString();
}

QString TestServer::credentialFile(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("idf/") + name);
}

} // namespace orvia::testing

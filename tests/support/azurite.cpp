#include "azurite.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace orvia::testing {

Azurite::Azurite()
{
    const QString program = QStringLiteral(ORVIA_AZURITE);
    if (!QFileInfo::exists(program)) {
        m_error = QStringLiteral("%1 is missing: run scripts/install-deps.sh").arg(program);
        return;
    }
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Never the current folder: a test may have removed it.
    m_process.setWorkingDirectory(m_dir.path());
    m_process.start(program, {QStringLiteral("--blobHost"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--blobPort"), QString::number(m_port),
                              QStringLiteral("--location"), m_dir.path(),
                              QStringLiteral("--skipApiVersionCheck"), QStringLiteral("--disableTelemetry"),
                              QStringLiteral("--silent")});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200)) {
            m_started = true;
            return;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("Azurite did not start: ") + QString::fromLocal8Bit(m_process.readAll());
}

Azurite::~Azurite()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

QString Azurite::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(account());
}

} // namespace orvia::testing

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace orvia::server::testing {

// An operator command of the real orvia-server: its exit code (-1 when it crashed or hung),
// and what it printed.
inline int runServerCommand(const QStringList &arguments, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(ORVIA_SERVER_BINARY), arguments);
    p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace orvia::server::testing

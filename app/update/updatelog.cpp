#include "app/update/updatelog.h"

#include <QDateTime>
#include <QFile>

namespace orvia {

void UpdateLog::write(const QString &text) const
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qWarning("the update log %s cannot be written: %s", qPrintable(m_path),
                 qPrintable(file.errorString()));
        return;
    }
    file.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) +
                QStringLiteral("  ") + text + QLatin1Char('\n'))
                   .toUtf8());
}

} // namespace orvia

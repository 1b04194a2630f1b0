/*
 * Stores one folder for each kind of dialog in an ini file and reads it back; with an empty ini
 * path nothing is stored and the fallback is used.
 */
#include "platform/ui/rememberedfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace orvia::ui {

QString RememberedFolders::folder(const QString &kind, const QString &fallback) const
{
    if (m_iniPath.isEmpty())
        return fallback;
    const QSettings ini(m_iniPath, QSettings::IniFormat);
    const QString remembered = ini.value(QStringLiteral("folders/") + kind).toString();
    return !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : fallback;
}

void RememberedFolders::remember(const QString &kind, const QString &filePath)
{
    if (m_iniPath.isEmpty() || filePath.isEmpty())
        return;
    QSettings ini(m_iniPath, QSettings::IniFormat);
    // "/home/a/x.txt" is stored as "/home/a". Whether the folder exists is checked on reading, not
    // here.
    ini.setValue(QStringLiteral("folders/") + kind, QFileInfo(filePath).absolutePath());
}

QString RememberedFolders::startFolder(const QString &configured)
{
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return configured;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may be empty or name a folder that does not exist.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace orvia::ui

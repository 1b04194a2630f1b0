#include "common/books/bookfiles.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvia::books {

QString backupPath(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
}

QByteArray readBookFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("I/O-fel: bokfilen %1 kan inte öppnas (%2).")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("I/O-fel: bokfilen %1 kan inte läsas (%2).")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

void writeBookFile(const QString &path, const QByteArray &bytes)
{
    const auto fail = [&path](const QString &why) {
        throw Error(QStringLiteral("I/O-fel: bokfilen %1 kan inte sparas (%2).")
                        .arg(QDir::toNativeSeparators(path), why));
    };
    const QString backup = backupPath(path);
    const bool isItsOwnBackup =
        QFileInfo(backup).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    if (QFile::exists(path) && !isItsOwnBackup) {
        // Copied, not renamed: the book stays in place until the new one replaces it.
        if (QFile::exists(backup) && !QFile::remove(backup))
            fail(QStringLiteral("den gamla säkerhetskopian kan inte tas bort"));
        if (!QFile::copy(path, backup))
            fail(QStringLiteral("säkerhetskopian kan inte skapas"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
}

} // namespace orvia::books

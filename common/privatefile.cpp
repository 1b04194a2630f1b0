/*
 * Writes owner-only files through a temporary that replaces the target on commit, and creates
 * folders with owner-only access.
 */
#include "common/privatefile.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace orvia {

void writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // When a step fails, QSaveFile drops the temporary, so a file already at the path keeps its
    // content.
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0 ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void makePrivateFolder(const QString &folder)
{
    // Read before mkpath, because afterwards the folder exists either way.
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot make the folder %1").arg(folder));
    if (made)
        ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
}

} // namespace orvia

#include "app/update/updateinstaller.h"

#include "common/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace orvia {
namespace {

QString runTar(const QStringList &arguments)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), arguments);
    if (!tar.waitForFinished(60000) || tar.exitStatus() != QProcess::NormalExit ||
        tar.exitCode() != 0)
        throw Error(QStringLiteral("Uppdateringspaketet kan inte packas upp."));
    return QString::fromUtf8(tar.readAllStandardOutput());
}

bool safeEntry(const QString &entry)
{
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('/')) || entry.contains(QLatin1Char('\\')))
        return false;
    for (const QString &part : entry.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == u"..")
            return false;
    }
    return true;
}

} // namespace

void UpdateInstaller::install(const QByteArray &package, const QByteArray &expectedSha256)
{
    const QByteArray actual = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
    if (actual != expectedSha256.toLower())
        throw Error(
            QStringLiteral("Uppdateringspaketet stämmer inte med den publicerade kontrollsumman."));

    QTemporaryDir work;
    if (!work.isValid())
        throw Error(QStringLiteral("Ingen tillfällig mapp för uppdateringen."));
    const QString archive = work.filePath(QStringLiteral("package.tar.gz"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly) || f.write(package) != package.size())
            throw Error(QStringLiteral("Uppdateringspaketet kan inte sparas."));
    }
    // Every entry is checked before anything is unpacked; links and devices are refused.
    const QString listing = runTar({QStringLiteral("-tvzf"), archive});
    const QStringList names =
        runTar({QStringLiteral("-tzf"), archive}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1Char('-')) && !line.startsWith(QLatin1Char('d')))
            throw Error(QStringLiteral("Uppdateringspaketet innehåller något annat än filer."));
    }
    for (const QString &name : names) {
        if (!safeEntry(name))
            throw Error(QStringLiteral("Uppdateringspaketet pekar utanför programmets mapp."));
    }
    const QString staging = work.filePath(QStringLiteral("files"));
    QDir().mkpath(staging);
    runTar({QStringLiteral("-xzf"), archive, QStringLiteral("-C"), staging,
            QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")});

    QFile product(QDir(staging).filePath(QString::fromLatin1(kProductFile)));
    if (!product.open(QIODevice::ReadOnly) ||
        QString::fromUtf8(product.readAll()).trimmed() != m_product)
        throw Error(QStringLiteral("Uppdateringspaketet är inte till detta program."));
    product.close();
    QFile::remove(product.fileName());

    // Replace file by file, keeping what was there until all are in place.
    struct Replaced {
        QString target, backup;
    };
    std::vector<Replaced> replaced;
    std::vector<QString> added;
    const auto rollBack = [&] {
        for (const QString &path : added)
            QFile::remove(path);
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            QFile::remove(it->target);
            QFile::rename(it->backup, it->target);
        }
    };
    const QDir stagingDir(staging);
    QDirIterator files(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    try {
        while (files.hasNext()) {
            const QString source = files.next();
            const QString relative = stagingDir.relativeFilePath(source);
            const QString target = QDir(m_programFolder).filePath(relative);
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (QFile::exists(target)) {
                const QString backup = target + QStringLiteral(".orvia-old");
                QFile::remove(backup);
                if (!QFile::rename(target, backup))
                    throw Error(QStringLiteral("Kan inte ersätta %1").arg(relative));
                replaced.push_back({target, backup});
            } else {
                added.push_back(target);
            }
            if (!QFile::copy(source, target))
                throw Error(QStringLiteral("Kan inte skriva %1").arg(relative));
            QFile::setPermissions(target, QFileInfo(source).permissions() | QFileDevice::ReadOwner |
                                              QFileDevice::WriteOwner);
        }
    } catch (...) {
        rollBack();
        throw;
    }
    for (const Replaced &r : replaced)
        QFile::remove(r.backup);
}

} // namespace orvia

#include "app/update/updateinstaller.h"

#include "common/error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>

namespace orvia {
namespace {

const QString kStaging = QStringLiteral("staging");
const QString kBackup = QStringLiteral("backup");
const QString kJournal = QStringLiteral("journal.json");

[[noreturn]] void refuse(const QString &why)
{
    throw Error(why);
}

// The entry's path relative to the program folder, or empty when it reaches outside it.
QString relativePath(archive_entry *entry)
{
    const char *utf8 = archive_entry_pathname_utf8(entry);
    const char *raw = utf8 ? utf8 : archive_entry_pathname(entry);
    if (!raw)
        return {};
    const QString name = QString::fromUtf8(raw);
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == u"..")
            return {};
        if (part != u".")
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// One pass over a gzip'd tar, by the archive library rather than by reading a tool's listing.
class ArchiveReader {
public:
    explicit ArchiveReader(const QString &path) : m_archive(archive_read_new())
    {
        archive_read_support_filter_gzip(m_archive);
        archive_read_support_format_tar(m_archive);
        if (archive_read_open_filename(m_archive, QFile::encodeName(path).constData(), 65536) !=
            ARCHIVE_OK)
            refuse(QStringLiteral("Uppdateringspaketet kan inte packas upp."));
    }
    ~ArchiveReader() { archive_read_free(m_archive); }
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // The next entry, or null at the end.
    archive_entry *next()
    {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(m_archive, &entry);
        if (r == ARCHIVE_EOF)
            return nullptr;
        if (r != ARCHIVE_OK)
            refuse(QStringLiteral("Uppdateringspaketet kan inte packas upp."));
        return entry;
    }
    archive *get() { return m_archive; }

private:
    archive *m_archive;
};

struct Entry {
    QString path;
    bool folder = false;
};

// "." or "./": the archive's root, which a package made with "tar -C staging ." holds.
bool isRootEntry(archive_entry *entry)
{
    const char *raw = archive_entry_pathname(entry);
    const QByteArray name = raw ? QByteArray(raw) : QByteArray();
    return name == "." || name == "./";
}

QList<Entry> listEntries(const QString &package, const UpdateInstaller::Limits &limits)
{
    ArchiveReader reader(package);
    QList<Entry> entries;
    qint64 total = 0;
    while (archive_entry *entry = reader.next()) {
        if (entries.size() >= limits.maxEntries)
            refuse(QStringLiteral("Uppdateringspaketet har för många filer."));
        const mode_t type = archive_entry_filetype(entry);
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry))
            refuse(QStringLiteral("Uppdateringspaketet innehåller något annat än filer."));
        const QString path = relativePath(entry);
        if (path.isEmpty() && type == AE_IFDIR && isRootEntry(entry)) {
            archive_read_data_skip(reader.get()); // "./", the program folder itself
            continue;
        }
        if (path.isEmpty())
            refuse(QStringLiteral("Uppdateringspaketet pekar utanför programmets mapp."));
        if (type == AE_IFREG) {
            total += std::max<la_int64_t>(0, archive_entry_size(entry));
            if (total > limits.maxUnpackedBytes)
                refuse(QStringLiteral("Uppdateringspaketet är för stort."));
        }
        entries.append({path, type == AE_IFDIR});
        archive_read_data_skip(reader.get());
    }
    return entries;
}

// Unpacks into the staging folder, counting what is really written, not what headers claim.
void extract(const QString &package, const QString &staging, const UpdateInstaller::Limits &limits)
{
    ArchiveReader reader(package);
    qint64 total = 0;
    QByteArray buffer(65536, Qt::Uninitialized);
    while (archive_entry *entry = reader.next()) {
        const QString relative = relativePath(entry);
        if (relative.isEmpty() && isRootEntry(entry))
            continue;
        const QString target = QDir(staging).filePath(relative);
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            refuse(QStringLiteral("Uppdateringen kan inte skriva %1.").arg(target));
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.get(), buffer.data(), buffer.size());
            if (n < 0)
                refuse(QStringLiteral("Uppdateringspaketet kan inte packas upp."));
            if (n == 0)
                break;
            total += n;
            if (total > limits.maxUnpackedBytes)
                refuse(QStringLiteral("Uppdateringspaketet är för stort."));
            if (out.write(buffer.constData(), n) != n)
                refuse(QStringLiteral("Uppdateringen kan inte skriva %1.").arg(target));
        }
        out.close();
        const bool executable = archive_entry_perm(entry) & 0100;
        QFile::setPermissions(
            target,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                QFileDevice::ReadOther |
                (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                            : QFileDevice::Permissions()));
    }
}

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Uppdateringspaketet kan inte läsas."));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void writeJournal(const QString &work, const QJsonObject &journal)
{
    QSaveFile file(QDir(work).filePath(kJournal));
    const QByteArray bytes = QJsonDocument(journal).toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        refuse(QStringLiteral("Uppdateringens journal kan inte skrivas."));
}

// Puts the program folder back as the journal found it; safe to run again after a kill.
void undo(const QString &program, const QString &work, const QJsonObject &journal)
{
    const QDir programDir(program);
    const QDir backupDir(QDir(work).filePath(kBackup));
    const QJsonArray files = journal.value(QStringLiteral("files")).toArray();
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        const QJsonObject f = files[i].toObject();
        const QString relative = f.value(QStringLiteral("path")).toString();
        const QString target = programDir.filePath(relative);
        if (f.value(QStringLiteral("replaced")).toBool()) {
            const QString backup = backupDir.filePath(relative);
            if (QFileInfo::exists(backup)) {
                QFile::remove(target);
                QFile::rename(backup, target);
            }
        } else {
            QFile::remove(target);
        }
    }
    const QJsonArray folders = journal.value(QStringLiteral("folders")).toArray();
    for (qsizetype i = folders.size() - 1; i >= 0; --i)
        programDir.rmdir(folders[i].toString()); // only when empty
}

} // namespace

UpdateInstaller::UpdateInstaller(QString programFolder, QString productSignature, Limits limits)
    : m_programFolder(QDir::cleanPath(std::move(programFolder))),
      m_product(std::move(productSignature)), m_limits(limits)
{}

QString UpdateInstaller::workFolderOf(const QString &programFolder)
{
    return QDir::cleanPath(programFolder) + QStringLiteral(".orvia-update");
}

void UpdateInstaller::step()
{
    if (afterStep)
        afterStep(++m_steps);
}

bool UpdateInstaller::recover(const QString &programFolder)
{
    const QString work = workFolderOf(programFolder);
    if (!QFileInfo(work).isDir())
        return false;
    QFile file(QDir(work).filePath(kJournal));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject journal = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        if (journal.value(QStringLiteral("state")).toString() != u"committed")
            undo(QDir::cleanPath(programFolder), work, journal);
    }
    // Without a journal nothing in the program folder had changed yet.
    QDir(work).removeRecursively();
    return true;
}

void UpdateInstaller::install(const QByteArray &package, const QByteArray &expectedSha256)
{
    QTemporaryFile file;
    if (!file.open() || file.write(package) != package.size() || !file.flush())
        refuse(QStringLiteral("Uppdateringspaketet kan inte sparas."));
    installFile(file.fileName(), expectedSha256);
}

void UpdateInstaller::installFile(const QString &packagePath, const QByteArray &expectedSha256)
{
    if (sha256Of(packagePath) != expectedSha256.toLower())
        refuse(
            QStringLiteral("Uppdateringspaketet stämmer inte med den publicerade kontrollsumman."));

    // Every entry is checked before anything is unpacked.
    const QList<Entry> entries = listEntries(packagePath, m_limits);
    const QDir programDir(m_programFolder);
    const QString productFile = QString::fromLatin1(kProductFile);
    QStringList files;
    QStringList folders; // made by the install, shallow before deep
    QSet<QString> seenFolders;
    for (const Entry &entry : entries) {
        const QStringList parts = entry.path.split(QLatin1Char('/'));
        // A file may not stand where a folder is, nor a folder where a file is.
        for (int depth = 1; depth <= parts.size(); ++depth) {
            const QString relative = parts.mid(0, depth).join(QLatin1Char('/'));
            const bool isLast = depth == parts.size();
            const QFileInfo there(programDir.filePath(relative));
            const bool wantsFolder = !isLast || entry.folder;
            if (there.exists() && there.isDir() != wantsFolder)
                refuse(QStringLiteral("Uppdateringspaketet byter en fil mot en mapp: %1")
                           .arg(relative));
            if (wantsFolder && !there.exists() && !seenFolders.contains(relative)) {
                seenFolders.insert(relative);
                folders << relative;
            }
        }
        if (!entry.folder && entry.path != productFile && !files.contains(entry.path))
            files << entry.path;
    }

    const QString work = workFolderOf(m_programFolder);
    recover(m_programFolder); // what an earlier, killed install left
    const QString staging = QDir(work).filePath(kStaging);
    if (!QDir().mkpath(staging))
        refuse(QStringLiteral("Uppdateringen kan inte skapa %1.").arg(work));
    QJsonObject journal;
    try {
        extract(packagePath, staging, m_limits);
        QFile product(QDir(staging).filePath(productFile));
        if (!product.open(QIODevice::ReadOnly) ||
            QString::fromUtf8(product.read(4096)).trimmed() != m_product)
            refuse(QStringLiteral("Uppdateringspaketet är inte till detta program."));
    } catch (...) {
        QDir(work).removeRecursively();
        throw;
    }

    QJsonArray plan;
    for (const QString &relative : std::as_const(files))
        plan.append(QJsonObject{
            {QStringLiteral("path"), relative},
            {QStringLiteral("replaced"), QFileInfo::exists(programDir.filePath(relative))}});
    journal = {{QStringLiteral("state"), QStringLiteral("installing")},
               {QStringLiteral("files"), plan},
               {QStringLiteral("folders"), QJsonArray::fromStringList(folders)}};
    try {
        QDir().mkpath(m_programFolder); // a first install has no folder yet
        writeJournal(work, journal);
        step();
        for (const QString &folder : std::as_const(folders)) {
            if (!programDir.mkdir(folder))
                refuse(QStringLiteral("Kan inte skapa %1").arg(folder));
            step();
        }
        const QDir backupDir(QDir(work).filePath(kBackup));
        for (const QJsonValue &value : std::as_const(plan)) {
            const QJsonObject f = value.toObject();
            const QString relative = f.value(QStringLiteral("path")).toString();
            const QString target = programDir.filePath(relative);
            if (f.value(QStringLiteral("replaced")).toBool()) {
                const QString backup = backupDir.filePath(relative);
                QDir().mkpath(QFileInfo(backup).absolutePath());
                if (!QFile::rename(target, backup))
                    refuse(QStringLiteral("Kan inte ersätta %1").arg(relative));
                step();
            }
            // Staging lies beside the program folder, so this is a rename, never a copy.
            if (!QFile::rename(QDir(staging).filePath(relative), target))
                refuse(QStringLiteral("Kan inte skriva %1").arg(relative));
            step();
        }
        journal.insert(QStringLiteral("state"), QStringLiteral("committed"));
        writeJournal(work, journal);
        step();
    } catch (...) {
        undo(m_programFolder, work, journal);
        QDir(work).removeRecursively();
        throw;
    }
    QDir(work).removeRecursively();
    step();
}

} // namespace orvia

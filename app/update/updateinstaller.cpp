/*
 * Unpacks a checked update package beside the program folder and swaps its files in by renames, so
 * that a failure or a kill at some step can be rolled back. installFile lists the package, plans
 * the changes, clears an earlier install's remains, unpacks to staging and writes the journal
 * before it touches the program folder; a second journal write marks the commit. The recovery
 * reads that journal, refuses it whole unless every path fits, and then undoes or only cleans up.
 * Both work under the same lock file in the program folder, and problems travel as thrown Errors
 * through refuse.
 */
#include "app/update/updateinstaller.h"

#include "common/error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvia {
namespace {

// These three lie directly in the work folder. Staging and backup mirror the program folder's
// relative paths, so one journal path names the new file, the old file and the target.
const QString kStaging = QStringLiteral("staging");
const QString kBackup = QStringLiteral("backup");
const QString kJournal = QStringLiteral("journal.json");
// A journal of this installer lists at most this many files and folders in this many bytes;
// installs that would need more are refused, so a larger journal is none of ours.
constexpr int kMaxJournalEntries = 30000;
// 4194304 bytes. The entry bound and this one apply separately: long paths can reach the byte
// bound well before 30000 entries are listed.
constexpr qint64 kMaxJournalBytes = qint64(4) << 20;
// Counted in UTF-8 bytes, not characters, so a name with letters such as "å" reaches it sooner.
constexpr int kMaxPathBytes = 4096;

[[noreturn]] void refuse(const QString &why)
{
    throw Error(why);
}

// What lies at a path, the last part not followed.
enum class Kind { Missing, File, Folder, Other }; // Other: a link, pipe, device or socket

// Only ENOENT counts as missing. Another lstat error, such as a folder that may not be searched,
// gives Other, which callers refuse instead of taking the place for free.
Kind kindOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return Kind::Other;
}

// A path as the installer writes it into its journal: relative, every part a plain name.
bool isInstallerPath(const QString &path)
{
    if (path.isEmpty() || path.toUtf8().size() > kMaxPathBytes ||
        path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) ||
        path.contains(QChar(0)))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    // A prefix test on the first part only: it keeps the lock file and names that extend it from
    // being installed at the top, while "sub/.orvia-update.lock" passes.
    if (parts.first().startsWith(QLatin1String(UpdateInstaller::kLockFile)))
        return false;
    for (const QString &part : parts) {
        // An empty part comes from "a//b" or a trailing slash. relativePath has already normalised
        // package names, so in a journal such a form shows that the installer did not write it.
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

// Whether `relative` below `root` runs through plain folders only and, where it exists, ends in
// `last`.
bool isPlainPath(const QString &root, const QString &relative, Kind last)
{
    // For "bin/tool" the walk wants a folder at root/bin and `last` at root/bin/tool. The root
    // itself is not examined, so callers must have checked it.
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const Kind kind = kindOf(path);
        if (kind == Kind::Missing)
            return true; // nothing deeper exists either
        if (kind != (i + 1 == parts.size() ? last : Kind::Folder))
            return false;
    }
    return true;
}

// The entry's path relative to the program folder, or empty when it reaches outside it.
QString relativePath(archive_entry *entry)
{
    // The UTF-8 form can be null when the name cannot be converted; the raw bytes are then used.
    const char *utf8 = archive_entry_pathname_utf8(entry);
    const char *raw = utf8 ? utf8 : archive_entry_pathname(entry);
    if (!raw)
        return {};
    const QString name = QString::fromUtf8(raw);
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    // "./bin//tool" becomes "bin/tool", while "bin/../tool" is refused even though it would stay
    // inside. "./" also ends up empty, which is why callers ask isRootEntry before they treat an
    // empty result as a refusal.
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
    // Tar is the only archive format enabled, so a zip, for example, ends in a refusal. The
    // library reads the file in blocks of 65536 bytes.
    explicit ArchiveReader(const QString &path) : m_archive(archive_read_new())
    {
        archive_read_support_filter_gzip(m_archive);
        archive_read_support_format_tar(m_archive);
        if (archive_read_open_filename(m_archive, QFile::encodeName(path).constData(), 65536) !=
            ARCHIVE_OK)
            refuse(QStringLiteral("Uppdateringspaketet kan inte packas upp."));
    }
    ~ArchiveReader() { archive_read_free(m_archive); }
    // The raw handle is freed in the destructor, so a copy would free it twice.
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // The next entry, or null at the end.
    archive_entry *next()
    {
        archive_entry *entry = nullptr;
        // The entry belongs to the archive handle and is reused by the next call, so callers copy
        // what they need before going on. A mere warning from the library also refuses the
        // package, since only ARCHIVE_OK passes.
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

// The dry pass: it reads headers and skips the contents, and throws at the first entry that does
// not fit. Duplicates stay in the list, since installFile sorts them out when it plans.
QList<Entry> listEntries(const QString &package, const UpdateInstaller::Limits &limits)
{
    ArchiveReader reader(package);
    QList<Entry> entries;
    qint64 total = 0;
    while (archive_entry *entry = reader.next()) {
        // Tested before the entry is added: with the default limit, 10000 listed entries are
        // accepted and one more header is refused. Root entries are not counted.
        if (entries.size() >= limits.maxEntries)
            refuse(QStringLiteral("Uppdateringspaketet har för många filer."));
        const mode_t type = archive_entry_filetype(entry);
        // A hard link in a tar can carry the type of a plain file, so the type alone would not
        // rule it out.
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
            // A negative size counts as 0 so that it cannot lower the sum. This is an early
            // refusal on declared sizes; extract counts the real bytes again.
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
        // A tar may hold "lib/a.so" without an entry for "lib", so the parents are made here too.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile out(target);
        // Truncating means that when a package holds a path twice, the last copy is the one
        // installed.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            refuse(QStringLiteral("Uppdateringen kan inte skriva %1.").arg(target));
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.get(), buffer.data(), buffer.size());
            if (n < 0)
                refuse(QStringLiteral("Uppdateringspaketet kan inte packas upp."));
            if (n == 0)
                break;
            // Added up across all files and tested before the write, so no more than the limit
            // ever reaches the staging files.
            total += n;
            if (total > limits.maxUnpackedBytes)
                refuse(QStringLiteral("Uppdateringspaketet är för stort."));
            if (out.write(buffer.constData(), n) != n)
                refuse(QStringLiteral("Uppdateringen kan inte skriva %1.").arg(target));
        }
        out.close();
        // Of the archived mode only the owner's execute bit is used: 0755 gives rwxr-xr-x, while
        // 0600 and 0644 both give rw-r--r--. Group write and setuid bits are therefore dropped.
        const bool executable = archive_entry_perm(entry) & 0100;
        QFile::setPermissions(
            target,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                QFileDevice::ReadOther |
                (executable ? QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
                            : QFileDevice::Permissions()));
    }
}

// Returns lower-case hex, which is why installFile lowers the expected sum before comparing.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Uppdateringspaketet kan inte läsas."));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// What an install does, as its journal says.
struct Plan {
    struct File {
        QString path;
        // True when a plain file stood at the path at planning time. It decides whether undo looks
        // for a backup to put back or just removes the new file.
        bool replaced = false;
    };
    bool committed = false;
    QList<File> files;
    QStringList folders; // made by the install, shallow before deep
};

// Also called before any work starts, to measure whether the finished journal would fit the
// recovery's byte bound.
QByteArray journalOf(const Plan &plan)
{
    QJsonArray files;
    for (const Plan::File &f : plan.files)
        files.append(QJsonObject{{QStringLiteral("path"), f.path},
                                 {QStringLiteral("replaced"), f.replaced}});
    return QJsonDocument(
               QJsonObject{{QStringLiteral("state"), plan.committed ? QStringLiteral("committed")
                                                                    : QStringLiteral("installing")},
                           {QStringLiteral("files"), files},
                           {QStringLiteral("folders"), QJsonArray::fromStringList(plan.folders)}})
        .toJson(QJsonDocument::Compact);
}

void writeJournal(const QString &work, const Plan &plan)
{
    // QSaveFile writes to a temporary file and renames it on commit. A kill therefore leaves the
    // old journal or the new one, never half of one, and that makes the change from "installing"
    // to "committed" a single step.
    QSaveFile file(QDir(work).filePath(kJournal));
    const QByteArray bytes = journalOf(plan);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        refuse(QStringLiteral("Uppdateringens journal kan inte skrivas."));
}

// The journal's bytes when it is a plain file within the bound. Opened without following a link
// and without waiting on a pipe, then checked on what was opened.
std::optional<QByteArray> readJournalBytes(const QString &path, QString &why)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = QStringLiteral("the journal cannot be opened as a plain file");
        return std::nullopt;
    }
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = QStringLiteral("the journal is no plain file");
        return std::nullopt;
    }
    if (st.st_size > kMaxJournalBytes) {
        why = QStringLiteral("the journal is larger than %1 bytes").arg(kMaxJournalBytes);
        return std::nullopt;
    }
    // The spare byte shows growth: for a file of 100 bytes the buffer holds 101, and a read that
    // fills it proves that the file is longer than fstat said. An empty file still gets a buffer
    // of one byte.
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        // A signal interrupted the read before any data came; that is no error, so it is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = QStringLiteral("the journal cannot be read");
            return std::nullopt;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > st.st_size) {
        why = QStringLiteral("the journal grew while it was read");
        return std::nullopt;
    }
    // The file may also have shrunk since fstat, so only the bytes really read are kept.
    bytes.truncate(total);
    return bytes;
}

// The plan of a journal that this installer could have written for `program`, or nothing, with
// the reason, for anything else.
std::optional<Plan> readJournal(const QString &program, const QString &work, QString &why)
{
    const std::optional<QByteArray> bytes = readJournalBytes(QDir(work).filePath(kJournal), why);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // Reading ahead of the checks is harmless: for failed or non-object JSON, object() is empty
    // and the values are undefined, which the condition below turns down.
    const QJsonObject journal = document.object();
    const QJsonValue state = journal.value(QStringLiteral("state"));
    const QJsonValue files = journal.value(QStringLiteral("files"));
    const QJsonValue folders = journal.value(QStringLiteral("folders"));
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        (state != QJsonValue(QStringLiteral("installing")) &&
         state != QJsonValue(QStringLiteral("committed"))) ||
        !files.isArray() || !folders.isArray()) {
        why = QStringLiteral("the journal is not in the installer's form");
        return std::nullopt;
    }
    if (files.toArray().size() + folders.toArray().size() > kMaxJournalEntries) {
        why = QStringLiteral("the journal lists more than %1 entries").arg(kMaxJournalEntries);
        return std::nullopt;
    }
    const QString backup = QDir(work).filePath(kBackup);
    const Kind backupKind = kindOf(backup);
    // isPlainPath does not look at its root, so the backup folder is checked here. Missing is
    // fine: an install killed before its first replacement never made it.
    if (backupKind != Kind::Missing && backupKind != Kind::Folder) {
        why = QStringLiteral("its backup folder is no plain folder");
        return std::nullopt;
    }
    Plan plan;
    plan.committed = state.toString() == u"committed";
    for (const QJsonValue &value : files.toArray()) {
        const QJsonObject f = value.toObject();
        const QJsonValue path = f.value(QStringLiteral("path"));
        const QJsonValue replaced = f.value(QStringLiteral("replaced"));
        if (!value.isObject() || !path.isString() || !replaced.isBool() ||
            !isInstallerPath(path.toString())) {
            why = QStringLiteral("the journal names a file outside the program folder");
            return std::nullopt;
        }
        // A missing file passes both tests, because a kill can fall before the file was moved,
        // between the two renames, or during an earlier undo.
        if (!isPlainPath(program, path.toString(), Kind::File) ||
            (replaced.toBool() && !isPlainPath(backup, path.toString(), Kind::File))) {
            why = QStringLiteral("the way to %1 is not plain folders and a plain file")
                      .arg(path.toString());
            return std::nullopt;
        }
        plan.files.append({path.toString(), replaced.toBool()});
    }
    for (const QJsonValue &value : folders.toArray()) {
        if (!value.isString() || !isInstallerPath(value.toString())) {
            why = QStringLiteral("the journal names a folder outside the program folder");
            return std::nullopt;
        }
        if (!isPlainPath(program, value.toString(), Kind::Folder)) {
            why = QStringLiteral("the way to %1 is not plain folders").arg(value.toString());
            return std::nullopt;
        }
        plan.folders.append(value.toString());
    }
    return plan;
}

// Puts the program folder back as the plan found it; safe to run again after a kill.
void undo(const QString &program, const QString &work, const Plan &plan)
{
    const QDir programDir(program);
    const QDir backupDir(QDir(work).filePath(kBackup));
    for (qsizetype i = plan.files.size() - 1; i >= 0; --i) {
        const Plan::File &f = plan.files[i];
        const QString target = programDir.filePath(f.path);
        if (f.replaced) {
            const QString backup = backupDir.filePath(f.path);
            // No backup means that the old file was never moved away, or is already back. The
            // target is then the original and must stay.
            if (kindOf(backup) == Kind::File) {
                // QFile::rename does not overwrite, so the new file goes first. A kill between
                // these two lines leaves the backup in place, and the next run completes the
                // rename.
                QFile::remove(target);
                QFile::rename(backup, target);
            }
        } else {
            QFile::remove(target);
        }
    }
    // The list runs shallow to deep, so backwards "lib/x" goes before "lib". A folder that holds
    // something else stays.
    for (qsizetype i = plan.folders.size() - 1; i >= 0; --i)
        programDir.rmdir(plan.folders[i]); // only when empty
}

QString programLockOf(const QString &program)
{
    return QDir(program).filePath(QString::fromLatin1(UpdateInstaller::kLockFile));
}

// The program folder's lock, held by one installer or recovery at a time. A lock left by a
// killed process is taken over; a living holder's never goes stale.
class ProgramLock {
public:
    explicit ProgramLock(const QString &program) : m_lock(programLockOf(program))
    {
        // Zero turns off ageing, so a long install does not lose its lock; QLockFile still notices
        // a holder whose process is gone.
        m_lock.setStaleLockTime(0);
    }
    // A timeout of 0 returns at once instead of waiting for the holder.
    bool tryLock() { return m_lock.tryLock(0); }
    // Meaningful only after tryLock has returned false.
    QString whyNot() const
    {
        return m_lock.error() == QLockFile::LockFailedError
                   ? QStringLiteral("another install or recovery is under way")
                   : QStringLiteral("the lock %1 cannot be made").arg(m_lock.fileName());
    }

private:
    QLockFile m_lock;
};

// Renames the work folder (only the name: a link stays a link) so that no later start or
// install acts on it, and says so in the log.
UpdateInstaller::Recovery setAside(const QString &work, const QString &why)
{
    // The UTC time down to the millisecond keeps this name apart from folders set aside earlier.
    const QString aside =
        work + QStringLiteral(".refused-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmsszzz"));
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(aside).constData()) == 0)
        qWarning("update recovery: %s is nothing the installer left (%s); set aside as %s, "
                 "nothing touched",
                 qPrintable(work), qPrintable(why), qPrintable(aside));
    else
        qWarning("update recovery: %s is nothing the installer left (%s); nothing touched, and "
                 "it cannot be set aside",
                 qPrintable(work), qPrintable(why));
    // The result is the same when the rename failed. The work folder then still stands, and a
    // following install stops when it cannot make its own.
    return UpdateInstaller::Recovery::SetAside;
}

// With the program folder's lock held.
UpdateInstaller::Recovery recoverLocked(const QString &program, const QString &work)
{
    using Recovery = UpdateInstaller::Recovery;
    switch (kindOf(work)) {
    case Kind::Missing:
        return Recovery::NothingToDo;
    case Kind::Folder:
        break;
    default:
        return setAside(work, QStringLiteral("it is no plain folder"));
    }
    // A link or a folder in the journal's place also enters here, and readJournal then refuses it.
    // Only a truly absent journal means that the install had not begun its changes.
    if (kindOf(QDir(work).filePath(kJournal)) != Kind::Missing) {
        QString why;
        const std::optional<Plan> plan = readJournal(program, work, why);
        if (!plan)
            return setAside(work, why);
        // Undo must come before the work folder is removed, since the backups lie inside it. For a
        // committed plan the new files are already in place, and only the leftovers have to go.
        if (!plan->committed)
            undo(program, work, *plan);
    }
    // Without a journal nothing in the program folder had changed yet. A plain folder is
    // emptied without following the links inside it.
    QDir(work).removeRecursively();
    return Recovery::Settled;
}

} // namespace

UpdateInstaller::UpdateInstaller(QString programFolder, QString productSignature, Limits limits)
    : m_programFolder(QDir::cleanPath(std::move(programFolder))),
      m_product(std::move(productSignature)), m_limits(limits)
{}

// Cleaning the path first drops a trailing slash: "/opt/app/" gives "/opt/app.orvia-update", a
// sibling, not a folder inside the program. Being a sibling is what lets the install move files by
// rename.
QString UpdateInstaller::workFolderOf(const QString &programFolder)
{
    return QDir::cleanPath(programFolder) + QStringLiteral(".orvia-update");
}

void UpdateInstaller::step()
{
    // The count belongs to the object and is not reset, so a second install with the same
    // installer goes on counting.
    if (afterStep)
        afterStep(++m_steps);
}

// Meant for program start. It looks for the work folder first, so the usual start with nothing
// pending does not create a lock file.
UpdateInstaller::Recovery UpdateInstaller::recover(const QString &programFolder)
{
    const QString program = QDir::cleanPath(programFolder);
    const QString work = workFolderOf(program);
    if (kindOf(work) == Kind::Missing) {
        // An install killed after its last change leaves only its lock: taken over and gone.
        if (kindOf(programLockOf(program)) == Kind::File)
            ProgramLock(program).tryLock();
        return Recovery::NothingToDo;
    }
    // A missing program folder counts as well: there is nothing to restore into, and the lock
    // could not be made.
    if (kindOf(program) != Kind::Folder)
        return setAside(work, QStringLiteral("the program folder is no plain folder"));
    ProgramLock lock(program);
    // Another holder may be using the work folder right now, so it is left as it is and a later
    // start can try again.
    if (!lock.tryLock()) {
        qWarning("update recovery: %s is left for now: %s", qPrintable(work),
                 qPrintable(lock.whyNot()));
        return Recovery::Busy;
    }
    return recoverLocked(program, work);
}

void UpdateInstaller::install(const QByteArray &package, const QByteArray &expectedSha256)
{
    QTemporaryFile file;
    // The flush matters because installFile opens the file anew by name and would miss buffered
    // bytes. The temporary file lives until this method returns, which covers the whole install.
    if (!file.open() || file.write(package) != package.size() || !file.flush())
        refuse(QStringLiteral("Uppdateringspaketet kan inte sparas."));
    installFile(file.fileName(), expectedSha256);
}

// Checks, plans, stages, then changes. Up to the journal a failure only needs the work folder
// removed; after it, the plan is undone as well. Each failure is thrown on to the caller once the
// cleaning up is done.
void UpdateInstaller::installFile(const QString &packagePath, const QByteArray &expectedSha256)
{
    if (sha256Of(packagePath) != expectedSha256.toLower())
        refuse(
            QStringLiteral("Uppdateringspaketet stämmer inte med den publicerade kontrollsumman."));

    // Every entry is checked before anything is unpacked.
    const QList<Entry> entries = listEntries(packagePath, m_limits);

    // One installer or recovery at a time. A first install has no program folder yet; one
    // made here goes again if nothing is installed.
    const bool madeProgramFolder = kindOf(m_programFolder) == Kind::Missing;
    if (!QDir().mkpath(m_programFolder))
        refuse(QStringLiteral("Uppdateringen kan inte skapa %1.").arg(m_programFolder));
    // Declared before the lock so that it is destroyed after it: the lock file must be gone first,
    // or the folder would not be empty and rmdir would leave it.
    struct RemoveIfUnused {
        QString folder;
        bool made;
        ~RemoveIfUnused()
        {
            if (made)
                QDir().rmdir(folder); // only when empty
        }
    } removeIfUnused{m_programFolder, madeProgramFolder};
    ProgramLock lock(m_programFolder);
    if (!lock.tryLock())
        refuse(QStringLiteral("En annan uppdatering pågår i %1.").arg(m_programFolder));

    const QDir programDir(m_programFolder);
    const QString productFile = QString::fromLatin1(kProductFile);
    Plan plan;
    QSet<QString> seenFolders;
    QSet<QString> seenFiles;
    for (const Entry &entry : entries) {
        // Stricter than relativePath: this also turns down the lock file's name and overlong
        // paths, so the journal holds only what readJournal will accept.
        if (!isInstallerPath(entry.path))
            refuse(QStringLiteral("Uppdateringspaketet har ett namn som inte kan installeras: %1")
                       .arg(entry.path.left(200)));
        const QStringList parts = entry.path.split(QLatin1Char('/'));
        // A file may not stand where a folder is, nor a folder where a file is; links and
        // special files of the program folder are neither replaced nor gone through.
        for (int depth = 1; depth <= parts.size(); ++depth) {
            // For the file "lib/x/a.so" this gives "lib" and "lib/x", which must be folders or
            // missing, then "lib/x/a.so", which must be a plain file or missing.
            const QString relative = parts.mid(0, depth).join(QLatin1Char('/'));
            const bool wantsFolder = depth < parts.size() || entry.folder;
            const Kind there = kindOf(programDir.filePath(relative));
            if (there == Kind::Other)
                refuse(QStringLiteral("Uppdateringen ersätter inga länkar: %1").arg(relative));
            if (there != Kind::Missing && (there == Kind::Folder) != wantsFolder)
                refuse(QStringLiteral("Uppdateringspaketet byter en fil mot en mapp: %1")
                           .arg(relative));
            // Going by depth lists parents before children, which the single-level mkdir later
            // relies on. One entry can add several: "a/b/c/f" in an empty program gives three
            // folders and a file, so the plan may outgrow the package's entry count.
            if (wantsFolder && there == Kind::Missing && !seenFolders.contains(relative)) {
                seenFolders.insert(relative);
                plan.folders << relative;
            }
        }
        // The product file is only read in staging and is never installed. A repeated path is
        // planned once, because its staged file can be moved only once.
        if (!entry.folder && entry.path != productFile && !seenFiles.contains(entry.path)) {
            seenFiles.insert(entry.path);
            plan.files.append({entry.path, kindOf(programDir.filePath(entry.path)) == Kind::File});
        }
    }
    // The recovery takes only journals within these bounds.
    if (plan.files.size() + plan.folders.size() > kMaxJournalEntries ||
        journalOf(plan).size() > kMaxJournalBytes)
        refuse(QStringLiteral("Uppdateringspaketet har för många filer."));

    const QString work = workFolderOf(m_programFolder);
    recoverLocked(m_programFolder, work); // what an earlier, killed install left
    const QString staging = QDir(work).filePath(kStaging);
    // mkdir, unlike mkpath, fails when the folder already exists. That stops the install if the
    // recovery above could not clear or rename the old work folder.
    if (!QDir().mkdir(work) || kindOf(work) != Kind::Folder || !QDir().mkdir(staging))
        refuse(QStringLiteral("Uppdateringen kan inte skapa %1.").arg(work));
    // The program folder's files are still untouched and there is no journal, so removing the work
    // folder is all the cleaning up needed.
    try {
        extract(packagePath, staging, m_limits);
        QFile product(QDir(staging).filePath(productFile));
        // Trimmed, so a final newline in the file does not matter; a package without the file is
        // refused in the same way.
        if (!product.open(QIODevice::ReadOnly) ||
            QString::fromUtf8(product.read(4096)).trimmed() != m_product)
            refuse(QStringLiteral("Uppdateringspaketet är inte till detta program."));
    } catch (...) {
        QDir(work).removeRecursively();
        throw;
    }

    try {
        // Must come before the first change: a kill from here on finds a journal listing
        // everything that may have been altered.
        writeJournal(work, plan);
        step();
        for (const QString &folder : std::as_const(plan.folders)) {
            if (!programDir.mkdir(folder))
                refuse(QStringLiteral("Kan inte skapa %1").arg(folder));
            step();
        }
        const QDir backupDir(QDir(work).filePath(kBackup));
        for (const Plan::File &f : std::as_const(plan.files)) {
            const QString target = programDir.filePath(f.path);
            if (f.replaced) {
                const QString backup = backupDir.filePath(f.path);
                QDir().mkpath(QFileInfo(backup).absolutePath());
                // The old file has to move away first, since QFile::rename will not replace an
                // existing one. Until the next rename the target is missing, and undo recognises
                // that state by the backup.
                if (!QFile::rename(target, backup))
                    refuse(QStringLiteral("Kan inte ersätta %1").arg(f.path));
                step();
            }
            // Staging lies beside the program folder, so this is a rename, never a copy.
            if (!QFile::rename(QDir(staging).filePath(f.path), target))
                refuse(QStringLiteral("Kan inte skriva %1").arg(f.path));
            step();
        }
        // The point of no return for the recovery: killed before this journal is written, the
        // install is undone; killed after it, the new files stay and only the work folder is
        // cleared.
        plan.committed = true;
        writeJournal(work, plan);
        step();
    } catch (...) {
        plan.committed = false;
        // Before the removal below, which would take the backups with it.
        undo(m_programFolder, work, plan);
        QDir(work).removeRecursively();
        throw;
    }
    QDir(work).removeRecursively();
    // The install succeeded, so a program folder made here stays, even if the package held nothing
    // but its product file.
    removeIfUnused.made = false;
    step();
}

} // namespace orvia

/*
 * Moves whole book files between disk and memory as raw bytes, without interpreting the records in
 * them. Reading judges the path through the file system, opens it, compares it with what was
 * judged and returns the entire contents in one array. Writing runs the same kind of checks first,
 * then prepares the new book and the backup as two separate save files and commits them at the
 * very end. Refusals leave as Error exceptions with a Swedish text naming the path, and no state
 * is kept between calls.
 */
#include "common/books/bookfiles.h"

#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvia::books {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The old book's bytes into the backup's temporary file, a piece at a time.
bool copyInto(QFile &from, QSaveFile &to)
{
    // Opens `from` itself but expects `to` to be open already; closing or committing either one is
    // left to the caller.
    if (!from.open(QIODevice::ReadOnly))
        return false;
    QByteArray piece;
    while (!from.atEnd()) {
        piece = from.read(1 << 20);
        // An empty piece before the end means the read failed. Without this test the loop could
        // spin without ever reaching the end.
        if (piece.isEmpty() || to.write(piece) != piece.size())
            return false;
    }
    // Reaching the end is not taken as proof of a full copy; the error state of the source has the
    // last word.
    return from.error() == QFileDevice::NoError;
}

} // namespace

QString backupPath(const QString &path)
{
    const QFileInfo info(path);
    // Only the last extension is replaced: "a.b.dat" gives "a.b.bak". Two books in one folder that
    // differ only in their extension therefore share one backup name.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
}

QByteArray readBookFile(const QString &path, int recordSize, int maxRecords)
{
    const QString where = native(path);
    // Throws and so never returns; each check below can rely on the ones before it having passed.
    const auto fail = [](const QString &message) {
        throw Error(QStringLiteral("I/O-fel: ") + message);
    };
    // Opening a FIFO waits for a writer, and a device or a huge file would be read until memory
    // runs out: what the file is and its length are judged first, from the file system.
    const QFileInfo info(path);
    if (!info.exists())
        fail(QStringLiteral("bokfilen %1 finns inte.").arg(where));
    if (info.isDir())
        fail(QStringLiteral("%1 är en mapp och ingen bokfil.").arg(where));
    if (!info.isFile())
        fail(QStringLiteral("%1 är ingen vanlig fil och kan inte vara en bokfil.").arg(where));
    const qint64 length = info.size();
    // Needs its own test, since 0 % recordSize is 0 and an empty file would pass as whole records.
    if (length == 0)
        fail(QStringLiteral("bokfilen %1 är tom.").arg(where));
    // With records of 1927 bytes, a file of 3854 bytes is two records, while one of 2000 leaves 73
    // over and is refused. `recordSize` must not be zero.
    if (length % recordSize != 0)
        fail(QStringLiteral("%1 är ingen bokfil: %2 byte är inte ett helt antal poster om %3 byte.")
                 .arg(where, QString::number(length), QString::number(recordSize)));
    if (length / recordSize > maxRecords)
        fail(QStringLiteral("bokfilen %1 har %2 övningar. En bok med fler än %3 övningar kan inte "
                            "öppnas.")
                 .arg(where, QString::number(length / recordSize), QString::number(maxRecords)));
    if (!info.isReadable())
        fail(QStringLiteral("bokfilen %1 kan inte läsas: behörighet saknas.").arg(where));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("bokfilen %1 kan inte öppnas.").arg(where));
    // Replaced between the look and the open: not the file that was judged.
    if (file.isSequential() || file.size() != length)
        fail(QStringLiteral("bokfilen %1 ändrades medan den öppnades.").arg(where));
    QByteArray bytes = file.read(length);
    // A read may deliver fewer bytes than asked for; a partial book is refused rather than
    // returned.
    if (bytes.size() != length)
        fail(QStringLiteral("bokfilen %1 kan inte läsas.").arg(where));
    return bytes;
}

void writeBookFile(const QString &path, const QByteArray &bytes)
{
    const auto fail = [&path](const QString &why) {
        throw Error(
            QStringLiteral("I/O-fel: bokfilen %1 kan inte sparas: %2.").arg(native(path), why));
    };
    const QFileInfo book(path);
    const QFileInfo folder(book.absolutePath());
    if (!folder.isDir())
        fail(QStringLiteral("mappen finns inte"));
    if (book.isDir())
        fail(QStringLiteral("det är en mapp"));
    if (book.exists() && !book.isFile())
        fail(QStringLiteral("det är ingen vanlig fil"));
    // The folder itself must be writable, because the save files create their temporary files
    // beside the final ones.
    if (!folder.isWritable())
        fail(QStringLiteral("mappen är skrivskyddad"));
    if (book.exists() && !book.isWritable())
        fail(QStringLiteral("filen är skrivskyddad"));
    const QString backup = backupPath(path);
    const QFileInfo backupInfo(backup);
    // False on a first save, when there is no old book to keep, and when the book's own name ends
    // in ".bak", where the backup path would be the book itself.
    const bool keepsBackup =
        book.exists() && backupInfo.absoluteFilePath() != book.absoluteFilePath();
    if (keepsBackup && backupInfo.exists() && !backupInfo.isFile())
        fail(QStringLiteral("säkerhetskopian %1 är ingen vanlig fil").arg(native(backup)));
    if (keepsBackup && backupInfo.exists() && !backupInfo.isWritable())
        fail(QStringLiteral("säkerhetskopian %1 är skrivskyddad").arg(native(backup)));

    // Until both are committed, a failure leaves the book and its backup as they were: an
    // uncommitted save file is thrown away.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("filen kan inte skapas"));
    if (file.write(bytes) != bytes.size())
        fail(QStringLiteral("filen kan inte skrivas, kanske är disken full"));
    // Declared outside the block so that it lives until the commit at the end, but opened only
    // when a backup is kept.
    QSaveFile newBackup(backup);
    if (keepsBackup) {
        // The copy must be complete before the book is committed, since after that the path holds
        // the new bytes. `old` is closed at the end of this block, so the book is not held open
        // while it is replaced.
        QFile old(path);
        if (!newBackup.open(QIODevice::WriteOnly) || !copyInto(old, newBackup))
            fail(QStringLiteral("säkerhetskopian %1 kan inte skrivas").arg(native(backup)));
    }
    if (!file.commit())
        fail(QStringLiteral("filen kan inte skrivas på sin plats"));
    // Worded apart from `fail`, whose text says the book could not be saved; at this point the new
    // book is already in place.
    if (keepsBackup && !newBackup.commit())
        throw Error(QStringLiteral("I/O-fel: bokfilen %1 är sparad, men säkerhetskopian %2 kunde "
                                   "inte ersättas; den äldre finns kvar.")
                        .arg(native(path), native(backup)));
}

} // namespace orvia::books

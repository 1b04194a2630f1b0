#pragma once

#include <QByteArray>
#include <QString>

namespace orvia::books {

// Reads a book file of whole records of `recordSize` bytes, at most `maxRecords` of them, opened
// for reading only. What the file is and how long it is are asked of the file system before it
// is opened: a folder, a device or a pipe is not opened, and an empty file, one that is not
// whole records or one of too many records is refused without reading a byte. Throws
// orvia::Error, in Swedish, naming the file.
QByteArray readBookFile(const QString &path, int recordSize, int maxRecords);

// Writes a book file so that a failure leaves both the book and its backup as they were and a
// crash leaves either the old or the new book: the new bytes go to a temporary file first; only
// when they are written whole is the old book copied beside its backup, and then the new book
// and the new backup (same name, extension ".bak") each replace their file in one step. Saving
// under a ".bak" name keeps no backup (it would be the file itself). Throws orvia::Error, in
// Swedish, naming the file.
void writeBookFile(const QString &path, const QByteArray &bytes);

// The backup name: the same name with the extension ".bak".
QString backupPath(const QString &path);

} // namespace orvia::books

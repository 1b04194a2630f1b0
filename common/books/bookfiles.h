#pragma once

#include <QByteArray>
#include <QString>

namespace orvia::books {

// Reads a book file, opened for reading only. Throws orvia::Error naming the file.
QByteArray readBookFile(const QString &path);

// Writes a book file so that a crash leaves either the old or the new book: an existing file is
// first copied to its ".bak" backup (replacing an older one), then the new bytes go to a
// temporary file that is renamed into place. Saving under a ".bak" name keeps no backup (it
// would be the file itself). Throws orvia::Error naming the file.
void writeBookFile(const QString &path, const QByteArray &bytes);

// The backup name: the same name with the extension ".bak".
QString backupPath(const QString &path);

} // namespace orvia::books

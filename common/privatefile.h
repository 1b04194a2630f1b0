#pragma once

#include <QByteArray>
#include <QString>

namespace orvia {

// Files about children (backups, exports) are the owner's alone from their first byte: written
// beside `path` and renamed when complete. Throws orvia::Error.
void writePrivateFile(const QString &path, const QByteArray &bytes);

// Makes the folder (and its parents) unless it is there; a folder made here is private, one
// that was there keeps the owner's permissions. Throws orvia::Error.
void makePrivateFolder(const QString &folder);

} // namespace orvia

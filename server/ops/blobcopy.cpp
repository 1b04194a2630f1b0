/*
 * Copies blobs between a store and a folder tree, container by container, and counts what it
 * moved. Names are checked before they become paths, and container names again on the way back.
 * Each blob is held in memory whole while it is copied. An error stops the copy where it stands;
 * what was copied before it stays.
 */
#include "server/ops/blobcopy.h"

#include "common/error.h"
#include "common/privatefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvia::server {
namespace {

// The store's rules for container names, and blob names that stay inside their folder.
bool plainContainer(const QString &name)
{
    // The optional group adds 2 to 62 characters, so a name has 1 or 3 to 63: "a" and "abc" pass,
    // "ab" does not, nor does a hyphen at either end.
    static const QRegularExpression form(QStringLiteral("^[a-z0-9](?:[a-z0-9-]{1,61}[a-z0-9])?$"));
    return form.match(name).hasMatch();
}

bool plainBlob(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u'\0'))
        return false;
    // Empty parts are refused too, so "a//b" and "a/" fail while "a/b.mp3" passes.
    for (const QString &part : name.split(u'/')) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

} // namespace

BlobCopy copyBlobsToFolder(BlobAdmin &store, const QString &folder)
{
    makePrivateFolder(folder);
    BlobCopy copy;
    for (const QString &container : store.containers()) {
        if (!plainContainer(container))
            throw Error(QStringLiteral("The store has a container named \"%1\"").arg(container));
        ++copy.containers;
        for (const QString &name : store.blobs(container)) {
            if (!plainBlob(name))
                throw Error(QStringLiteral("%1 holds a blob named \"%2\", which is no file name")
                                .arg(container, name));
            const QString path = folder + u'/' + container + u'/' + name;
            // A blob name may contain slashes, so the folders in between are made first.
            QDir().mkpath(QFileInfo(path).path());
            const QByteArray bytes = store.blob(container, name);
            writePrivateFile(path, bytes);
            ++copy.blobs;
            copy.bytes += bytes.size();
        }
    }
    return copy;
}

BlobCopy copyFolderToBlobs(const QString &folder, BlobAdmin &store)
{
    const QDir root(folder);
    if (!root.exists())
        throw Error(QStringLiteral("There is no folder %1").arg(folder));
    BlobCopy copy;
    // Files lying directly in the root belong to no container and are not read.
    for (const QString &container :
         root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!plainContainer(container))
            throw Error(QStringLiteral("%1 is not a container's name").arg(container));
        store.ensureContainer(container);
        ++copy.containers;
        const QDir inside(root.filePath(container));
        QDirIterator files(inside.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
            const QByteArray bytes = file.readAll();
            // The path relative to the container's folder is the blob's name again. The folder
            // keeps no content type, so a general one is given.
            store.putBlob(container, inside.relativeFilePath(path), bytes,
                          QByteArrayLiteral("application/octet-stream"));
            ++copy.blobs;
            copy.bytes += bytes.size();
        }
    }
    return copy;
}

} // namespace orvia::server

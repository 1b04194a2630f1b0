#pragma once

#include "server/blob/blobadmin.h"

#include <QString>

namespace orvia::server {

struct BlobCopy {
    int containers = 0;
    int blobs = 0;
    qint64 bytes = 0;
};

// Every container of the blob store (recordings, login code files, published files) into a
// folder, one subfolder per container, readable by its owner only; and back into a store.
// Names that are not plain container or file names are refused rather than written.
BlobCopy copyBlobsToFolder(BlobAdmin &store, const QString &folder);
BlobCopy copyFolderToBlobs(const QString &folder, BlobAdmin &store);

} // namespace orvia::server

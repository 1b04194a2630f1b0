#pragma once

#include "platform/report/report.h"

namespace orvia::report {

// Appends an incremental update to a finished PDF whose trailer then names a new document
// information dictionary with title, author and subject. Throws orvia::Error when the file is
// not a PDF this program wrote or cannot be written.
void addDocumentInfo(const QString &path, const DocumentInfo &info);

} // namespace orvia::report

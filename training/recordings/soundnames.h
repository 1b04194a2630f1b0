#pragma once

#include <QString>
#include <QUrl>

namespace orvia::recordings {

// The word with U+0000..U+001F, '"', '*', '/', ':', '<', '>', '?', '\' and '|' replaced by "_",
// then ".wav"; everything else (case, blanks, letters such as å) stays.
QString soundFileName(const QString &word);
// Base URL + container + "/" + file name, percent-encoded (non-ASCII as UTF-8).
QUrl recordingUrl(const QString &baseUrl, const QString &container, const QString &fileName);

} // namespace orvia::recordings

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace orvia {

// Windows-1252, the single-byte character set of our stored texts: Swedish letters are one byte
// each. A character the set cannot hold is written as '?', one byte per character (a surrogate
// pair counts as one character).
QByteArray toWindows1252(QStringView text);
QString fromWindows1252(QByteArrayView bytes);

// Whether every character of text survives a round trip through Windows-1252.
bool fitsWindows1252(QStringView text);

} // namespace orvia

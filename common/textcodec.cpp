/*
 * Converts between UTF-16 text and Windows-1252 bytes with one table for 0x80..0x9F, which
 * encodeOne searches by character and fromWindows1252 indexes by byte, so both directions agree.
 */
#include "common/textcodec.h"

#include <array>

namespace orvia {
namespace {

// 0x80..0x9F; the five bytes Windows leaves undefined map to the C1 controls of the same value so
// that any byte string survives a round trip.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The index gives the byte: U+20AC at index 0 becomes 0x80, U+0178 at index 31 becomes 0x9F.
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

} // namespace

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Consumes both halves, so the pair gives one '?'. A lone surrogate falls through to
        // encodeOne, which finds no byte for it.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append('?');
            ++i;
            continue;
        }
        const int b = encodeOne(c.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Outside the table's range the byte value is the code point itself.
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

bool fitsWindows1252(QStringView text)
{
    for (QChar c : text) {
        if (encodeOne(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace orvia

/*
 * Translates between the bytes of a book file and lists of spelling or reading records. Each
 * reader checks the total length first, then places a Reader at the start of each record and picks
 * the fields out by fixed offsets; each writer checks the count, allocates a zero-filled buffer
 * and fills it through a Writer using the same offsets. The offset tables are thus shared by both
 * directions, and changing one changes what is read as well as what is written. Exercise numbers
 * follow from positions in both directions.
 */
#include "common/books/bookformat.h"

#include "common/error.h"
#include "common/textcodec.h"

#include <algorithm>
#include <cstring>

namespace orvia::books {
namespace {

// Spelling record layout.
constexpr int spHeading = 6, spLevel = 47, spRows = 49, spRowSize = 85, spLink = 1919;
// Field sizes include the length byte: 31 holds 30 characters, 9 holds 8.
constexpr int spWordField = 31, spPartField = 9;
// Offsets within a row. The word takes bytes 0 to 30 and six parts of 9 follow, so a row is 31 + 6
// * 9 = 85 bytes; 22 rows from 49 end at 1919, where the link begins.
constexpr std::array<int, 6> spPartOffsets = {31, 40, 49, 58, 67, 76};

// Reading record layout.
constexpr int rdHeading = 6, rdLevel = 47, rdType = 49, rdCodes = 51, rdRows = 57, rdRowSize = 133,
              rdColumnHeadings = 2983, rdLink = 3116;
// Offsets within a row, each the sum of the field sizes before it; the last column ends at 112 +
// 21 = 133, the row size.
constexpr std::array<int, 5> rdColumnOffsets = {0, 49, 70, 91, 112};
// Sizes with the length byte included. The column headings use the same sizes as the columns they
// belong to.
constexpr std::array<int, 5> rdColumnFields = {49, 21, 21, 21, 21};
// Counted from the start of the record: 2983 plus the matching column offset. The last one ends at
// 3095 + 21 = 3116, where the link begins.
constexpr std::array<int, 5> rdHeadingOffsets = {2983, 3032, 3053, 3074, 3095};

// A view of one record that neither owns the bytes nor checks bounds. The bytes must outlive it,
// and callers must pass offsets inside a full record, which checkLength makes sure is there.
class Reader {
public:
    explicit Reader(const char *record) : m_p(reinterpret_cast<const unsigned char *>(record)) {}

    // Put together byte by byte, so the result does not depend on the byte order of the machine:
    // 0x2C 0x01 gives 300.
    std::uint16_t u16(int at) const { return std::uint16_t(m_p[at] | (m_p[at + 1] << 8)); }
    std::int32_t i32(int at) const
    {
        // Each byte is widened to unsigned before the shift; a high byte of 0x80 or more would
        // otherwise be shifted into the sign bit of an int.
        const std::uint32_t v = std::uint32_t(m_p[at]) | (std::uint32_t(m_p[at + 1]) << 8) |
                                (std::uint32_t(m_p[at + 2]) << 16) |
                                (std::uint32_t(m_p[at + 3]) << 24);
        return std::int32_t(v);
    }
    // A length byte larger than its field takes the whole field.
    QString text(int at, int field) const
    {
        // In a field of 9, a length byte of 200 is taken as 8, so the text never runs into the
        // next field.
        const int length = std::min<int>(m_p[at], field - 1);
        return fromWindows1252(
            QByteArrayView(reinterpret_cast<const char *>(m_p + at + 1), length));
    }

private:
    const unsigned char *m_p;
};

// The counterpart of Reader, equally without bounds checks. It writes only the bytes it has values
// for and relies on the buffer being zeroed beforehand.
class Writer {
public:
    explicit Writer(char *record) : m_p(reinterpret_cast<unsigned char *>(record)) {}

    void u16(int at, std::uint16_t v)
    {
        m_p[at] = v & 0xFF;
        m_p[at + 1] = v >> 8;
    }
    void i32(int at, std::int32_t value)
    {
        // Shifting the unsigned form keeps the two's complement pattern: -2 is stored as FE FF FF
        // FF.
        const auto v = std::uint32_t(value);
        for (int i = 0; i < 4; ++i)
            m_p[at + i] = (v >> (8 * i)) & 0xFF;
    }
    void u64(int at, std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            m_p[at + i] = (v >> (8 * i)) & 0xFF;
    }
    // Cut to the field; the unused bytes stay zero.
    void text(int at, int field, const QString &value)
    {
        // Cut after the conversion, so the limit counts stored bytes and not UTF-16 units. The
        // largest field is 49, so the length is at most 48 and fits its byte.
        const QByteArray bytes = toWindows1252(value).left(field - 1);
        m_p[at] = std::uint8_t(bytes.size());
        std::memcpy(m_p + at + 1, bytes.constData(), std::size_t(bytes.size()));
    }

private:
    unsigned char *m_p;
};

// Run before any record is touched; `kind` only names the expected sort of book in the message.
// The empty case comes first because a length of 0 would pass the remainder test.
void checkLength(qsizetype length, int recordSize, const char *kind)
{
    if (length == 0)
        throw Error(QStringLiteral("I/O-fel: bokfilen är tom."));
    if (length % recordSize != 0)
        throw Error(QStringLiteral("I/O-fel: filen är ingen %1 (%2 byte är inte ett helt antal "
                                   "poster om %3 byte).")
                        .arg(QLatin1String(kind))
                        .arg(length)
                        .arg(recordSize));
    if (length / recordSize > maxBookExercises)
        throw Error(QStringLiteral("I/O-fel: filen har %1 poster, fler än en bok kan numrera "
                                   "(högst %2).")
                        .arg(length / recordSize)
                        .arg(maxBookExercises));
}

// Past the last number a 65 536th exercise would be written as number 0.
void checkCount(qsizetype count)
{
    if (count > maxBookExercises)
        throw Error(QStringLiteral("Boken har %1 övningar. En bokfil kan numrera högst %2, så "
                                   "boken sparas inte.")
                        .arg(count)
                        .arg(maxBookExercises));
}

} // namespace

QList<SpellingRecord> readSpellingBook(QByteArrayView bytes)
{
    checkLength(bytes.size(), SpellingRecord::size, "Vokla-bokfil");
    QList<SpellingRecord> book;
    const qsizetype count = bytes.size() / SpellingRecord::size;
    book.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        // `count` comes from the checked length, so every record begun here lies wholly inside
        // `bytes`.
        const Reader in(bytes.data() + k * SpellingRecord::size);
        SpellingRecord &r = book.emplace_back();
        r.bookMark = in.i32(0);
        // The number stored at offset 4 is not read. The cast cannot wrap, because checkLength has
        // limited the count to 65535.
        r.number = std::uint16_t(k + 1);
        r.heading = in.text(spHeading, 41);
        r.level = in.u16(spLevel);
        for (int row = 0; row < bookRows; ++row) {
            // Row 2 starts at 49 + 2 * 85 = 219, and its part with index 3 at 219 + 58 = 277.
            const int base = spRows + row * spRowSize;
            r.rows[row].word = in.text(base, spWordField);
            for (int p = 0; p < 6; ++p)
                r.rows[row].parts[p] = in.text(base + spPartOffsets[p], spPartField);
        }
    }
    return book;
}

QByteArray writeSpellingBook(const QList<SpellingRecord> &records)
{
    checkCount(records.size());
    // The zero fill is what Writer::text depends on for the unused tail of each field.
    QByteArray out(records.size() * SpellingRecord::size, '\0');
    for (qsizetype k = 0; k < records.size(); ++k) {
        const SpellingRecord &r = records[k];
        Writer w(out.data() + k * SpellingRecord::size);
        w.i32(0, r.bookMark);
        // `r.number` is ignored; the position decides, so a list that was not renumbered is still
        // written as 1..N.
        w.u16(4, std::uint16_t(k + 1));
        w.text(spHeading, 41, r.heading);
        w.u16(spLevel, r.level);
        for (int row = 0; row < bookRows; ++row) {
            const int base = spRows + row * spRowSize;
            w.text(base, spWordField, r.rows[row].word);
            for (int p = 0; p < 6; ++p)
                w.text(base + spPartOffsets[p], spPartField, r.rows[row].parts[p]);
        }
        // Three records get 1, 1 and 0. Reading skips this field, since the file length already
        // tells how many records there are.
        w.u64(spLink, k + 1 < records.size() ? 1 : 0);
    }
    return out;
}

QList<ReadingRecord> readReadingBook(QByteArrayView bytes)
{
    checkLength(bytes.size(), ReadingRecord::size, "Zerva-bokfil");
    QList<ReadingRecord> book;
    const qsizetype count = bytes.size() / ReadingRecord::size;
    book.reserve(count);
    for (qsizetype k = 0; k < count; ++k) {
        const Reader in(bytes.data() + k * ReadingRecord::size);
        ReadingRecord &r = book.emplace_back();
        r.tag = in.i32(0);
        r.number = std::uint16_t(k + 1);
        r.heading = in.text(rdHeading, 41);
        r.level = in.u16(rdLevel);
        r.type = in.u16(rdType);
        // Three 16-bit values at 51, 53 and 55, ending at 57 where the rows begin.
        for (int c = 0; c < 3; ++c)
            r.codes[c] = in.u16(rdCodes + 2 * c);
        for (int row = 0; row < bookRows; ++row) {
            const int base = rdRows + row * rdRowSize;
            for (int c = 0; c < 5; ++c)
                r.rows[row].columns[c] = in.text(base + rdColumnOffsets[c], rdColumnFields[c]);
        }
        for (int c = 0; c < 5; ++c)
            r.columnHeadings[c] = in.text(rdHeadingOffsets[c], rdColumnFields[c]);
    }
    return book;
}

QByteArray writeReadingBook(const QList<ReadingRecord> &records)
{
    // Ties the offset tables to the row count: 57 + 22 * 133 = 2983. Changing `bookRows` alone
    // stops the build here instead of letting the rows overwrite the column headings.
    static_assert(rdColumnHeadings == rdRows + bookRows * rdRowSize);
    checkCount(records.size());
    QByteArray out(records.size() * ReadingRecord::size, '\0');
    for (qsizetype k = 0; k < records.size(); ++k) {
        const ReadingRecord &r = records[k];
        Writer w(out.data() + k * ReadingRecord::size);
        w.i32(0, r.tag);
        w.u16(4, std::uint16_t(k + 1));
        w.text(rdHeading, 41, r.heading);
        w.u16(rdLevel, r.level);
        w.u16(rdType, r.type);
        for (int c = 0; c < 3; ++c)
            w.u16(rdCodes + 2 * c, r.codes[c]);
        for (int row = 0; row < bookRows; ++row) {
            const int base = rdRows + row * rdRowSize;
            for (int c = 0; c < 5; ++c)
                w.text(base + rdColumnOffsets[c], rdColumnFields[c], r.rows[row].columns[c]);
        }
        // Headings are cut to the same sizes as their columns: 48 characters for the first and 20
        // for the others.
        for (int c = 0; c < 5; ++c)
            w.text(rdHeadingOffsets[c], rdColumnFields[c], r.columnHeadings[c]);
        w.u64(rdLink, k + 1 < records.size() ? 1 : 0);
    }
    return out;
}

} // namespace orvia::books

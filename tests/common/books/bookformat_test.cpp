/*
 * Checks the two fixed-size record layouts, 1927 bytes for spelling and 3124 for reading, in both
 * directions. For reading, records are assembled byte by byte at literal offsets and handed to the
 * reader, so a mistake shared by the reader and writer would still show. For writing, the output
 * is inspected at the same literal offsets and then read and written again, which must give
 * identical bytes. The remaining tests cover the limits: files that are not whole records, and
 * more exercises than a 16-bit number can count.
 */
#include "common/books/bookformat.h"
#include "common/error.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace orvia::books;

namespace {

// A writer of the record layouts built straight from the published offsets, independent of
// the one under test. Unused text bytes are filled with 0xAA to show that readers ignore them.
class RawRecord {
public:
    explicit RawRecord(int size) : m_bytes(size, char(0xAA)) {}
    RawRecord &u16(int at, unsigned v)
    {
        // Low byte first, whatever the byte order of the machine: 200 becomes C8 00.
        m_bytes[at] = char(v & 0xFF);
        m_bytes[at + 1] = char((v >> 8) & 0xFF);
        return *this;
    }
    RawRecord &i32(int at, std::int32_t v)
    {
        std::memcpy(m_bytes.data() + at, &v, 4); // the test machine is little-endian
        return *this;
    }
    RawRecord &u64(int at, std::uint64_t v)
    {
        std::memcpy(m_bytes.data() + at, &v, 8);
        return *this;
    }
    // Latin-1 literals stand for Windows-1252 here ("\xE5" is å).
    RawRecord &text(int at, const char *latin1, int lengthByte = -1)
    {
        // The length is counted up to the first zero byte, so a text with an embedded zero cannot
        // be written this way.
        const auto n = int(std::strlen(latin1));
        m_bytes[at] = char(lengthByte < 0 ? n : lengthByte);
        std::memcpy(m_bytes.data() + at + 1, latin1, std::size_t(n));
        return *this;
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Fills a whole record with empty rows. The 22 rows of 85 bytes start at 49 and end at 49 + 1870 =
// 1919, exactly where the eight-byte link begins, and 1919 + 8 gives the record size 1927.
RawRecord spellingRecord(int number, const char *heading, unsigned level, std::uint64_t link)
{
    RawRecord r(1927);
    r.i32(0, -42).u16(4, unsigned(number)).text(6, heading).u16(47, level).u64(1919, link);
    for (int row = 0; row < 22; ++row) {
        const int base = 49 + 85 * row;
        // Even an empty text needs its length byte set to 0; left as filler it would be read as a
        // length of 170.
        r.text(base, "");
        // Six parts of nine bytes each, a length byte and eight characters, fill the row from 31
        // up to 85. The word before them has 30 characters after its length byte.
        for (int off : {31, 40, 49, 58, 67, 76})
            r.text(base + off, "");
    }
    return r;
}

// The same scheme with other sizes: 22 rows of 133 bytes run from 57 to 2983, the five column
// headings from there to 3116, and the link fills the last eight bytes up to 3124.
RawRecord readingRecord(int number, const char *heading, std::uint64_t link)
{
    RawRecord r(3124);
    r.i32(0, 77).u16(4, unsigned(number)).text(6, heading).u16(47, 4).u16(49, 1);
    r.u16(51, 20).u16(53, 200).u16(55, 0).u64(3116, link);
    for (int row = 0; row < 22; ++row) {
        const int base = 57 + 133 * row;
        // The first column takes 49 bytes, a length byte and 48 characters; the other four take 21
        // each, so 49 + 4 * 21 = 133. The column headings below use the same widths.
        for (int off : {0, 49, 70, 91, 112})
            r.text(base + off, "");
    }
    for (int off : {2983, 3032, 3053, 3074, 3095})
        r.text(off, "");
    return r;
}

} // namespace

TEST(SpellingBookFormat, ReadsAFileFromAnIndependentWriter)
{
    RawRecord first = spellingRecord(7, "Vokaler \xE5\xE4\xF6", 3, 0xDEAD);
    // Row 2 starts at 49 + 170 = 219, so the word lies at 219 and its first two parts at 250 and
    // 259.
    first.text(49 + 85 * 2, "skolan").text(49 + 85 * 2 + 31, "sko").text(49 + 85 * 2 + 40, "lan");
    // The last part of the last row: it starts at 1910 and its nine bytes end right before the
    // link at 1919, so an error in the row stride would show here.
    first.text(49 + 85 * 21 + 76, "sista");
    RawRecord second = spellingRecord(7, "Andra", 12, 0); // duplicate number, level above 9
    second.text(6, "0123456789012345678901234567890123456789", 200); // length beyond field

    const auto book = readSpellingBook(first.bytes() + second.bytes());
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book[0].bookMark, -42);
    // Both records store the number 7, yet they come back as 1 and 2: the reader numbers by
    // position.
    EXPECT_EQ(book[0].number, 1);
    EXPECT_EQ(book[1].number, 2);
    EXPECT_EQ(book[0].heading, QStringLiteral("Vokaler åäö"));
    EXPECT_EQ(book[0].level, 3);
    EXPECT_EQ(book[0].rows[2].word, QStringLiteral("skolan"));
    EXPECT_EQ(book[0].rows[2].parts[0], QStringLiteral("sko"));
    EXPECT_EQ(book[0].rows[2].parts[1], QStringLiteral("lan"));
    EXPECT_EQ(book[0].rows[21].parts[5], QStringLiteral("sista"));
    EXPECT_EQ(book[0].rows[0].word, QString());
    EXPECT_EQ(book[1].level, 12);
    // The stored length of 200 is cut to the 40 characters of the field, so the text does not run
    // into the level at 47.
    EXPECT_EQ(book[1].heading.size(), 40);
}

TEST(ReadingBookFormat, ReadsAFileFromAnIndependentWriter)
{
    RawRecord r = readingRecord(3, "Diagnos", 0);
    r.text(57 + 133 * 4, "ett ord som visas").text(57 + 133 * 4 + 49, "hus");
    r.text(57 + 133 * 4 + 112, "h\xF6s").text(2983, "Ord som ej finns").text(3074, "tj / sj");
    r.text(3095, "abc", 255);

    const auto book = readReadingBook(r.bytes());
    ASSERT_EQ(book.size(), 1);
    const ReadingRecord &b = book[0];
    EXPECT_EQ(b.tag, 77);
    EXPECT_EQ(b.number, 1);
    EXPECT_EQ(b.heading, QStringLiteral("Diagnos"));
    EXPECT_EQ(b.level, 4);
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.codes, (std::array<std::uint16_t, 3>{20, 200, 0}));
    EXPECT_EQ(b.rows[4].columns[0], QStringLiteral("ett ord som visas"));
    EXPECT_EQ(b.rows[4].columns[1], QStringLiteral("hus"));
    EXPECT_EQ(b.rows[4].columns[4], QStringLiteral("hös"));
    EXPECT_EQ(b.columnHeadings[0], QStringLiteral("Ord som ej finns"));
    EXPECT_EQ(b.columnHeadings[3], QStringLiteral("tj / sj"));
    EXPECT_EQ(b.columnHeadings[4].size(), 20); // the length byte 255 takes the whole field
}

TEST(BookFormat, RefusesFilesThatAreNotWholeRecords)
{
    // Besides the empty file there is a part of a record, a record with one byte too many, and the
    // size of one record of the other book type.
    for (int length : {0, 1000, 1928, 3124}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(readSpellingBook(QByteArray(length, '\0')), orvia::Error);
    }
    for (int length : {0, 1927, 3125}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(readReadingBook(QByteArray(length, '\0')), orvia::Error);
    }
}

TEST(SpellingBookFormat, WritesTheLayoutAndCutsTexts)
{
    SpellingRecord a;
    a.bookMark = 1234;
    a.number = 9; // written by position, not by this value
    a.heading = QString(45, QLatin1Char('h'));
    a.level = 5;
    a.rows[3].word = QStringLiteral("bilen");
    a.rows[3].parts = {QStringLiteral("bil"), QStringLiteral("0123456789"), {}, {}, {}, {}};
    a.rows[4].word = QStringLiteral("€ и");
    SpellingRecord b;
    const QByteArray bytes = writeSpellingBook({a, b});

    ASSERT_EQ(bytes.size(), 2 * 1927);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    // Put together byte by byte, so the check holds on a machine of either byte order.
    EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 1234);
    EXPECT_EQ(p[4], 1);
    EXPECT_EQ(p[1927 + 4], 2);
    EXPECT_EQ(p[6], 40);
    EXPECT_EQ(p[47], 5);
    const int row3 = 49 + 85 * 3;
    // The literal is split because b is a hexadecimal digit: written together, the escape would
    // swallow it. The other split literals here have the same reason.
    EXPECT_EQ(bytes.mid(row3, 6), QByteArray("\x05"
                                             "bilen"));
    EXPECT_EQ(p[row3 + 6], 0) << "unused text bytes are zero";
    EXPECT_EQ(bytes.mid(row3 + 40, 9), QByteArray("\x08"
                                                  "01234567"));
    // The euro sign is the single byte 80 in Windows-1252, while the Cyrillic letter has no place
    // there and becomes a question mark.
    EXPECT_EQ(bytes.mid(49 + 85 * 4, 4), QByteArray("\x03\x80 ?"));
    // The link is 1 in the first of the two records and 0 in the last. The explicit size is needed
    // because the bytes contain zeros.
    EXPECT_EQ(bytes.mid(1919, 8), QByteArray("\x01\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(bytes.mid(1927 + 1919, 8), QByteArray(8, '\0'));

    // And back: only the cut texts and the renumbering differ.
    const auto again = readSpellingBook(bytes);
    EXPECT_EQ(again[0].heading, QString(40, QLatin1Char('h')));
    EXPECT_EQ(again[0].rows[3].parts[1], QStringLiteral("01234567"));
    EXPECT_EQ(again[0].number, 1);
    // A second pass changes nothing more, since the texts are already cut and the numbers already
    // follow the positions.
    EXPECT_EQ(writeSpellingBook(again), bytes);
}

TEST(ReadingBookFormat, WritesTheLayoutAndCutsTexts)
{
    ReadingRecord r;
    r.heading = QStringLiteral("Fraser");
    r.level = 9;
    r.type = 2;
    r.codes = {1, 20, 800};
    // 60 and 30 characters are too long for fields of 48 and 20; the length bytes checked below
    // show the cut.
    r.rows[21].columns = {QString(60, QLatin1Char('a')),
                          QStringLiteral("rätt"),
                          QString(30, QLatin1Char('c')),
                          {},
                          QStringLiteral("e")};
    r.columnHeadings = {QStringLiteral("Fras som visas"), QStringLiteral("Rätt ord"),
                        QStringLiteral("Fel ord"), QStringLiteral("Fel ord"),
                        QString(25, QLatin1Char('x'))};
    const QByteArray bytes = writeReadingBook({r});

    ASSERT_EQ(bytes.size(), 3124);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, 608501);
    EXPECT_EQ(p[49], 2);
    EXPECT_EQ(p[51], 1);
    EXPECT_EQ(p[53], 20);
    // 800 needs both bytes, 20 03 in hexadecimal, so this catches a writer that stores only the
    // low one.
    EXPECT_EQ(p[55] | p[56] << 8, 800);
    const int row21 = 57 + 133 * 21;
    EXPECT_EQ(p[row21], 48);
    EXPECT_EQ(bytes.mid(row21 + 49, 5), QByteArray("\x04r\xE4tt"));
    EXPECT_EQ(p[row21 + 70], 20);
    EXPECT_EQ(bytes.mid(row21 + 112, 2), QByteArray("\x01"
                                                    "e"));
    EXPECT_EQ(bytes.mid(2983, 15), QByteArray("\x0E"
                                              "Fras som visas"));
    EXPECT_EQ(p[3095], 20);
    EXPECT_EQ(bytes.mid(3116, 8), QByteArray(8, '\0'));
    EXPECT_EQ(writeReadingBook(readReadingBook(bytes)), bytes);
}

// Exercise numbers are 16 bits: a 65 536th exercise would be written as number 0.
TEST(BookFormat, RefusesToWriteMoreExercisesThanTheFormatCanNumber)
{
    {
        // The inner scope releases this list and the roughly 205 MB of output below before the
        // spelling book is built.
        QList<ReadingRecord> book(65536);
        try {
            writeReadingBook(book);
            FAIL() << "65 536 exercises were written";
        } catch (const orvia::Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Boken har 65536 övningar. En bokfil kan "
                                                  "numrera högst 65535, så boken sparas inte."));
        }
        book.removeLast();
        const QByteArray bytes = writeReadingBook(book);
        // With one exercise removed, the last has index 65534 and number 65535, the highest that
        // fits, stored as FF FF.
        EXPECT_EQ(bytes.mid(65534 * 3124 + 4, 2), QByteArray("\xFF\xFF", 2));
    }
    QList<SpellingRecord> book(65536);
    EXPECT_THROW(writeSpellingBook(book), orvia::Error);
}

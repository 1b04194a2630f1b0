#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace orvia::books {

// Exercise books: a file is a plain run of fixed-size records, little-endian, texts as one length
// byte followed by a fixed Windows-1252 field. docs/books.md pins what the layout leaves open.

inline constexpr int bookRows = 22;
// Exercise numbers are 16 bits: a book holds at most this many exercises.
inline constexpr int maxBookExercises = 65535;

struct SpellingRow {
    QString word;                 // at most 30 characters
    std::array<QString, 6> parts; // at most 8 each
    bool operator==(const SpellingRow &) const = default;
};

struct SpellingRecord {
    static constexpr int size = 1927;
    static constexpr int headingMax = 40;
    static constexpr int wordMax = 30;
    static constexpr int partMax = 8;

    std::int32_t bookMark = 0;
    std::uint16_t number = 1;
    QString heading;
    std::uint16_t level = 1; // 0 = not set
    std::array<SpellingRow, bookRows> rows;
    bool operator==(const SpellingRecord &) const = default;
};

struct ReadingRow {
    // Column 1 (the item shown) at most 48 characters, columns 2..5 at most 20.
    std::array<QString, 5> columns;
    bool operator==(const ReadingRow &) const = default;
};

struct ReadingRecord {
    static constexpr int size = 3124;
    static constexpr std::int32_t createdTag = 608501;
    static constexpr int headingMax = 40;
    static constexpr int firstColumnMax = 48;
    static constexpr int columnMax = 20;

    std::int32_t tag = createdTag;
    std::uint16_t number = 1;
    QString heading;
    std::uint16_t level = 1;
    std::uint16_t type = 0;                  // 0 Vanligt, 1 Diagnos, 2 Fraser, 3 Ordförståelse
    std::array<std::uint16_t, 3> codes = {}; // error types of columns 3..5
    std::array<ReadingRow, bookRows> rows;
    std::array<QString, 5> columnHeadings; // 48, then 20 each
    bool operator==(const ReadingRecord &) const = default;
};

// Exercise numbers are positions in the book: 1..N.
template <typename Record> void renumber(QList<Record> &book)
{
    for (qsizetype i = 0; i < book.size(); ++i)
        book[i].number = std::uint16_t(i + 1);
}

// Parse a whole file. Throws orvia::Error (an input/output error in Swedish) for an empty file,
// one whose length is not a whole number of records or one of more records than a book can
// number; never for the contents of a record.
// Records are numbered 1..N in file order whatever the file says.
QList<SpellingRecord> readSpellingBook(QByteArrayView bytes);
QList<ReadingRecord> readReadingBook(QByteArrayView bytes);

// Texts are cut to their fields; the link field is 1 in every record but the last. Throws
// orvia::Error for more exercises than a book can number.
QByteArray writeSpellingBook(const QList<SpellingRecord> &records);
QByteArray writeReadingBook(const QList<ReadingRecord> &records);

} // namespace orvia::books

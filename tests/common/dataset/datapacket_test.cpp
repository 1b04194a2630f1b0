/*
 * Tests the binary table format from three sides: exact bytes, round trips and refusal of damaged
 * input. The helpers spell out integers, length-prefixed texts and a complete 191-byte header by
 * hand, and the writer's output is compared with that. A broader sample table is written and read
 * back to cover the column types and row states. The damaged packets are made from one valid
 * packet by changing a few bytes at fixed offsets, so those offsets depend on the credential
 * columns and on the header staying 191 bytes long.
 */
#include "common/dataset/datapacket.h"
#include "common/error.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::dataset;

namespace {

FieldDefs credentialFields()
{
    return {FieldDef::text("loginid", 20),  FieldDef::text("guid", 40),
            FieldDef::text("skapad", 45),   FieldDef::text("skapadav", 50),
            FieldDef::text("mittnamn", 50), FieldDef::text("chkkod", 50)};
}

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char((v >> 8) & 0xFF));
}

QByteArray le32(std::int32_t v)
{
    // Masking after the shift keeps negative values right: -1 gives FF FF FF FF.
    return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF);
}

QByteArray shortString(const QByteArray &s)
{
    // The length has one byte, so a text may have at most 255 bytes here.
    return QByteArray(1, char(s.size())) + s;
}

// Written out field by field from the published layout of the credential table.
QByteArray handBuiltCredentialHeader(int rows)
{
    QByteArray h("\x96\x19\xE0\xBD", 4);
    // These fields end at offset 24. The row count lies at 14 and the header length at 22, which
    // the tests below rely on when they patch a packet.
    h += le16(1) + le16(0) + le32(24) + le16(6) + le32(rows) + le32(3) + le16(191);
    const std::pair<const char *, int> columns[] = {{"loginid", 20},  {"guid", 40},
                                                    {"skapad", 45},   {"skapadav", 50},
                                                    {"mittnamn", 50}, {"chkkod", 50}};
    for (const auto &[name, width] : columns) {
        // A column takes 21 bytes plus its name. The six names have 39 letters together, so the
        // header is 24 + 6 * 21 + 39 + 2 = 191 bytes, the last two being the closing zero.
        h += shortString(name) + le16(1) + le16(0x0049) + le16(0) + le16(1);
        h += shortString("WIDTH") + le16(2) + le16(2) + le16(width);
    }
    h += le16(0);
    return h;
}

Table sampleTable()
{
    Table t;
    t.fields = {FieldDef::key("id"),
                FieldDef::of("small", FieldType::Int8u),
                FieldDef::of("mid", FieldType::Int16, Required),
                FieldDef::of("flag", FieldType::Bool),
                FieldDef::of("when", FieldType::DateTime),
                FieldDef::text("name", 10),
                FieldDef::wide("wname", 5),
                FieldDef::of("score", FieldType::Double),
                FieldDef::text("long", 512)};
    // The odd 123 milliseconds would be lost if times were stored in whole seconds.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123);
    // The values sit at the edges: 255 and -32768 are the limits of their types, and 300
    // characters are more than a one-byte length can hold. The modified row goes from no value to
    // a value in two columns, and the deleted row has both a missing value and an empty text.
    t.records = {
        {RowState::Unchanged,
         {1, 255, -32768, true, when, "Åsa", "Ωmega", 2.5, QString(300, 'x')},
         {}},
        {RowState::Inserted, {-1, {}, 7, false, {}, {}, {}, {}, {}}, {}},
        {RowState::Modified,
         {2, 3, 4, true, when, "ny", "b", -0.25, "y"},
         {2, 3, 5, {}, when, "gammal", "b", 1.0, {}}},
        {RowState::Deleted, {3, 0, 0, false, when, "borta", {}, 0.0, ""}, {}},
    };
    return t;
}

} // namespace

TEST(DataPacket, CredentialTableWithAnInsertedRowMatchesTheLayoutByteForByte)
{
    Table t;
    t.fields = credentialFields();
    t.records = {{RowState::Inserted, {"L1", "g", {}, "7", "Åsa @ Skola", "123"}, {}}};

    QByteArray expected = handBuiltCredentialHeader(1);
    ASSERT_EQ(expected.size(), 191);
    // Inserted status; skapad (column 2) has no value: bit 4 of flag byte 0.
    expected += QByteArray("\x04\x10\x00", 3);
    // Five texts for six columns: a column without a value is marked in the flags and takes no
    // bytes of its own. The Å is one byte, as in Windows-1252.
    expected += shortString("L1") + shortString("g") + shortString("7") +
                shortString("\xC5sa @ Skola") + shortString("123");

    // Compared as hexadecimal text so that a failure shows readable bytes.
    EXPECT_EQ(writeDataPacket(t).toHex(' '), expected.toHex(' '));
    EXPECT_EQ(readDataPacket(expected), t);
}

TEST(DataPacket, EmptyCredentialTableIsExactlyTheHeader)
{
    Table t;
    t.fields = credentialFields();
    EXPECT_EQ(writeDataPacket(t), handBuiltCredentialHeader(0));
}

TEST(DataPacket, EveryTypeAndRowStateReadsBackAsWritten)
{
    const Table t = sampleTable();
    const Table back = readDataPacket(writeDataPacket(t));
    EXPECT_EQ(back.fields, t.fields);
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(back.records.size(), t.records.size());
    for (int i = 0; i < t.records.size(); ++i)
        EXPECT_EQ(back.records[i], t.records[i]) << "record " << i;
}

TEST(DataPacket, ModifiedRowStoresOnlyChangedColumns)
{
    Table t;
    t.fields = {FieldDef::text("a", 5), FieldDef::text("b", 5)};
    t.records = {{RowState::Modified, {"same", "new"}, {"same", "old"}}};
    const QByteArray bytes = writeDataPacket(t);
    // The image record: status 8, column 0 unchanged (bit 1), then only "new".
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x08\x02\x03new", 6)));
}

TEST(DataPacket, FilesRoundTripAndMissingFileNamesThePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.idf");
    saveDataPacketFile(path, sampleTable());
    EXPECT_EQ(loadDataPacketFile(path), sampleTable());
    try {
        loadDataPacketFile(dir.filePath("none.idf"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains("none.idf"));
    }
}

TEST(DataPacket, MoreCellsThanAllowedAreRefusedBeforeTheRowsAreRead)
{
    // 2 106 columns of empty cells: 528 bytes a row on disk, far more in memory.
    Table wide;
    for (int c = 0; c < 2106; ++c)
        wide.fields.append(FieldDef::of(QStringLiteral("c%1").arg(c), FieldType::Int32));
    QByteArray bytes = writeDataPacket(wide);
    // The smallest number of rows that goes over the cap: the division rounds down, and one more
    // row passes it.
    const int rows = int(maxPacketCells / 2106) + 1;
    // Each column has two flag bits, the lower meaning no value, so 55 marks four empty columns.
    // 2106 columns need 4212 bits, which is 526 full bytes and half of another.
    QByteArray row(1 + 527, '\x55');
    row[0] = '\0';
    // The last byte covers only two columns, so just bits 0 and 2 are set.
    row[527] = '\x05';
    bytes.reserve(bytes.size() + rows * row.size());
    for (int i = 0; i < rows; ++i)
        bytes += row;
    // The rows really are there and the count agrees with them, so the packet cannot be refused
    // for promising more rows than it has.
    bytes.replace(14, 4, le32(rows));
    EXPECT_THROW(readDataPacket(bytes), Error);
    // The same layout within the cap reads.
    QByteArray fewer = writeDataPacket(wide);
    // The same hand-made row is accepted here, which shows that the refusal above was not caused
    // by a malformed row.
    fewer += row;
    fewer.replace(14, 4, le32(1));
    EXPECT_EQ(readDataPacket(fewer).records.size(), 1);
}

class CorruptPacket : public ::testing::TestWithParam<std::pair<const char *, QByteArray>> {};

TEST_P(CorruptPacket, IsRefusedAsMismatch)
{
    try {
        readDataPacket(GetParam().second);
        FAIL() << "loaded";
    } catch (const Error &e) {
        // Every kind of damage must give this same text, so a case that fails with another error
        // counts as a failure too.
        EXPECT_EQ(e.message(), QString("Mismatch in datapacket"));
    }
}

namespace {

QByteArray validPacket()
{
    Table t;
    t.fields = credentialFields();
    // Every column has a value, so both flag bytes are zero. The row takes 16 bytes: the status at
    // 191, the flags at 192 and 193, and the first text from 194, for 207 in all.
    t.records = {{RowState::Unchanged, {"L1", "g", "s", "7", "n", "c"}, {}}};
    return writeDataPacket(t);
}

QByteArray patched(qsizetype at, const QByteArray &bytes)
{
    QByteArray p = validPacket();
    // Replaces as many bytes as it inserts, so the packet keeps its size and the offsets after the
    // patch still hold.
    p.replace(at, bytes.size(), bytes);
    return p;
}

std::vector<std::pair<const char *, QByteArray>> corruptCases()
{
    const QByteArray ok = validPacket();
    // The first column's name ends at 24 + 8 = 32, with its type code two bytes later and its
    // attribute four. The two text cases differ by one: hexadecimal 15 is 21, over the width of
    // 20, while 14 is exactly 20 and allowed, but only 12 bytes are left after it.
    return {
        {"empty", QByteArray()},
        {"text file", QByteArray("loginid;guid\r\nL1;g\r\n")},
        {"bad signature", patched(0, "\x97")},
        {"bad version", patched(4, le16(2))},
        {"bad fixed size", patched(8, le32(25))},
        {"no columns", patched(12, le16(0))},
        {"negative row count", patched(14, le32(-1))},
        {"more rows than data", patched(14, le32(2))},
        {"huge row count", patched(14, le32(0x7FFFFFFF))},
        {"header length too short", patched(22, le16(100))},
        {"header length past end", patched(22, le16(30000))},
        {"unknown type code", patched(24 + 8 + 2, le16(0x0099))},
        {"unknown attribute", patched(24 + 8 + 4, le16(0x80))},
        {"bad row status", patched(191, "\x05")},
        {"null and unchanged bits", patched(192, "\x03")},
        {"unchanged bit on a plain row", patched(192, "\x02")},
        {"text longer than width", patched(194, "\x15")},
        {"text past end", patched(194, "\x14")},
        {"truncated", ok.left(ok.size() - 1)},
        {"trailing byte", ok + 'x'},
        {"modified image without original", patched(191, "\x08")},
        {"original without image", patched(191, "\x01")},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, CorruptPacket, ::testing::ValuesIn(corruptCases()),
                         [](const auto &info) {
                             QString name = QString::fromLatin1(info.param.first);
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique, so a new case may use spaces but no
                             // other punctuation.
                             name.replace(' ', '_');
                             return name.toStdString();
                         });

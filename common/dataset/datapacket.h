#pragma once

#include "common/dataset/table.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace orvia::dataset {

// The binary data packet our datasets save to and load from (login and credential files).
// Little-endian throughout. The header, the column descriptors and the row layout are fixed by
// the credential table; the choices below are ours and only need to read back what we write.
namespace packet {

constexpr std::uint8_t signature[4] = {0x96, 0x19, 0xE0, 0xBD};
constexpr int fixedHeaderSize = 24;
constexpr std::int32_t flags = 3;

// Row-status byte. A modified row is stored as two records: its original values (Original)
// and then its new image (ModifiedImage) where unchanged columns carry the "unchanged" bit.
enum RowStatus : std::uint8_t {
    Plain = 0,
    Original = 1,
    Deleted = 2,
    Inserted = 4,
    ModifiedImage = 8,
};

// Column type codes; 0x49 is the single-byte text of the credential table.
enum TypeCode : std::uint16_t {
    Int8uCode = 0x0011,
    Int16Code = 0x0012,
    Int32Code = 0x0014,
    KeyCode = 0x0024,
    BoolCode = 0x0031,
    DateTimeCode = 0x0048, // int64 milliseconds since the epoch, UTC
    TextCode = 0x0049,     // Windows-1252, WIDTH property in characters
    WideCode = 0x004A,     // UTF-16LE, WIDTH property in characters
    DoubleCode = 0x0058,   // IEEE 754 binary64
};

// Column attribute bits.
enum Attribute : std::uint16_t { AttrRequired = 1, AttrReadOnly = 2, AttrKey = 4 };

// Texts whose stored length can exceed 255 bytes get a two-byte length prefix.
int lengthPrefixSize(const FieldDef &field);

} // namespace packet

// Throws orvia::Error when the table cannot be expressed (a name or header too long).
QByteArray writeDataPacket(const Table &table);

// Never crashes or loops on hostile input: anything that is not a packet we could have written
// throws orvia::Error("Mismatch in datapacket").
// Packets are local files (credentials, login files): more cells than this are refused.
inline constexpr qint64 maxPacketCells = 5'000'000;
Table readDataPacket(QByteArrayView bytes);

void saveDataPacketFile(const QString &path, const Table &table);
Table loadDataPacketFile(const QString &path);

} // namespace orvia::dataset

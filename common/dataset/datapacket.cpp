/*
 * Converts a Table to and from a little-endian binary packet: a fixed header, one descriptor per
 * field, then records made of a status byte, two-bit field flags and the values present. Both
 * directions share maxStoredBytes and lengthPrefixSize, and typeCode and typeOf must stay
 * inverses, or a written packet could not be read back. Writing patches the header length and
 * record count in afterwards; reading checks the header, then the counts against the input size,
 * and only then the records. A structural fault throws, so a caller gets a whole table or none.
 */
#include "common/dataset/datapacket.h"

#include "common/error.h"
#include "common/textcodec.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <cstring>

namespace orvia::dataset {

using namespace packet;

namespace {

const QString mismatch = QStringLiteral("Mismatch in datapacket");

// Being noreturn, it lets the readers use a value right after its check and end a function without
// a return.
[[noreturn]] void fail()
{
    throw Error(mismatch);
}

std::uint16_t typeCode(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Key:
        return KeyCode;
    case FieldType::Int8u:
        return Int8uCode;
    case FieldType::Int16:
        return Int16Code;
    case FieldType::Int32:
        return Int32Code;
    case FieldType::Bool:
        return BoolCode;
    case FieldType::DateTime:
        return DateTimeCode;
    case FieldType::Text:
        return TextCode;
    case FieldType::Wide:
        return WideCode;
    case FieldType::Double:
        return DoubleCode;
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new type is missing.
    return 0;
}

// The inverse of typeCode. A new field type needs a case in both, and one in writeValue and
// readValue.
std::optional<FieldType> typeOf(std::uint16_t code)
{
    switch (code) {
    case KeyCode:
        return FieldType::Key;
    case Int8uCode:
        return FieldType::Int8u;
    case Int16Code:
        return FieldType::Int16;
    case Int32Code:
        return FieldType::Int32;
    case BoolCode:
        return FieldType::Bool;
    case DateTimeCode:
        return FieldType::DateTime;
    case TextCode:
        return FieldType::Text;
    case WideCode:
        return FieldType::Wide;
    case DoubleCode:
        return FieldType::Double;
    default:
        return std::nullopt;
    }
}

// Width counts characters, and a Wide character takes two bytes: width 100 means 200 bytes, which
// still fits a one-byte length prefix, while width 128 means 256 and needs two.
int maxStoredBytes(const FieldDef &f)
{
    return f.type == FieldType::Wide ? 2 * f.width : f.width;
}

class Writer {
public:
    QByteArray out;

    void u8(std::uint8_t v) { out.append(char(v)); }
    template <typename T> void le(T v)
    {
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        out.append(b, sizeof(T));
    }
    // One length byte followed by Windows-1252 bytes, hence the limit of 255. Empty names are
    // refused here because readDescriptor refuses them too.
    void shortString(const QString &s)
    {
        const QByteArray b = toWindows1252(s);
        if (b.isEmpty() || b.size() > 255)
            throw Error(QStringLiteral("Name '%1' cannot be stored in a data packet").arg(s));
        u8(std::uint8_t(b.size()));
        out.append(b);
    }
};

void writeDescriptor(Writer &w, const FieldDef &f)
{
    w.shortString(f.name);
    w.le<std::int16_t>(1);
    w.le<std::uint16_t>(typeCode(f));
    // Translated bit by bit, so the in-memory flags can be renumbered without changing the file
    // format.
    std::uint16_t attrs = 0;
    if (f.flags & Required)
        attrs |= AttrRequired;
    if (f.flags & ReadOnly)
        attrs |= AttrReadOnly;
    if (f.flags & KeyField)
        attrs |= AttrKey;
    w.le<std::uint16_t>(attrs);
    if (f.isText()) {
        // The width is stored as a signed 16-bit number and the byte limit applies after doubling,
        // so a Wide field can have at most 16383 characters.
        if (f.width < 1 || maxStoredBytes(f) > 32767)
            throw Error(QStringLiteral("Field '%1' has no storable width").arg(f.name));
        w.le<std::int16_t>(1);
        w.shortString(QStringLiteral("WIDTH"));
        // The length of the value comes first and its type second, the order readProperty expects;
        // here both happen to be 2.
        w.le<std::int16_t>(2);
        w.le<std::int16_t>(2);
        w.le<std::int16_t>(std::int16_t(f.width));
    } else {
        w.le<std::int16_t>(0);
    }
}

void writeValue(Writer &w, const FieldDef &f, const QVariant &v)
{
    switch (f.type) {
    case FieldType::Key:
    case FieldType::Int32:
        w.le<std::int32_t>(v.toInt());
        break;
    case FieldType::Int16:
        w.le<std::int16_t>(std::int16_t(v.toInt()));
        break;
    case FieldType::Int8u:
        w.u8(std::uint8_t(v.toInt()));
        break;
    case FieldType::Bool:
        w.u8(v.toBool() ? 1 : 0);
        break;
    case FieldType::DateTime:
        // Stored as milliseconds since the epoch, so the time zone of the value is not kept;
        // reading gives the same instant in local time.
        w.le<std::int64_t>(v.toDateTime().toMSecsSinceEpoch());
        break;
    case FieldType::Double: {
        const double d = v.toDouble();
        std::uint64_t bits;
        // The bits are copied into an integer so that a double goes through the same little-endian
        // writing as the other numbers.
        std::memcpy(&bits, &d, sizeof bits);
        w.le<std::uint64_t>(bits);
        break;
    }
    case FieldType::Text:
    case FieldType::Wide: {
        QByteArray b;
        // Cut to the declared width before encoding, because readValue rejects a text longer than
        // its field allows.
        const QString s = v.toString().left(f.width);
        if (f.type == FieldType::Text) {
            b = toWindows1252(s);
        } else {
            b.resize(s.size() * 2);
            qToLittleEndian<char16_t>(s.utf16(), s.size(), b.data());
        }
        // The prefix size follows from the field's width, not from this value's length; the reader
        // knows only the width when it reaches the prefix.
        if (lengthPrefixSize(f) == 1)
            w.u8(std::uint8_t(b.size()));
        else
            w.le<std::uint16_t>(std::uint16_t(b.size()));
        w.out.append(b);
        break;
    }
    }
}

// In Qt 6 a variant holding an invalid QDateTime is not null by itself, so it is tested
// separately. An empty string does not count as null and is written with length 0.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull() ||
           (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid());
}

// Writes the status, the flags of all fields, then the values of the present ones. The original is
// passed only for the second record of a modified row, which leaves out what did not change.
void writeRecord(Writer &w, const FieldDefs &fields, std::uint8_t status, const RowValues &values,
                 const RowValues *original)
{
    w.u8(status);
    const int n = int(fields.size());
    // Four fields share a byte, rounded up: 6 fields take (6 + 3) / 4 = 2 bytes.
    QByteArray flagBytes((n + 3) / 4, '\0');
    QList<bool> present(n, false);
    for (int j = 0; j < n; ++j) {
        // A row with fewer values than fields is filled up with nulls.
        const QVariant v = j < values.size() ? values[j] : QVariant();
        int bits = 0;
        // Flag 0 means a value follows, 1 null and 2 same as the original. The comparison comes
        // first, so null is written only for a field not already found unchanged.
        if (original && j < original->size() && sameValue(v, (*original)[j]))
            bits = 2;
        else if (isNull(v))
            bits = 1;
        else
            present[j] = true;
        // Field 5 goes into byte 1, shifted left by 2; the lowest two bits of a byte belong to its
        // first field.
        flagBytes[j / 4] = char(flagBytes[j / 4] | (bits << (2 * (j % 4))));
    }
    w.out.append(flagBytes);
    for (int j = 0; j < n; ++j) {
        if (present[j])
            writeValue(w, fields[j], values[j]);
    }
}

// A forward cursor over bytes it does not own: the views it returns are valid only while the input
// buffer lives. Reads go through take, which holds the one bounds check.
class Reader {
public:
    explicit Reader(QByteArrayView b) : m_b(b) {}

    qsizetype pos() const { return m_pos; }
    bool atEnd() const { return m_pos == m_b.size(); }
    QByteArrayView take(qsizetype n)
    {
        // Compares with what is left instead of adding to the position, so a large count cannot
        // overflow. Negative counts do occur, since property lengths are signed.
        if (n < 0 || n > m_b.size() - m_pos)
            fail();
        QByteArrayView v = m_b.sliced(m_pos, n);
        m_pos += n;
        return v;
    }
    std::uint8_t u8() { return std::uint8_t(take(1)[0]); }
    template <typename T> T le() { return qFromLittleEndian<T>(take(sizeof(T)).data()); }
    QByteArrayView shortString() { return take(u8()); }

private:
    QByteArrayView m_b;
    qsizetype m_pos = 0;
};

struct Property {
    QByteArray name;
    std::int16_t type;
    QByteArrayView value;
};

// Reads a property without judging it. The stored length lets callers step over properties they do
// not know.
Property readProperty(Reader &r)
{
    Property p;
    p.name = r.shortString().toByteArray();
    const auto len = r.le<std::int16_t>();
    p.type = r.le<std::int16_t>();
    p.value = r.take(len);
    return p;
}

FieldDef readDescriptor(Reader &r)
{
    FieldDef f;
    const QByteArrayView name = r.shortString();
    if (name.isEmpty())
        fail();
    f.name = fromWindows1252(name);
    if (r.le<std::int16_t>() != 1)
        fail();
    const auto type = typeOf(r.le<std::uint16_t>());
    if (!type)
        fail();
    f.type = *type;
    const auto attrs = r.le<std::uint16_t>();
    // An unknown attribute bit makes the packet invalid rather than being dropped silently.
    if (attrs & ~(AttrRequired | AttrReadOnly | AttrKey))
        fail();
    f.flags = ((attrs & AttrRequired) ? Required : 0) | ((attrs & AttrReadOnly) ? ReadOnly : 0) |
              ((attrs & AttrKey) ? KeyField : 0);
    const auto props = r.le<std::int16_t>();
    if (props < 0)
        fail();
    for (int i = 0; i < props; ++i) {
        const Property p = readProperty(r);
        if (p.name == "WIDTH") {
            // Accepted only on text fields, as a two-byte value of type 2, and not again once a
            // width has been set.
            if (!f.isText() || p.type != 2 || p.value.size() != 2 || f.width != 0)
                fail();
            f.width = qFromLittleEndian<std::int16_t>(p.value.data());
        }
    }
    // Also catches a text field whose descriptor carried no WIDTH, and a negative width.
    if (f.isText() && (f.width < 1 || maxStoredBytes(f) > 32767))
        fail();
    return f;
}

QVariant readValue(Reader &r, const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Key:
    case FieldType::Int32:
        return int(r.le<std::int32_t>());
    case FieldType::Int16:
        return int(r.le<std::int16_t>());
    case FieldType::Int8u:
        return int(r.u8());
    case FieldType::Bool: {
        const auto b = r.u8();
        // Only 0 and 1 are accepted, so a misaligned read is more likely to be noticed here.
        if (b > 1)
            fail();
        return b == 1;
    }
    case FieldType::DateTime: {
        const QDateTime dt = QDateTime::fromMSecsSinceEpoch(r.le<std::int64_t>());
        if (!dt.isValid())
            fail();
        return dt;
    }
    case FieldType::Double: {
        const auto bits = r.le<std::uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case FieldType::Text:
    case FieldType::Wide: {
        const int len = lengthPrefixSize(f) == 1 ? r.u8() : r.le<std::uint16_t>();
        // The declared width bounds the stored length, so a field never holds more than the writer
        // would have put there.
        if (len > maxStoredBytes(f))
            fail();
        const QByteArrayView b = r.take(len);
        if (f.type == FieldType::Text)
            return fromWindows1252(b);
        // UTF-16 units take two bytes each, so an odd length cannot be a Wide text.
        if (len % 2)
            fail();
        QString s(len / 2, Qt::Uninitialized);
        qFromLittleEndian<char16_t>(b.data(), len / 2, s.data());
        return s;
    }
    }
    fail();
}

// One record as stored. A modified row takes two of these, which readDataPacket joins into a
// single Record.
struct RawRecord {
    std::uint8_t status;
    RowValues values;
    QList<bool> unchanged;
};

RawRecord readRecord(Reader &r, const FieldDefs &fields)
{
    RawRecord rec;
    rec.status = r.u8();
    if (rec.status != Plain && rec.status != Original && rec.status != Deleted &&
        rec.status != Inserted && rec.status != ModifiedImage)
        fail();
    const int n = int(fields.size());
    const QByteArrayView flagBytes = r.take((n + 3) / 4);
    rec.values.resize(n);
    rec.unchanged.resize(n);
    for (int j = 0; j < n; ++j) {
        const int bits = (std::uint8_t(flagBytes[j / 4]) >> (2 * (j % 4))) & 3;
        // 3 has no meaning, and 2 refers to the record before, so it is valid only in a modified
        // image.
        if (bits == 3 || (bits == 2 && rec.status != ModifiedImage))
            fail();
        rec.unchanged[j] = bits == 2;
        // Values follow in field order without gaps, so they must be read in this loop's order.
        // Null and unchanged fields have no bytes and stay invalid variants for now.
        if (bits == 0)
            rec.values[j] = readValue(r, fields[j]);
    }
    // Unused flag bits of the last byte must be clear.
    if (n % 4 && (std::uint8_t(flagBytes[n / 4]) >> (2 * (n % 4))) != 0)
        fail();
    return rec;
}

} // namespace

int packet::lengthPrefixSize(const FieldDef &field)
{
    return maxStoredBytes(field) <= 255 ? 1 : 2;
}

QByteArray writeDataPacket(const Table &table)
{
    Writer w;
    for (auto b : signature)
        w.u8(b);
    w.le<std::int16_t>(1);
    w.le<std::int16_t>(0);
    w.le<std::int32_t>(fixedHeaderSize);
    if (table.fields.isEmpty() || table.fields.size() > 32767)
        throw Error(QStringLiteral("A data packet needs between 1 and 32767 columns"));
    w.le<std::int16_t>(std::int16_t(table.fields.size()));
    // The record count and the header length are not known yet: zeros hold their places and are
    // overwritten below at the remembered offsets.
    const qsizetype rowCountAt = w.out.size();
    w.le<std::int32_t>(0);
    w.le<std::int32_t>(flags);
    const qsizetype headerLengthAt = w.out.size();
    w.le<std::int16_t>(0);
    for (const FieldDef &f : table.fields)
        writeDescriptor(w, f);
    // No properties for the table as a whole. The count is written all the same, as the reader
    // expects it to end the header.
    w.le<std::int16_t>(0);
    // The header length is a signed 16-bit number, so this check must come before the cast below.
    if (w.out.size() > 32767)
        throw Error(QStringLiteral("The columns do not fit in a data packet header"));
    qToLittleEndian<std::int16_t>(std::int16_t(w.out.size()), w.out.data() + headerLengthAt);

    std::int32_t records = 0;
    for (const Record &rec : table.records) {
        switch (rec.state) {
        case RowState::Unchanged:
            writeRecord(w, table.fields, Plain, rec.values, nullptr);
            break;
        case RowState::Inserted:
            writeRecord(w, table.fields, Inserted, rec.values, nullptr);
            break;
        case RowState::Deleted:
            writeRecord(w, table.fields, Deleted, rec.values, nullptr);
            break;
        case RowState::Modified:
            // The old values go first and the changed ones directly after; the reader depends on
            // the two being adjacent.
            writeRecord(w, table.fields, Original, rec.original, nullptr);
            writeRecord(w, table.fields, ModifiedImage, rec.values, &rec.original);
            // The header counts stored records, not rows: one unchanged and one modified row give
            // 3.
            ++records;
            break;
        }
        ++records;
    }
    qToLittleEndian<std::int32_t>(records, w.out.data() + rowCountAt);
    return w.out;
}

Table readDataPacket(QByteArrayView bytes)
{
    Reader r(bytes);
    for (auto b : signature) {
        if (r.u8() != b)
            fail();
    }
    if (r.le<std::int16_t>() != 1 || r.le<std::int16_t>() != 0 ||
        r.le<std::int32_t>() != fixedHeaderSize)
        fail();
    const auto columns = r.le<std::int16_t>();
    const auto rows = r.le<std::int32_t>();
    r.le<std::int32_t>(); // packet flags: informative only
    const auto headerLength = r.le<std::int16_t>();
    // The least possible header is the fixed part plus the two-byte count of table properties.
    if (columns < 1 || rows < 0 || headerLength < fixedHeaderSize + 2 ||
        headerLength > bytes.size())
        fail();

    Table table;
    // A reader of its own, ending where the header ends, keeps a wrong descriptor from running on
    // into the records.
    Reader header(bytes.first(headerLength));
    header.take(fixedHeaderSize);
    QSet<QString> names;
    for (int i = 0; i < columns; ++i) {
        FieldDef f = readDescriptor(header);
        // Names must be unique regardless of case.
        if (names.contains(f.name.toLower()))
            fail();
        names.insert(f.name.toLower());
        table.fields.append(f);
    }
    const auto tableProps = header.le<std::int16_t>();
    if (tableProps < 0)
        fail();
    for (int i = 0; i < tableProps; ++i)
        readProperty(header);
    // The descriptors must fill the stated header length exactly.
    if (!header.atEnd())
        fail();

    // This reader has passed only the fixed fields, so it skips the descriptors that the other one
    // has read.
    r.take(headerLength - r.pos());
    // Refused before anything is allocated: every row takes at least its status and flag
    // bytes, so a count the file cannot hold is a lie; and the cells are capped, because an
    // empty cell costs far more in memory than on disk.
    const qint64 minimumRowBytes = 1 + (columns + 3) / 4;
    // With 6 columns a row takes at least 1 + 2 = 3 bytes, so 100 rows need 300 bytes after the
    // header. The products are 64-bit, as rows times columns can exceed 32 bits.
    if (qint64(rows) * minimumRowBytes > qint64(bytes.size()) - r.pos() ||
        qint64(rows) * columns > maxPacketCells)
        fail();
    // Counts stored records, so the table can end up with fewer rows than the header states.
    for (std::int32_t i = 0; i < rows; ++i) {
        RawRecord raw = readRecord(r, table.fields);
        Record rec;
        rec.values = raw.values;
        switch (raw.status) {
        case Plain:
            break;
        case Inserted:
            rec.state = RowState::Inserted;
            break;
        case Deleted:
            rec.state = RowState::Deleted;
            break;
        // An image is consumed together with its original below; one met here has no original
        // before it.
        case ModifiedImage:
            fail();
        case Original: {
            // Advances the loop's own counter for the second record of the pair. An original that
            // is the last record has no image and is refused.
            if (++i >= rows)
                fail();
            RawRecord image = readRecord(r, table.fields);
            if (image.status != ModifiedImage)
                fail();
            rec.state = RowState::Modified;
            rec.original = raw.values;
            rec.values = image.values;
            for (int j = 0; j < rec.values.size(); ++j) {
                // Flag 2 carried no value, so the field is filled from the original, which may
                // itself be null.
                if (image.unchanged[j])
                    rec.values[j] = rec.original[j];
            }
            break;
        }
        }
        table.records.append(std::move(rec));
    }
    // Bytes left after the last record mean that the count or the sizes were wrong.
    if (!r.atEnd())
        fail();
    return table;
}

void saveDataPacketFile(const QString &path, const Table &table)
{
    // Encoded before the file is opened, so a table that cannot be stored leaves the disk
    // untouched. QSaveFile then replaces the old file only on commit.
    const QByteArray bytes = writeDataPacket(table);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()));
}

Table loadDataPacketFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file %1. %2").arg(path, file.errorString()));
    // The temporary byte array lives until the call returns, which is long enough because the
    // table keeps its own strings, not views.
    return readDataPacket(file.readAll());
}

} // namespace orvia::dataset

/*
 * Converts datasets between memory and JSON. Field definitions come first in each direction: a row
 * travels as a bare array, so its values get their names and types only from their position in the
 * field list. Tables, change logs and apply results are all built from the same row and field
 * converters. Table text has a second writer that appends bytes directly instead of building a
 * JSON tree, and its output has to stay readable by the same table reader. Readers check shape and
 * type here, then leave the final form of a value to dataset::normalizedValue.
 */
#include "common/wire/datasetjson.h"

#include "common/wire/remoteerror.h"
#include "common/wire/typedvalue.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace orvia::wire {
namespace {

using dataset::FieldDef;
using dataset::FieldType;
using dataset::RowState;

// Being noreturn lets value-returning readers end in this call without a return statement after
// it.
[[noreturn]] void malformed(const QString &what)
{
    throw RemoteError(ErrorKind::BadRequest, QStringLiteral("Malformed dataset: %1").arg(what));
}

// Writer and reader both search this one list, so a type's wire name is the same in each
// direction. A new field type needs an entry here as well as a case in the value switches below.
const QList<QPair<FieldType, QString>> &typeNames()
{
    static const QList<QPair<FieldType, QString>> names{
        {FieldType::Key, QStringLiteral("key")},
        {FieldType::Int8u, QStringLiteral("int8u")},
        {FieldType::Int16, QStringLiteral("int16")},
        {FieldType::Int32, QStringLiteral("int32")},
        {FieldType::Bool, QStringLiteral("bool")},
        {FieldType::DateTime, QStringLiteral("datetime")},
        {FieldType::Text, QStringLiteral("text")},
        {FieldType::Wide, QStringLiteral("wide")},
        {FieldType::Double, QStringLiteral("double")}};
    return names;
}

// A type without an entry gives an empty name, which typeFromName refuses on the receiving side.
QString typeName(FieldType type)
{
    for (const auto &[t, name] : typeNames()) {
        if (t == type)
            return name;
    }
    return QString();
}

FieldType typeFromName(const QString &name)
{
    for (const auto &[t, n] : typeNames()) {
        if (n == name)
            return t;
    }
    malformed(QStringLiteral("unknown field type"));
}

// Unchanged leaves the switch and shares the final return, so a state outside the enum would also
// read "unchanged".
QString stateName(RowState s)
{
    switch (s) {
    case RowState::Inserted:
        return QStringLiteral("inserted");
    case RowState::Modified:
        return QStringLiteral("modified");
    case RowState::Deleted:
        return QStringLiteral("deleted");
    case RowState::Unchanged:
        break;
    }
    return QStringLiteral("unchanged");
}

// Compares against stateName, so the spellings exist only once. Unchanged is left out of the loop
// on purpose: a change log entry marked "unchanged" is refused like any unknown word.
RowState stateFromName(const QString &name)
{
    for (RowState s : {RowState::Inserted, RowState::Modified, RowState::Deleted}) {
        if (stateName(s) == name)
            return s;
    }
    malformed(QStringLiteral("unknown change state"));
}

} // namespace

QJsonArray fieldsToJson(const dataset::FieldDefs &fields)
{
    QJsonArray out;
    for (const FieldDef &f : fields) {
        QJsonObject o{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), typeName(f.type)}};
        // Width and flags are written only when they carry information; fieldsFromJson reads a
        // missing one as 0.
        if (f.isText())
            o.insert(QStringLiteral("width"), f.width);
        if (f.flags)
            o.insert(QStringLiteral("flags"), static_cast<int>(f.flags));
        out.append(o);
    }
    return out;
}

dataset::FieldDefs fieldsFromJson(const QJsonArray &json)
{
    dataset::FieldDefs fields;
    for (const QJsonValue &v : json) {
        const QJsonObject o = v.toObject();
        FieldDef f;
        f.name = o.value(QStringLiteral("name")).toString();
        if (f.name.isEmpty())
            malformed(QStringLiteral("field without a name"));
        f.type = typeFromName(o.value(QStringLiteral("type")).toString());
        f.width = o.value(QStringLiteral("width")).toInt(0);
        const int flags = o.value(QStringLiteral("flags")).toInt(0);
        // Flags must fit three bits, so 7 passes and 8 is refused. Checking before the cast
        // matters: 256 would otherwise shrink to 0 in a std::uint8_t and pass unnoticed.
        if (flags < 0 || flags > 7 || f.width < 0)
            malformed(QStringLiteral("bad field %1").arg(f.name));
        f.flags = static_cast<std::uint8_t>(flags);
        fields.append(f);
    }
    return fields;
}

// Works on the field's declared type, not on the type the QVariant happens to hold, so the value
// is converted where the two differ.
QJsonValue fieldValueToJson(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (field.type) {
    case FieldType::Key:
    case FieldType::Int8u:
    case FieldType::Int16:
    case FieldType::Int32:
        return value.toInt();
    case FieldType::Bool:
        return value.toBool();
    case FieldType::DateTime:
        return dateTimeToWire(value.toDateTime());
    case FieldType::Text:
    case FieldType::Wide:
        return value.toString();
    case FieldType::Double:
        return value.toDouble();
    }
    return QJsonValue::Null;
}

// Works in two stages: the switch checks that the JSON has the kind the field needs, then
// normalizedValue brings the raw value into the field's own form. A null or absent value returns
// early as an invalid QVariant and passes through neither stage.
QVariant fieldValueFromJson(const FieldDef &field, const QJsonValue &json)
{
    if (json.isNull() || json.isUndefined())
        return QVariant();
    QVariant raw;
    switch (field.type) {
    case FieldType::Key:
    case FieldType::Int8u:
    case FieldType::Int16:
    case FieldType::Int32: {
        const double d = json.toDouble(std::nan(""));
        // 2.5 fails because floor gives 2. The bound of 2^31 on the magnitude keeps the cast to
        // qint64 well in range; it is not the limit of the narrower field types.
        if (!json.isDouble() || d != std::floor(d) || std::abs(d) > 2147483648.0)
            malformed(QStringLiteral("%1 needs a whole number").arg(field.name));
        raw = static_cast<qint64>(d);
        break;
    }
    case FieldType::Bool:
        if (!json.isBool())
            malformed(QStringLiteral("%1 needs true or false").arg(field.name));
        raw = json.toBool();
        break;
    case FieldType::DateTime: {
        const QDateTime dt = dateTimeFromWire(json.toString());
        // The isString test separates a wrong JSON kind from text, since toString gives an empty
        // string for a number or an object.
        if (!json.isString() || !dt.isValid())
            malformed(QStringLiteral("%1 needs a date and time").arg(field.name));
        raw = dt;
        break;
    }
    case FieldType::Text:
    case FieldType::Wide:
        if (!json.isString())
            malformed(QStringLiteral("%1 needs text").arg(field.name));
        raw = json.toString();
        break;
    case FieldType::Double:
        if (!json.isDouble())
            malformed(QStringLiteral("%1 needs a number").arg(field.name));
        raw = json.toDouble();
        break;
    }
    // normalizedValue reports a bad value as a plain Error; it is rethrown as a RemoteError so
    // callers meet one kind of failure. The checks above throw outside this try, so their messages
    // are not wrapped a second time.
    try {
        return dataset::normalizedValue(field, raw);
    } catch (const Error &e) {
        malformed(e.message());
    }
}

QJsonArray rowToJson(const dataset::FieldDefs &fields, const dataset::RowValues &row)
{
    QJsonArray out;
    // The loop follows the fields, not the row: value(i) past the end of a short row gives an
    // invalid QVariant and so null, which keeps the array as long as rowFromJson demands.
    for (int i = 0; i < fields.size(); ++i)
        out.append(fieldValueToJson(fields[i], row.value(i)));
    return out;
}

dataset::RowValues rowFromJson(const dataset::FieldDefs &fields, const QJsonValue &json)
{
    const QJsonArray a = json.toArray();
    // The isArray test is needed besides the size: a non-array converts to an empty array, which
    // would match an empty field list.
    if (!json.isArray() || a.size() != fields.size())
        malformed(QStringLiteral("a row must hold one value per field"));
    dataset::RowValues row;
    row.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        row.append(fieldValueFromJson(fields[i], a[i]));
    return row;
}

// Sends current values only; record states and original values are not part of a table packet.
QJsonObject tableToJson(const dataset::Table &table)
{
    QJsonArray rows;
    for (const dataset::Record &r : table.records)
        rows.append(rowToJson(table.fields, r.values));
    return {{QStringLiteral("fields"), fieldsToJson(table.fields)}, {QStringLiteral("rows"), rows}};
}

namespace {

// Copies unescaped stretches in one go instead of byte by byte. For a"b the loop stops at index 1,
// appends a, sets plain to 2 and writes \"; the append after the loop then adds b.
void appendJsonString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    qsizetype plain = 0; // start of the run that needs no escape
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // Unsigned, because the bytes of a non-ASCII character are 0x80 or more; as negative chars
        // they would fall below 0x20 and be escaped as control characters.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(utf8.constData() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(utf8.constData() + plain, utf8.size() - plain);
    out += '"';
}

template <typename Number> void appendNumber(QByteArray &out, Number n)
{
    // Ample for an int, whose longest text, -2147483648, has 11 characters. to_chars writes no
    // terminator, so the length comes from the returned pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
}

// Fills from the right and pads with zeros: value 7 with count 2 writes 7, then 0, giving "07".
// The value must not be negative, and digits beyond count are dropped.
void appendDigits(char *at, int value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// The wire's "yyyy-MM-ddTHH:mm:ss.zzz", written digit by digit: the format parser of
// QDateTime::toString costs more per value than the database took to read it.
void appendDateTime(QByteArray &out, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Only years 0 to 9999 fit the four-digit slot; other years and invalid values take the slower
    // general route.
    if (!value.isValid() || d.year() < 0 || d.year() > 9999) {
        appendJsonString(out, dateTimeToWire(value));
        return;
    }
    // The 26 bytes are 25 characters with both quotes, plus the terminator that the final append
    // leaves out. The opening quote shifts each offset by one, so the month, at 5 in the bare
    // text, is written at 6.
    char text[26] = "\"0000-00-00T00:00:00.000\"";
    appendDigits(text + 1, d.year(), 4);
    appendDigits(text + 6, d.month(), 2);
    appendDigits(text + 9, d.day(), 2);
    appendDigits(text + 12, t.hour(), 2);
    appendDigits(text + 15, t.minute(), 2);
    appendDigits(text + 18, t.second(), 2);
    appendDigits(text + 21, t.msec(), 3);
    out.append(text, 25);
}

// The text twin of fieldValueToJson: a change to how a type is written there must be made here
// too, or the two table forms will differ.
void appendFieldValue(QByteArray &out, const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        out += "null";
        return;
    }
    switch (field.type) {
    case FieldType::Key:
    case FieldType::Int8u:
    case FieldType::Int16:
    case FieldType::Int32:
        appendNumber(out, value.toInt());
        return;
    case FieldType::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case FieldType::DateTime:
        appendDateTime(out, value.toDateTime());
        return;
    case FieldType::Text:
    case FieldType::Wide:
        appendJsonString(out, value.toString());
        return;
    // QJsonDocument takes an array or an object, not a bare number, so 1.5 is written as [1.5] and
    // the brackets are then cut off.
    case FieldType::Double:
        break;
    }
    // As QJsonDocument writes a double (shortest form, no infinities).
    out += QJsonDocument(QJsonArray{value.toDouble()})
               .toJson(QJsonDocument::Compact)
               .chopped(1)
               .mid(1);
}

} // namespace

QByteArray tableToJsonText(const dataset::Table &table, const std::function<void()> &everyRows)
{
    QByteArray out = QByteArrayLiteral("{\"fields\":");
    out += QJsonDocument(fieldsToJson(table.fields)).toJson(QJsonDocument::Compact);
    out += ",\"rows\":[";
    const qsizetype fields = table.fields.size();
    for (qsizetype r = 0; r < table.records.size(); ++r) {
        // The first call comes after 1023 complete rows and later ones 1024 rows apart; a table of
        // 1000 rows makes none. The callback runs between rows, and if it throws, the text so far
        // is discarded.
        if (everyRows && r % 1024 == 1023)
            everyRows();
        const dataset::RowValues &row = table.records[r].values;
        out += r == 0 ? "[" : ",[";
        for (qsizetype i = 0; i < fields; ++i) {
            if (i > 0)
                out += ',';
            // Cells missing from a short row become null, as in rowToJson.
            appendFieldValue(out, table.fields[i], i < row.size() ? row[i] : QVariant());
        }
        out += ']';
    }
    out += "]}";
    return out;
}

dataset::Table tableFromJson(const QJsonObject &json)
{
    dataset::Table t;
    // Must come before the rows, which are decoded against it. A missing "fields" gives an empty
    // list, and then any row holding a value is refused.
    t.fields = fieldsFromJson(json.value(QStringLiteral("fields")).toArray());
    for (const QJsonValue &v : json.value(QStringLiteral("rows")).toArray())
        t.records.append({RowState::Unchanged, rowFromJson(t.fields, v), {}});
    return t;
}

// Anything that is neither null nor a QString goes out through toInt, so true becomes 1. The names
// are object keys: of two parameters with the same name, the later one replaces the earlier.
QJsonObject paramsToJson(const dataset::Params &params)
{
    QJsonObject o;
    for (const dataset::Param &p : params) {
        if (!p.value.isValid() || p.value.isNull())
            o.insert(p.name, QJsonValue::Null);
        else if (p.value.metaType().id() == QMetaType::QString)
            o.insert(p.name, p.value.toString());
        else
            o.insert(p.name, p.value.toInt());
    }
    return {{QStringLiteral("params"), o}};
}

dataset::Params paramsFromJson(const QJsonObject &json)
{
    dataset::Params params;
    const QJsonObject o = json.value(QStringLiteral("params")).toObject();
    // Walks the object in key order, so the parameters may come back in another order than they
    // were sent; look them up by name, not by position. Fractions, booleans, arrays and numbers
    // too large for the cast to int are refused.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isNull())
            params.append({it.key(), QVariant()});
        else if (v.isString())
            params.append({it.key(), v.toString()});
        else if (v.isDouble() && v.toDouble() == std::floor(v.toDouble()) &&
                 std::abs(v.toDouble()) <= 2147483647.0)
            params.append({it.key(), static_cast<int>(v.toDouble())});
        else
            malformed(QStringLiteral("parameter %1").arg(it.key()));
    }
    return params;
}

QJsonObject deltaToJson(const dataset::Delta &delta)
{
    QJsonArray changes;
    for (const dataset::Record &r : delta.changes) {
        QJsonObject c{{QStringLiteral("state"), stateName(r.state)},
                      {QStringLiteral("values"), rowToJson(delta.fields, r.values)}};
        // Only a modified row carries its old values separately; deltaFromJson requires them for
        // that state and ignores them for the others.
        if (r.state == RowState::Modified)
            c.insert(QStringLiteral("original"), rowToJson(delta.fields, r.original));
        changes.append(c);
    }
    return {{QStringLiteral("fields"), fieldsToJson(delta.fields)},
            {QStringLiteral("changes"), changes}};
}

dataset::Delta deltaFromJson(const QJsonObject &json)
{
    dataset::Delta d;
    d.fields = fieldsFromJson(json.value(QStringLiteral("fields")).toArray());
    for (const QJsonValue &v : json.value(QStringLiteral("changes")).toArray()) {
        const QJsonObject c = v.toObject();
        dataset::Record r;
        // An entry that is not an object reads as an empty one, so its state is an empty text and
        // is refused here.
        r.state = stateFromName(c.value(QStringLiteral("state")).toString());
        r.values = rowFromJson(d.fields, c.value(QStringLiteral("values")));
        if (r.state == RowState::Modified)
            r.original = rowFromJson(d.fields, c.value(QStringLiteral("original")));
        d.changes.append(r);
    }
    return d;
}

QJsonObject applyResultToJson(const dataset::FieldDefs &fields, const dataset::ApplyResult &r)
{
    QJsonArray saved;
    // An empty row is written as null rather than skipped, so each saved entry keeps its index.
    for (const dataset::RowValues &row : r.saved)
        saved.append(row.isEmpty() ? QJsonValue(QJsonValue::Null)
                                   : QJsonValue(rowToJson(fields, row)));
    QJsonObject o{{QStringLiteral("saved"), saved}};
    o.insert(QStringLiteral("refused"),
             r.refused() ? QJsonValue(QJsonObject{{QStringLiteral("index"), r.refusedIndex},
                                                  {QStringLiteral("message"), r.message}})
                         : QJsonValue(QJsonValue::Null));
    return o;
}

dataset::ApplyResult applyResultFromJson(const dataset::FieldDefs &fields, const QJsonObject &json)
{
    dataset::ApplyResult r;
    const QJsonValue refused = json.value(QStringLiteral("refused"));
    // A refusal takes precedence: the function returns without reading "saved". A missing index
    // becomes -1 and is refused, while 0 is valid and means the first row.
    if (refused.isObject()) {
        r.refusedIndex = refused.toObject().value(QStringLiteral("index")).toInt(-1);
        r.message = refused.toObject().value(QStringLiteral("message")).toString();
        if (r.refusedIndex < 0)
            malformed(QStringLiteral("refused row without index"));
        return r;
    }
    // Turns null back into an empty row, so [null, [5]] gives two entries, the first of them
    // empty.
    for (const QJsonValue &v : json.value(QStringLiteral("saved")).toArray())
        r.saved.append(v.isNull() ? dataset::RowValues() : rowFromJson(fields, v));
    return r;
}

} // namespace orvia::wire

/*
 * Brings loosely typed QVariants into the one stored form each field type has, and compares values
 * already in that form. normalizedValue settles null first, then picks a rule by field type; the
 * whole-number types share one range-checked helper, and refusals go through badValue, which
 * throws an Error naming the field. sameValue and compareValues do no validation, so their
 * operands should already have passed normalizedValue for the same field. Nothing here keeps state
 * between calls.
 */
#include "common/dataset/field.h"

#include "common/error.h"

#include <QDateTime>

#include <limits>

namespace orvia::dataset {

FieldDef FieldDef::text(const QString &name, int width, std::uint8_t flags)
{
    return FieldDef{name, FieldType::Text, width, flags};
}

FieldDef FieldDef::wide(const QString &name, int width, std::uint8_t flags)
{
    return FieldDef{name, FieldType::Wide, width, flags};
}

FieldDef FieldDef::of(const QString &name, FieldType type, std::uint8_t flags)
{
    return FieldDef{name, type, 0, flags};
}

// The type alone already makes isKey() true; the flags (2 | 4 = 6) add read-only and set the key
// bit explicitly as well.
FieldDef FieldDef::key(const QString &name)
{
    return FieldDef{name, FieldType::Key, 0, std::uint8_t(ReadOnly | KeyField)};
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Key:
        return QStringLiteral("key");
    case FieldType::Int8u:
        return QStringLiteral("int8u");
    case FieldType::Int16:
        return QStringLiteral("int16");
    case FieldType::Int32:
        return QStringLiteral("int32");
    case FieldType::Bool:
        return QStringLiteral("bool");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Text:
        return QStringLiteral("text");
    case FieldType::Wide:
        return QStringLiteral("wide");
    case FieldType::Double:
        return QStringLiteral("double");
    }
    return {};
}

namespace {

// Never returns, so a branch of a value-returning function can end with this call.
[[noreturn]] void badValue(const FieldDef &field, const QVariant &value)
{
    throw Error(QStringLiteral("'%1' is not a valid value for field '%2' (%3)")
                    .arg(value.toString(), field.name, fieldTypeName(field.type)));
}

// Both bounds are inclusive. Text may carry surrounding blanks, so " 42 " gives 42, but an empty
// text fails to parse and is refused rather than taken as null.
QVariant integer(const FieldDef &field, const QVariant &value, qint64 low, qint64 high)
{
    bool ok = false;
    qint64 v = 0;
    if (value.typeId() == QMetaType::QString) {
        v = value.toString().trimmed().toLongLong(&ok);
    } else if (value.typeId() == QMetaType::Bool) {
        v = value.toBool() ? 1 : 0;
        ok = true;
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // The round trip through qint64 refuses fractions instead of rounding them: 3.0 passes,
        // while 3.5 becomes 3 and no longer compares equal.
        ok = d == double(qint64(d));
        v = qint64(d);
    } else {
        v = value.toLongLong(&ok);
    }
    if (!ok || v < low || v > high)
        badValue(field, value);
    // The narrowing loses nothing as long as callers pass bounds within 32 bits, as
    // normalizedValue does.
    return QVariant(int(v));
}

} // namespace

QVariant normalizedValue(const FieldDef &field, const QVariant &value)
{
    // Null passes for every type, even on a required field; this function does not look at the
    // flags.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Key:
    case FieldType::Int32:
        return integer(field, value, std::numeric_limits<qint32>::min(),
                       std::numeric_limits<qint32>::max());
    case FieldType::Int16:
        return integer(field, value, -32768, 32767);
    case FieldType::Int8u:
        return integer(field, value, 0, 255);
    case FieldType::Bool: {
        // Text is matched against four words because "false" must not count as true merely for
        // being non-empty. Other types use Qt's conversion, so the number 2 is true while the text
        // "2" is refused.
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            if (s == u"true" || s == u"1")
                return true;
            if (s == u"false" || s == u"0")
                return false;
            badValue(field, value);
        }
        if (!value.canConvert<bool>())
            badValue(field, value);
        return value.toBool();
    }
    case FieldType::DateTime: {
        QDateTime dt = value.typeId() == QMetaType::QString
                           ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs)
                           : value.toDateTime();
        if (!dt.isValid())
            badValue(field, value);
        return dt;
    }
    case FieldType::Text:
    case FieldType::Wide: {
        const QString s = value.toString();
        // Overlong text is cut silently, not refused: with width 5, "abcdefg" is stored as
        // "abcde". Width 0 means no limit, which is what FieldDef::of leaves.
        return field.width > 0 && s.size() > field.width ? s.left(field.width) : s;
    }
    case FieldType::Double: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            badValue(field, value);
        return d;
    }
    }
    return {};
}

// Text equality is case-sensitive here, unlike in compareValues: "Abc" and "abc" sort as equal but
// are not the same value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn;
    return a == b;
}

int compareValues(FieldType type, const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Comparing instead of subtracting gives the sign without any risk of overflow at the ends of
    // the range.
    auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case FieldType::Key:
    case FieldType::Int8u:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Bool:
        return three(a.toLongLong(), b.toLongLong());
    case FieldType::Double:
        return three(a.toDouble(), b.toDouble());
    case FieldType::DateTime:
        // Milliseconds since the epoch put times from different time zones in their true order.
        return three(a.toDateTime().toMSecsSinceEpoch(), b.toDateTime().toMSecsSinceEpoch());
    case FieldType::Text:
    case FieldType::Wide:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    }
    return 0;
}

// Names match without regard to case; the first match wins, and -1 means there is none.
int fieldIndex(const FieldDefs &fields, QStringView name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace orvia::dataset

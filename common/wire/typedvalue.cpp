/*
 * Converts typed values between QVariant and JSON, as an object with its type name or as a bare
 * value whose type the caller knows. The object form builds on the bare form, and both directions
 * treat null as "no value". Reading is strict: a JSON value that does not fit its declared type
 * ends in malformed(), which throws, so a caller never receives a half-read value.
 */
#include "common/wire/typedvalue.h"

#include "common/wire/remoteerror.h"

#include <QJsonObject>

#include <limits>

namespace orvia::wire {
namespace {

// Marked noreturn because the checks below go straight on after calling it; typedValueFromJson
// dereferences its optional on that understanding.
[[noreturn]] void malformed(const QString &what)
{
    throw RemoteError(ErrorKind::BadRequest, QStringLiteral("Malformed value: %1").arg(what));
}

} // namespace

QString valueTypeName(ValueType type)
{
    switch (type) {
    case ValueType::Int32:
        return QStringLiteral("int32");
    case ValueType::Text:
        return QStringLiteral("text");
    case ValueType::DateTime:
        return QStringLiteral("datetime");
    case ValueType::Bool:
        return QStringLiteral("bool");
    }
    return QString();
}

std::optional<ValueType> valueTypeFromName(const QString &name)
{
    for (ValueType t : {ValueType::Int32, ValueType::Text, ValueType::DateTime, ValueType::Bool}) {
        if (valueTypeName(t) == name)
            return t;
    }
    return std::nullopt;
}

QString dateTimeToWire(const QDateTime &value)
{
    // The format has no zone part, so the clock time is written as it stands: five past seven in
    // the morning on 5 March 2024 becomes "2024-03-05T07:05:00.000".
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

namespace {

// The wire's own form read digit by digit: QDateTime::fromString with a format builds a parser
// for every value, which made reading a few hundred rows take tens of milliseconds.
QDateTime fixedFormDateTime(const QString &text)
{
    // 23 is 10 characters of date, the T and 12 of time. The length is tested first, so the fixed
    // positions read here and below exist.
    if (text.size() != 23 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'.')
        return {};
    bool ok = true;
    // A character that is no digit only clears ok; the number computed from it is meaningless and
    // is dropped by the test of ok below.
    const auto number = [&](int from, int length) {
        int v = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                ok = false;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    // Digits in the right places can still name an impossible date or time, such as 30 February or
    // hour 24.
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

QDateTime dateTimeFromWire(const QString &text)
{
    QDateTime dt = fixedFormDateTime(text);
    if (dt.isValid())
        return dt;
    // Slower parsing for texts that are not in the fixed form, for example ISO text without
    // milliseconds. If this fails too, the invalid result is what tells the caller.
    dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt;
}

QJsonValue valueToJson(ValueType type, const QVariant &value)
{
    // Has to come before the switch: toInt() and toBool() would turn a missing value into 0 or
    // false.
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (type) {
    case ValueType::Int32:
        return value.toInt();
    case ValueType::Text:
        return value.toString();
    case ValueType::DateTime:
        return dateTimeToWire(value.toDateTime());
    case ValueType::Bool:
        return value.toBool();
    }
    return QJsonValue::Null;
}

QVariant valueFromJson(ValueType type, const QJsonValue &json)
{
    if (json.isNull() || json.isUndefined())
        return QVariant();
    switch (type) {
    case ValueType::Int32: {
        if (!json.isDouble())
            malformed(QStringLiteral("int32 expected"));
        const double d = json.toDouble();
        // JSON numbers are doubles. Comparing with the truncated number refuses fractions (5.5
        // against 5), and the limits refuse whole numbers that do not fit, such as 2147483648.
        if (d != static_cast<double>(static_cast<qint64>(d)) ||
            d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
            malformed(QStringLiteral("int32 out of range"));
        return QVariant(static_cast<qint32>(d));
    }
    case ValueType::Text:
        if (!json.isString())
            malformed(QStringLiteral("text expected"));
        return QVariant(json.toString());
    case ValueType::DateTime: {
        // JSON that is not a string becomes an invalid date-time here, so it shares the error of
        // unreadable text.
        const QDateTime dt = json.isString() ? dateTimeFromWire(json.toString()) : QDateTime();
        if (!dt.isValid())
            malformed(QStringLiteral("datetime expected"));
        return QVariant(dt);
    }
    case ValueType::Bool:
        if (!json.isBool())
            malformed(QStringLiteral("bool expected"));
        return QVariant(json.toBool());
    }
    return QVariant();
}

QJsonValue toJson(const TypedValue &value)
{
    return QJsonObject{{QStringLiteral("type"), valueTypeName(value.type)},
                       {QStringLiteral("value"), valueToJson(value.type, value.value)}};
}

TypedValue typedValueFromJson(const QJsonValue &json)
{
    if (!json.isObject())
        malformed(QStringLiteral("object expected"));
    const QJsonObject o = json.toObject();
    // A missing or non-text "type" reads as an empty string, which matches no type name and is
    // refused below.
    const auto type = valueTypeFromName(o.value(QStringLiteral("type")).toString());
    if (!type)
        malformed(QStringLiteral("unknown type"));
    // A missing "value" is undefined JSON and gives a null value of the declared type, not an
    // error.
    return {*type, valueFromJson(*type, o.value(QStringLiteral("value")))};
}

} // namespace orvia::wire

#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

namespace orvia::wire {

// The value types of method parameters and results.
enum class ValueType { Int32, Text, DateTime, Bool };

QString valueTypeName(ValueType type);
std::optional<ValueType> valueTypeFromName(const QString &name);

// A value with its declared type; a null QVariant travels as "no value".
struct TypedValue {
    ValueType type = ValueType::Text;
    QVariant value;

    static TypedValue int32(qint32 v) { return {ValueType::Int32, QVariant(v)}; }
    static TypedValue text(const QString &v) { return {ValueType::Text, QVariant(v)}; }
    static TypedValue dateTime(const QDateTime &v) { return {ValueType::DateTime, QVariant(v)}; }
    static TypedValue boolean(bool v) { return {ValueType::Bool, QVariant(v)}; }
    static TypedValue null(ValueType t) { return {t, QVariant()}; }

    bool isNull() const { return !value.isValid() || value.isNull(); }
    bool operator==(const TypedValue &other) const = default;
};

// Date-times travel as local ISO text with milliseconds and without a zone.
QString dateTimeToWire(const QDateTime &value);
QDateTime dateTimeFromWire(const QString &text); // invalid QDateTime when malformed

// {"type": "int32", "value": 5}; throws RemoteError(BadRequest) on a malformed value.
QJsonValue toJson(const TypedValue &value);
TypedValue typedValueFromJson(const QJsonValue &json);
// The bare JSON of a value of a known type (rows of datasets use it).
QJsonValue valueToJson(ValueType type, const QVariant &value);
QVariant valueFromJson(ValueType type, const QJsonValue &json); // throws RemoteError(BadRequest)

} // namespace orvia::wire

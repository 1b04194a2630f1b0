#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace orvia::dataset {

// The type words of our datasets, plus Double for scores.
enum class FieldType : std::uint8_t {
    Key,
    Int8u,
    Int16,
    Int32,
    Bool,
    DateTime,
    Text,
    Wide,
    Double
};

enum FieldFlag : std::uint8_t {
    NoFlags = 0,
    Required = 1,
    ReadOnly = 2,
    KeyField = 4,
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Int32;
    int width = 0; // characters, Text and Wide only
    std::uint8_t flags = NoFlags;

    bool required() const { return flags & Required; }
    bool readOnly() const { return flags & ReadOnly; }
    // A key identifies a row when it is refetched or kept across a refresh.
    bool isKey() const { return (flags & KeyField) || type == FieldType::Key; }
    bool isText() const { return type == FieldType::Text || type == FieldType::Wide; }

    static FieldDef text(const QString &name, int width, std::uint8_t flags = NoFlags);
    static FieldDef wide(const QString &name, int width, std::uint8_t flags = NoFlags);
    static FieldDef of(const QString &name, FieldType type, std::uint8_t flags = NoFlags);
    // A server-assigned key: read-only and a key, as every provider declares them.
    static FieldDef key(const QString &name);

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

using FieldDefs = QList<FieldDef>;

// One value per field, in field order; an invalid QVariant is null.
using RowValues = QList<QVariant>;

QString fieldTypeName(FieldType type);

// The value as this field stores it: integers as int (range-checked), Int8u as int 0..255, Bool
// as bool, DateTime as QDateTime, texts cut to the width, Double as double. Null stays null.
// Throws orvia::Error naming the field when the value cannot be converted or is out of range.
QVariant normalizedValue(const FieldDef &field, const QVariant &value);

// Equality of two stored values of one field (null equals only null).
bool sameValue(const QVariant &a, const QVariant &b);

// Ordering of stored values of one field type; null sorts first.
int compareValues(FieldType type, const QVariant &a, const QVariant &b);

int fieldIndex(const FieldDefs &fields, QStringView name);

} // namespace orvia::dataset

// Date-times as the protocol writes them, read back by the quick path and by Qt's parser alike.
#include "common/wire/datasetjson.h"
#include "common/wire/typedvalue.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace orvia;

TEST(WireDateTime, TheFixedFormReadsAsQtsParserReadsIt)
{
    for (const char *text :
         {"2026-12-14T00:00:00.000", "2027-01-03T23:59:59.999", "2024-02-29T12:30:05.042",
          // Not the fixed form, or not a date: Qt's parser decides (ISO without milliseconds
          // is still read, the rest is no date-time).
          "2026-12-14T10:00:00", "2023-02-29T12:00:00.000", "2026-12-14 10:00:00.000",
          "2026-1a-14T10:00:00.000", "", "yesterday"}) {
        const QString s = QString::fromLatin1(text);
        // The expectation is built in the order the reader has to match: the exact form first,
        // then ISO. 2026-12-14T10:00:00 lacks milliseconds, so the first parse fails and
        // Qt::ISODate supplies the value; for "yesterday" both fail, and an invalid result is
        // expected.
        QDateTime expected = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (!expected.isValid())
            expected = QDateTime::fromString(s, Qt::ISODate);
        EXPECT_EQ(wire::dateTimeFromWire(s), expected) << text;
        // Equality of two QDateTime values compares the moment, not how it is specified, so the
        // time spec needs a check of its own.
        EXPECT_EQ(wire::dateTimeFromWire(s).timeSpec(), expected.timeSpec()) << text;
    }
    // Seven milliseconds must be written as 007; a writer that dropped the leading zeros would not
    // survive this round trip.
    const QDateTime moment(QDate(2026, 12, 14), QTime(23, 59, 59, 7));
    EXPECT_EQ(wire::dateTimeFromWire(wire::dateTimeToWire(moment)), moment);
}

TEST(WireTableText, IsWhatQtsJsonWriterWritesForEveryFieldType)
{
    using dataset::FieldDef;
    using dataset::FieldType;
    dataset::Table table;
    table.fields = {FieldDef::key(QStringLiteral("id")),
                    FieldDef::of(QStringLiteral("liten"), FieldType::Int8u),
                    FieldDef::of(QStringLiteral("kort"), FieldType::Int16),
                    FieldDef::of(QStringLiteral("tal"), FieldType::Int32, dataset::Required),
                    FieldDef::of(QStringLiteral("ja"), FieldType::Bool),
                    FieldDef::of(QStringLiteral("när"), FieldType::DateTime),
                    FieldDef::text(QStringLiteral("text"), 40),
                    FieldDef::wide(QStringLiteral("bred"), 80),
                    FieldDef::of(QStringLiteral("andel"), FieldType::Double)};
    const auto row = [](QVariantList values) {
        return dataset::Record{dataset::RowState::Unchanged, values, {}};
    };
    // The first row holds the limits and the characters JSON must escape. The smallest Int32 is
    // written as -2147483647 - 1 because 2147483648 does not fit an int. Row two sets a null
    // string beside an empty one.
    table.records = {
        row({1, 255, -32768, -2147483647 - 1, true,
             QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7, 42)),
             QStringLiteral("\"citat\" \\ snedstreck\n\t\r\b\f\x01\x1f\x7f"),
             QStringLiteral("Åsa, Östen och Ärla 😀"), 0.1}),
        row({2, QVariant(), QVariant(), 2147483647, false, QDateTime(QDate(1, 1, 1), QTime(0, 0)),
             QString(), QStringLiteral(""), 5.0}),
        row({3, 0, 0, 0, QVariant(), QDateTime(), QStringLiteral("ü"), QVariant(), 1e300}),
        row({4})}; // a short row: the rest is null
    EXPECT_EQ(wire::tableToJsonText(table).toStdString(),
              QJsonDocument(wire::tableToJson(table)).toJson(QJsonDocument::Compact).toStdString());
    int called = 0;
    // Enough rows to make the writer call back while it works; the text must stay the same with a
    // callback given.
    table.records = QList<dataset::Record>(3000, table.records[0]);
    EXPECT_EQ(wire::tableToJsonText(table, [&] { ++called; }),
              QJsonDocument(wire::tableToJson(table)).toJson(QJsonDocument::Compact));
    // 3000 rows give exactly two calls, so a changed reporting interval in the writer must be
    // followed here.
    EXPECT_EQ(called, 2);
}

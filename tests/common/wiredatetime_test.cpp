// Date-times as the protocol writes them, read back by the quick path and by Qt's parser alike.
#include "common/wire/typedvalue.h"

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
        QDateTime expected = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (!expected.isValid())
            expected = QDateTime::fromString(s, Qt::ISODate);
        EXPECT_EQ(wire::dateTimeFromWire(s), expected) << text;
        EXPECT_EQ(wire::dateTimeFromWire(s).timeSpec(), expected.timeSpec()) << text;
    }
    const QDateTime moment(QDate(2026, 12, 14), QTime(23, 59, 59, 7));
    EXPECT_EQ(wire::dateTimeFromWire(wire::dateTimeToWire(moment)), moment);
}

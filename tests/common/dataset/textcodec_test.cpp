/*
 * Checks the Windows-1252 conversion both ways: Swedish letters and typographic signs take one
 * byte each, characters outside the set become question marks, and all 256 byte values survive
 * decoding and encoding.
 */
#include "common/textcodec.h"

#include <gtest/gtest.h>

using namespace orvia;

TEST(TextCodec, SwedishLettersAreOneByteEachAndRoundTrip)
{
    const QString text = QStringLiteral("Åsa Öberg @ Skäggetorps skola, € – ”citat”");
    const QByteArray bytes = toWindows1252(text);
    EXPECT_EQ(bytes.size(), text.size());
    // The escape \xC5 ends at the "s", which is no hex digit, so the literal holds five bytes: C5
    // 73 61 20 D6.
    EXPECT_EQ(bytes.left(5), QByteArray("\xC5sa \xD6", 5));
    EXPECT_EQ(std::uint8_t(bytes[bytes.indexOf('\x80')]), 0x80); // euro sign
    EXPECT_EQ(fromWindows1252(bytes), text);
    EXPECT_TRUE(fitsWindows1252(text));
}

TEST(TextCodec, CharactersOutsideTheSetBecomeOneQuestionMark)
{
    // Greek, CJK and an emoji (a surrogate pair): one '?' per character.
    const QString text = QStringLiteral("aΩ中") + QString::fromUtf8("\xF0\x9F\x98\x80") + "b";
    EXPECT_EQ(toWindows1252(text), QByteArray("a???b"));
    EXPECT_FALSE(fitsWindows1252(text));
}

TEST(TextCodec, EveryByteDecodesAndEncodesBackToItself)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = fromWindows1252(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(toWindows1252(decoded), all);
}

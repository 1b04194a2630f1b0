/*
 * Pins down the codes that LoginCode makes from a file location and a key, and the shape a
 * location must have. The encipher and decipher calls work on given bytes and can be compared with
 * fixed codes, while encode adds padding that differs from call to call and decode strips it
 * again.
 */
#include "common/logincode.h"

#include <gtest/gtest.h>

using namespace orvia;

namespace {
const QString kKey = QStringLiteral("OrviaKodNyckel1");
}

// Expected codes come from an independent implementation of the cipher written from its
// description (16-bit arithmetic, key bytes mixed with each plaintext byte).
TEST(LoginCode, EnciphersAsTheReferenceDoes)
{
    // Each byte becomes two letters between the equals signs: the five bytes of the second row
    // give ten. Its literal is split because \x03B would be read as a single hex escape.
    const struct {
        QByteArray plain;
        const char *code;
    } cases[] = {
        {QByteArray("!\x02ljud12345/idf_orvabc_123.idf\x03~"),
         "==jhjdmnffeibcjmmlbhoipiingilkalnmfnmikblkjikbkmaofheemkladchgikio=="},
        {QByteArray("A\x02x\x03"
                    "B"),
         "==phepaedlen=="},
        {QByteArray("#$%\x02\xe5\xe4\xf6\x03}|{"), "==jfclaidmigmmhmjgnpiafl=="},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LoginCode::encipher(c.plain, kKey), QString::fromLatin1(c.code));
        EXPECT_EQ(LoginCode::decipher(QString::fromLatin1(c.code), kKey), c.plain);
    }
    // Only the text between the bytes 2 and 3 comes back; the ! and ~ around them are padding.
    EXPECT_EQ(
        LoginCode::decode(
            QStringLiteral("==jhjdmnffeibcjmmlbhoipiingilkalnmfnmikblkjikbkmaofheemkladchgikio=="),
            kKey),
        QStringLiteral("ljud12345/idf_orvabc_123.idf"));
}

TEST(LoginCode, RoundTripsWithFreshPaddingEachTime)
{
    const QString location = QStringLiteral("ljud7-1234567/idf_orvk2m9_-55321.idf");
    const QString a = LoginCode::encode(location, kKey);
    const QString b = LoginCode::encode(location, kKey);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QLatin1String("==")) && a.endsWith(QLatin1String("==")));
    EXPECT_EQ(LoginCode::decode(a, kKey), location);
    EXPECT_EQ(LoginCode::decode(b, kKey), location);
    EXPECT_NE(LoginCode::decode(a, QStringLiteral("AnnanNyckel1234")), location);
    // With the widest padding a 492-character text is the longest that always fits.
    EXPECT_LE(LoginCode::encode(QString(492, QLatin1Char('x')), kKey).size(), 1004);
    // 1004 characters are four equals signs and 500 bytes. Here 497 characters, two marker bytes
    // and one padding byte on either side would make 501.
    EXPECT_ANY_THROW(LoginCode::encode(QString(497, QLatin1Char('x')), kKey));
}

TEST(LoginCode, MalformedCodesDecodeToNothing)
{
    // The last code is the valid one from above without its final letter, which leaves nine
    // letters that cannot be paired.
    for (const char *code : {"", "====", "==abc==", "==zz==", "==ab cd==", "==phepaedle=="})
        EXPECT_FALSE(LoginCode::decode(QString::fromLatin1(code), kKey).has_value()) << code;
}

TEST(LoginCode, OnlyAFileInAContainerIsALocation)
{
    const struct {
        const char *location;
        bool valid;
    } cases[] = {{"ljud12-345/idf_orv1_22.idf", true},
                 {"ljud12345/elev.idf", true},
                 {"ljud12345/../orviainfo/OrviaInfo.rte", false},
                 {"ljud12345/sub/x.idf", false},
                 {"/x.idf", false},
                 {"ljud12345/", false},
                 {"Ljud12/x.idf", false},
                 {"ab/x.idf", false},
                 {"ljud12345/.hidden", false},
                 {"ljud--12/x.idf", false},
                 {"ljud12/x.idf?comp=list", false},
                 {"http://evil/x.idf", false}};
    for (const auto &c : cases)
        EXPECT_EQ(LoginCode::isValidLocation(QString::fromLatin1(c.location)), c.valid)
            << c.location;
}

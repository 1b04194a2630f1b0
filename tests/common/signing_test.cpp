// Detached signatures of published files.
#include "common/error.h"
#include "common/signing.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvia;

TEST(Signing, OnlyThePublishersKeyAndTheUnchangedFileVerify)
{
    const signing::KeyPair publisher = signing::generateKeyPair();
    const signing::KeyPair other = signing::generateKeyPair();
    const QByteArray file("[DataSnapCONNECTION]\nHostName=orvia.skolan.se\n");
    const QByteArray signature = signing::sign(publisher.privatePem, file);
    // The comparisons below would mean little with a signature of the wrong length, so this one is
    // fatal.
    ASSERT_EQ(signature.size(), 64);

    EXPECT_TRUE(signing::verify(publisher.publicKey, file, signature));
    EXPECT_FALSE(signing::verify(other.publicKey, file, signature));
    QByteArray changed = file;
    // Both words have six letters, so the changed file keeps its length and differs in content
    // alone.
    changed.replace("skolan", "elaken");
    EXPECT_FALSE(signing::verify(publisher.publicKey, changed, signature));
    // The reverse of the case above: here the signature is well formed and fits the file, but
    // comes from the wrong private key.
    EXPECT_FALSE(signing::verify(publisher.publicKey, file, signing::sign(other.privatePem, file)));
    // An empty key gives false and no exception, so a caller with no key configured gets a plain
    // refusal.
    EXPECT_FALSE(signing::verify(QByteArray(), file, signature));

    // As text, the form of the settings line and of the ".sig" file.
    EXPECT_EQ(signing::publicKeyFromText(signing::toText(publisher.publicKey)),
              publisher.publicKey);
    // The line end that a text file carries must not spoil the decoding.
    EXPECT_EQ(signing::signatureFromText(signing::toText(signature).toLatin1() + "\n"), signature);
    // The last text is proper base64 but decodes to 31 bytes, one short of a public key. Bad text
    // gives an empty result, which verify() then refuses as shown above.
    for (const QString bad :
         {QString(), QStringLiteral("not base64!"), signing::toText(QByteArray(31, 'k'))})
        EXPECT_TRUE(signing::publicKeyFromText(bad).isEmpty()) << bad.toStdString();
    // Signing differs from the readers of text: an unusable private key throws and does not return
    // an empty signature.
    EXPECT_THROW(signing::sign(QByteArray("-----BEGIN NOTHING-----"), file), Error);
}

TEST(Signing, KeysOfSmallOrderAreRefused)
{
    // The identity as a public key accepts the signature (R = identity, S = 0) on every file.
    QByteArray identity(32, '\0');
    // A point is stored as its y coordinate, lowest byte first, with the sign of x in the top bit
    // of the last byte. The identity has x = 0 and y = 1, hence a one followed by 31 zero bytes.
    identity[0] = 1;
    QByteArray forged(64, '\0');
    // The first 32 bytes are R and the last 32 are S. The check S·B = R + h·A then has the
    // identity on both sides whatever the hash h is, so the plain equation would hold for any
    // file.
    forged[0] = 1;
    EXPECT_FALSE(signing::verify(identity, "[DataSnapCONNECTION]\nHostName=elak\n", forged));

    // Every point whose order divides 8, in its usual and its other encodings (sign bit set,
    // y at or above p).
    const char *const smallOrder[] = {
        "0100000000000000000000000000000000000000000000000000000000000000", // order 1
        "0100000000000000000000000000000000000000000000000000000000000080",
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // p + 1
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // order 2
        "0000000000000000000000000000000000000000000000000000000000000000", // order 4
        "0000000000000000000000000000000000000000000000000000000000000080",
        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", // p
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05", // order 8
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
    };
    // Each text has 64 hex digits, which fromHex turns into the 32 bytes of a key.
    for (const char *hex : smallOrder)
        EXPECT_TRUE(signing::isSmallOrderKey(QByteArray::fromHex(hex))) << hex;
    // The other side of the rule: ordinary generated keys must not be caught by it.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(signing::isSmallOrderKey(signing::generateKeyPair().publicKey));
}

TEST(Signing, ASignatureFileDatesTheFileItSigns)
{
    const signing::KeyPair publisher = signing::generateKeyPair();
    const QByteArray file(R"({"version": "1.4.0.0"})");
    // The half second shows that times are written in whole seconds: 08:00:00.500 becomes
    // 08:00:00Z and is read back as 08:00. Thirty days after 2 March is 1 April, as March has 31
    // days.
    const QDateTime published(QDate(2026, 3, 2), QTime(8, 0, 0, 500), Qt::UTC);
    const QByteArray text =
        signing::makeSignatureFile(publisher.privatePem, file, published, published.addDays(30));
    EXPECT_TRUE(
        text.startsWith("published=2026-03-02T08:00:00Z\nexpires=2026-04-01T08:00:00Z\nsignature="))
        << text.constData();
    const auto read = signing::readSignatureFile(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(signing::verifyPublished(publisher.publicKey, file, *read));
    EXPECT_EQ(read->publishedTime(), QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(read->expiryTime(), QDateTime(QDate(2026, 4, 1), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(signing::verifyPublished(publisher.publicKey, "another file", *read));

    // Neither time can be changed or dropped under the same signature.
    QByteArray later = text;
    later.replace("published=2026-03-02", "published=2026-03-09");
    QByteArray endless = text;
    // The line end goes too, so what is left is a well-formed file with a publishing time and no
    // expiry.
    endless.replace("expires=2026-04-01T08:00:00Z\n", "");
    for (const QByteArray &changed : {later, endless}) {
        const auto c = signing::readSignatureFile(changed);
        // Both changed texts must still parse. Only then does the refusal below come from the
        // signature, which covers the times along with the file, and not from the syntax.
        ASSERT_TRUE(c) << changed.constData();
        EXPECT_FALSE(signing::verifyPublished(publisher.publicKey, file, *c))
            << changed.constData();
    }
    // A bare signature has no time; times of another form, repeated or unknown keys are no
    // signature file.
    const QByteArray signatureLine = text.mid(text.indexOf("signature="));
    // The last case is the opposite of the first: a time without any signature.
    for (const QByteArray &bad :
         {signing::toText(signing::sign(publisher.privatePem, file)).toLatin1(),
          "published=2026-03-02 08:00:00\n" + signatureLine,
          "published=2026-03-02T08:00:00+01:00\n" + signatureLine,
          "published=2026-03-02T08:00:00Z\npublished=2026-03-03T08:00:00Z\n" + signatureLine,
          "published=2026-03-02T08:00:00Z\nserial=7\n" + signatureLine,
          QByteArray("published=2026-03-02T08:00:00Z\n")})
        EXPECT_FALSE(signing::readSignatureFile(bad)) << bad.constData();
}

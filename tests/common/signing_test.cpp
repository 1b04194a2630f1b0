// Detached signatures of published files.
#include "common/error.h"
#include "common/signing.h"

#include <gtest/gtest.h>

using namespace orvia;

TEST(Signing, OnlyThePublishersKeyAndTheUnchangedFileVerify)
{
    const signing::KeyPair publisher = signing::generateKeyPair();
    const signing::KeyPair other = signing::generateKeyPair();
    const QByteArray file("[DataSnapCONNECTION]\nHostName=orvia.skolan.se\n");
    const QByteArray signature = signing::sign(publisher.privatePem, file);
    ASSERT_EQ(signature.size(), 64);

    EXPECT_TRUE(signing::verify(publisher.publicKey, file, signature));
    EXPECT_FALSE(signing::verify(other.publicKey, file, signature));
    QByteArray changed = file;
    changed.replace("skolan", "elaken");
    EXPECT_FALSE(signing::verify(publisher.publicKey, changed, signature));
    EXPECT_FALSE(signing::verify(publisher.publicKey, file, signing::sign(other.privatePem, file)));
    EXPECT_FALSE(signing::verify(QByteArray(), file, signature));

    // As text, the form of the settings line and of the ".sig" file.
    EXPECT_EQ(signing::publicKeyFromText(signing::toText(publisher.publicKey)),
              publisher.publicKey);
    EXPECT_EQ(signing::signatureFromText(signing::toText(signature).toLatin1() + "\n"), signature);
    for (const QString bad :
         {QString(), QStringLiteral("not base64!"), signing::toText(QByteArray(31, 'k'))})
        EXPECT_TRUE(signing::publicKeyFromText(bad).isEmpty()) << bad.toStdString();
    EXPECT_THROW(signing::sign(QByteArray("-----BEGIN NOTHING-----"), file), Error);
}

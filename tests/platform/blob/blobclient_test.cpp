/*
 * Runs BlobClient against a local Azurite server with account key, container signature and
 * anonymous access, to check what each may do. A refusal by the server comes back as a BlobResult
 * with ok false and its HTTP status, while a failed connection throws. Containers are created with
 * the account key before signed or anonymous access to their blobs is tried. The last test checks
 * how key text is sorted into kinds of credentials.
 */
#include "azurite.h"
#include "common/blob/blobsigning.h"
#include "common/error.h"
#include "platform/blob/blobclient.h"

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::blob;
using orvia::testing::Azurite;

namespace {

struct BlobStore : ::testing::Test {
    Azurite azurite;
    net::HttpClient http{net::HttpClient::Options{}};

    // A server that did not start ends the test here, with its own error text, instead of failing
    // request after request.
    void SetUp() override { ASSERT_TRUE(azurite.started()) << azurite.error().toStdString(); }

    BlobClient operatorClient()
    {
        return BlobClient(http, azurite.endpoint(),
                          BlobCredentials::sharedKey(Azurite::account(), Azurite::key()));
    }
    // The signature covers one container, for reading, writing and deleting. It is valid from five
    // minutes ago to one hour ahead, so a small clock difference does not make it look like one
    // from the future.
    BlobClient teacherClient(const QString &container)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString sas =
            containerSas(Azurite::account(), Azurite::key(), container, QStringLiteral("rwd"),
                         now.addSecs(-300), now.addSecs(3600));
        return BlobClient(http, azurite.endpoint(),
                          BlobCredentials::fromAccountKey(Azurite::account(), sas));
    }
};

} // namespace

TEST_F(BlobStore, SharedKeyCreatesPublicContainersAndManagesBlobs)
{
    BlobClient store = operatorClient();
    EXPECT_EQ(store.containerProperties(QStringLiteral("ljud1")).status, 404);
    const BlobResult created = store.createContainer(QStringLiteral("ljud1"));
    EXPECT_TRUE(created.ok) << created.message.toStdString();
    EXPECT_TRUE(store.containerProperties(QStringLiteral("ljud1")).ok);
    // The second create is refused as a conflict, and the message begins with the status number,
    // so it can be reported by itself.
    const BlobResult again = store.createContainer(QStringLiteral("ljud1"));
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.status, 409);
    EXPECT_TRUE(again.message.startsWith(QStringLiteral("409 "))) << again.message.toStdString();

    // Non-ASCII and blanks in the name: signed, stored and read back under the same address.
    const QString name = QStringLiteral("Stor båt.wav");
    ASSERT_TRUE(store.putBlockBlob(QStringLiteral("ljud1"), name, "RIFF-data", "audio/wav").ok);
    ASSERT_TRUE(store.setContentType(QStringLiteral("ljud1"), name, "audio/wav, audio/x-wav").ok);
    // This client has no key, so its successful read shows that createContainer() made the
    // container public.
    BlobClient anonymous(http, azurite.endpoint(), BlobCredentials::anonymous());
    const BlobResult got = anonymous.getBlob(QStringLiteral("ljud1"), name);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, QByteArray("RIFF-data"));
    EXPECT_EQ(got.contentType, QByteArray("audio/wav, audio/x-wav"));
    // The plain URL must encode the blank and the å in the same way as the signed upload did, or
    // this request finds no blob.
    EXPECT_EQ(http.head(publicBlobUrl(azurite.endpoint() + QLatin1Char('/'),
                                      QStringLiteral("ljud1"), name))
                  .status,
              200);

    // Reading is anonymous, writing is not.
    EXPECT_EQ(anonymous.putBlockBlob(QStringLiteral("ljud1"), QStringLiteral("x.wav"), "x").ok,
              false);
    EXPECT_FALSE(anonymous.deleteBlob(QStringLiteral("ljud1"), name).ok);
    EXPECT_TRUE(store.deleteBlob(QStringLiteral("ljud1"), name).ok);
    EXPECT_EQ(anonymous.blobProperties(QStringLiteral("ljud1"), name).status, 404);
}

TEST_F(BlobStore, SignatureReachesItsOwnContainerOnly)
{
    BlobClient admin = operatorClient();
    ASSERT_TRUE(admin.createContainer(QStringLiteral("ljudegen")).ok);
    ASSERT_TRUE(admin.createContainer(QStringLiteral("ljudannan")).ok);
    BlobClient teacher = teacherClient(QStringLiteral("ljudegen"));

    EXPECT_TRUE(teacher.containerProperties(QStringLiteral("ljudegen")).ok);
    // No right to create containers, and nothing outside the own one.
    EXPECT_EQ(teacher.createContainer(QStringLiteral("ljudny")).status, 403);
    // The container exists, created above, so the 403 comes from the limits of the signature and
    // not from a wrong name.
    EXPECT_EQ(
        teacher.putBlockBlob(QStringLiteral("ljudannan"), QStringLiteral("hus.wav"), "x").status,
        403);

    ASSERT_TRUE(
        teacher.putBlockBlob(QStringLiteral("ljudegen"), QStringLiteral("hus.wav"), "wave").ok);
    EXPECT_TRUE(
        teacher.setContentType(QStringLiteral("ljudegen"), QStringLiteral("hus.wav"), "audio/wav")
            .ok);
    EXPECT_EQ(teacher.getBlob(QStringLiteral("ljudegen"), QStringLiteral("hus.wav")).body,
              QByteArray("wave"));
    EXPECT_TRUE(teacher.deleteBlob(QStringLiteral("ljudegen"), QStringLiteral("hus.wav")).ok);

    // A signature for a container that does not exist: the check says so.
    EXPECT_FALSE(teacherClient(QStringLiteral("ljudsaknas"))
                     .containerProperties(QStringLiteral("ljudsaknas"))
                     .ok);
}

TEST_F(BlobStore, TransportFailureIsAnErrorNotAResult)
{
    // Nothing is expected to listen on port 1, so the connection fails before there is any HTTP
    // status to report.
    BlobClient nowhere(http, QStringLiteral("http://127.0.0.1:1/devstoreaccount1"),
                       BlobCredentials::anonymous());
    EXPECT_THROW(nowhere.getBlob(QStringLiteral("ljud1"), QStringLiteral("hus.wav")), orvia::Error);
}

TEST(BlobCredentialsTest, KeyTextDecidesTheKind)
{
    EXPECT_EQ(BlobCredentials::fromAccountKey(QStringLiteral("a"),
                                              QStringLiteral("sv=2020-10-02&sr=c&sig=abc"))
                  .kind,
              BlobCredentials::Kind::SharedAccessSignature);
    // A signature given with its leading question mark is stored without it.
    EXPECT_EQ(
        BlobCredentials::fromAccountKey(QStringLiteral("a"), QStringLiteral("?sv=1&sig=x")).sas,
        QStringLiteral("sv=1&sig=x"));
    // Text without signature parameters counts as an account key.
    EXPECT_EQ(BlobCredentials::fromAccountKey(QStringLiteral("a"), QStringLiteral("a2V5")).kind,
              BlobCredentials::Kind::SharedKey);
    EXPECT_EQ(BlobCredentials::fromAccountKey(QStringLiteral("a"), QString()).kind,
              BlobCredentials::Kind::Anonymous);
}

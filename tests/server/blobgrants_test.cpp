/*
 * Checks against a running Azurite store that a container's signature lets its holder write and
 * delete blobs there, and nowhere else. The main test gets one signature and then sends it, leaves
 * it out, tries it on a second container and alters it, judging the requests by their HTTP status.
 * Its steps build on one another: the first PUT makes the blob that the later GET and DELETE work
 * on. With default settings there is no store to sign for, and the grant is an empty string.
 */
#include "azurite.h"
#include "common/checkvalue.h"
#include "common/soundcontainer.h"
#include "server/blob/soundstoregrants.h"
#include "serverworld.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

int send(QNetworkAccessManager &network, const QByteArray &verb, const QString &url,
         const QByteArray &body = {}, QByteArray *answer = nullptr)
{
    QNetworkRequest request{QUrl(url)};
    // Put Blob demands the blob type; GET and DELETE carry it too, as all verbs share this
    // request.
    request.setRawHeader("x-ms-blob-type", "BlockBlob");
    request.setRawHeader("x-ms-version", "2020-10-02");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("audio/wav"));
    QNetworkReply *reply = network.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (answer)
        *answer = reply->readAll();
    // Without an HTTP answer the attribute is unset and the status is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

} // namespace

TEST(SoundStoreGrants, ATeacherMayWriteTheOwnContainerOnly)
{
    orvia::testing::Azurite azurite;
    ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
    BlobSettings settings;
    settings.endpoint = azurite.endpoint();
    settings.account = orvia::testing::Azurite::account();
    settings.accountKey = QString::fromLatin1(orvia::testing::Azurite::key());
    BlobSoundStoreGrants grants(settings);

    ServerWorld w(Backend::Sqlite);
    const SessionContext teacher = w.session(w.login(QStringLiteral("demo-larare")));
    const QString container = soundContainerOf(teacher.anvid);
    const QString sas = grants.grantForContainer(container);
    ASSERT_FALSE(sas.isEmpty());
    EXPECT_TRUE(sas.contains(QStringLiteral("sr=c"))) << sas.toStdString();
    grants.ensureContainer(container); // a second time is fine

    QNetworkAccessManager network;
    const QString blobUrl =
        azurite.endpoint() + QLatin1Char('/') + container + QStringLiteral("/hus.wav");
    EXPECT_EQ(send(network, "PUT", blobUrl + QLatin1Char('?') + sas, "RIFF...."), 201);
    // Anyone reads it by its address; nobody writes without the signature.
    QByteArray body;
    EXPECT_EQ(send(network, "GET", blobUrl, {}, &body), 200);
    EXPECT_EQ(body, QByteArrayLiteral("RIFF...."));
    EXPECT_NE(send(network, "PUT", blobUrl, "x"), 201);

    // The signature does not reach another container.
    const QString other = soundContainerOf(teacher.anvid + 1);
    // The other container must exist, so that the 403 is about the signature and not about a
    // missing container.
    grants.ensureContainer(other);
    EXPECT_EQ(send(network, "PUT",
                   azurite.endpoint() + QLatin1Char('/') + other + QStringLiteral("/x.wav?") + sas,
                   "x"),
              403);
    // A forged signature does not work either.
    QString forged = sas;
    // The signature is computed over the permissions too, so adding the l while keeping the old
    // signature makes the store's own computation differ. This needs the grant to spell them rwd,
    // in that order.
    forged.replace(QStringLiteral("sp=rwd"), QStringLiteral("sp=rwdl"));
    EXPECT_EQ(send(network, "PUT", blobUrl + QLatin1Char('?') + forged, "y"), 403);
    EXPECT_EQ(send(network, "DELETE", blobUrl + QLatin1Char('?') + sas), 202);
    EXPECT_EQ(send(network, "GET", blobUrl), 404);
}

TEST(SoundStoreGrants, NoStoreConfiguredGivesNoKey)
{
    BlobSoundStoreGrants grants(BlobSettings{});
    EXPECT_TRUE(grants.grantForContainer(QStringLiteral("ljud1")).isEmpty());
}

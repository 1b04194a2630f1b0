/*
 * Exercises the storing of recordings in blob containers against an Azurite emulator, with real
 * HTTP requests and signatures. A test prepares the container or leaves it missing, then drives
 * TeacherSoundStore or TAzurePopulator on it. The upload tests read the result back by anonymous
 * GET, so the outcome is judged without the class under test. Error messages land in errorBoxes
 * instead of a window, where the tests can count them.
 */
#include "azurite.h"
#include "common/blob/blobsigning.h"
#include "common/soundcontainer.h"
#include "training/recordings/soundnames.h"
#include "training/recordings/tazurepopulator.h"
#include "training/recordings/teachersoundstore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::recordings;
using orvia::testing::Azurite;

namespace {

struct SoundStore : ::testing::Test {
    Azurite azurite;
    net::HttpClient http{net::HttpClient::Options{}};
    QTemporaryDir temp;
    QStringList errorBoxes;
    const QString own = soundContainerOf(42);

    // A fatal failure here makes googletest skip the test body, so no test talks to an emulator
    // that did not start.
    void SetUp() override { ASSERT_TRUE(azurite.started()) << azurite.error().toStdString(); }

    // The signature covers one container and allows read, write and delete. It starts 300 s in the
    // past, so a small clock difference does not make it invalid at first use, and it ends after
    // an hour.
    QString sasFor(const QString &container)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        return blob::containerSas(Azurite::account(), Azurite::key(), container,
                                  QStringLiteral("rwd"), now.addSecs(-300), now.addSecs(3600));
    }
    TCloudConnection connection(const QString &key)
    {
        return {QString(), QStringLiteral("https"), Azurite::account(), key, azurite.endpoint()};
    }
    TAzurePopulator::ErrorBox errorBox()
    {
        return [this](const QString &m) { errorBoxes.append(m); };
    }
    // Returns the folder with a trailing slash, not the file's path, because UploadFile takes
    // folder and name apart. The QFile closes on return, so the bytes are on disk before the
    // upload reads them.
    QString local(const QString &name, const QByteArray &bytes)
    {
        QFile f(temp.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return temp.path() + QLatin1Char('/');
    }
    // Sends no key or signature, so a 200 also proves that the blob is publicly readable.
    net::HttpResponse anonymousGet(const QString &container, const QString &name)
    {
        return http.get(recordingUrl(azurite.endpoint(), container, name));
    }
};

} // namespace

TEST_F(SoundStore, TeacherLoginChecksTheOwnContainerUnderTheSignature)
{
    // The server made the container when it handed out the signature.
    ASSERT_TRUE(azurite.publish(own, QStringLiteral("placeholder"), "x"));
    TeacherSoundStore store(http, errorBox());
    store.open(azurite.endpoint(), Azurite::account(), sasFor(own), own);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(store.populator()->containerName(), own);

    // The populator's checks under that signature: own yes, a missing one no, creation refused.
    TAzurePopulator populator(connection(sasFor(own)), http, errorBox());
    const QString missing = soundContainerOf(43);
    // Container 43 fails in two ways: here the signature fits but the container does not exist,
    // and below the signature belongs to another container.
    EXPECT_FALSE(TAzurePopulator(connection(sasFor(missing)), http, errorBox())
                     .CheckSoundContainer(missing));
    EXPECT_FALSE(populator.CheckSoundContainer(missing));
    EXPECT_TRUE(populator.containerName().isEmpty());
    // Blob container names are lower case, so the check has to accept other spellings, while
    // containerName() keeps the one it was given.
    EXPECT_TRUE(populator.CheckSoundContainer(own.toUpper()));
    EXPECT_EQ(populator.containerName(), own.toUpper());
    // The populator still holds the own container here, so the empty name afterwards shows that a
    // refused creation clears the earlier choice.
    EXPECT_FALSE(populator.CreateContainer(soundContainerOf(44)));
    EXPECT_TRUE(populator.containerName().isEmpty());

    store.release();
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.populator(), nullptr);
}

TEST_F(SoundStore, LoginCreatesAMissingContainerWithPublicBlobs)
{
    TeacherSoundStore store(http, errorBox());
    // Nothing was published first, so the container is missing. The account key is passed where
    // the other login passes a signature, and it gives the right to create.
    store.open(azurite.endpoint(), Azurite::account(), QString::fromLatin1(Azurite::key()), own);
    EXPECT_EQ(store.populator()->containerName(), own);
    ASSERT_TRUE(store.populator()->UploadFile(local(QStringLiteral("hus.wav"), "RIFF"),
                                              QStringLiteral("hus.wav")));
    EXPECT_EQ(anonymousGet(own, QStringLiteral("hus.wav")).status, 200);
}

TEST_F(SoundStore, UploadsWithTheContentTypeOfTheName)
{
    ASSERT_TRUE(azurite.publish(own, QStringLiteral("placeholder"), "x"));
    TAzurePopulator populator(connection(sasFor(own)), http, errorBox());
    ASSERT_TRUE(populator.CheckSoundContainer(own));

    const struct {
        QString name;
        QByteArray type;
    } cases[] = {
        {QStringLiteral("gå.wav"), "audio/wav, audio/x-wav"},
        {QStringLiteral("idf_17_-12345.idf"), "application/idf"},
        {QStringLiteral("Idf.wav"), "audio/wav, audio/x-wav"}, // the test is case-sensitive
    };
    for (const auto &c : cases) {
        // Each body is plain text holding its own name: the content type can only come from the
        // name, and swapped files would show.
        const QByteArray bytes = "content of " + c.name.toUtf8();
        ASSERT_TRUE(populator.UploadFile(local(c.name, bytes), c.name)) << c.name.toStdString();
        const net::HttpResponse got = anonymousGet(own, c.name);
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.body, bytes);
        EXPECT_EQ(got.header("Content-Type"), c.type) << c.name.toStdString();
    }

    // A missing local file is an error with a message, and nothing is sent.
    EXPECT_FALSE(populator.UploadFile(temp.path() + QLatin1Char('/'), QString()));
    EXPECT_FALSE(
        populator.UploadFile(temp.path() + QLatin1Char('/'), QStringLiteral("saknas.wav")));
    EXPECT_EQ(anonymousGet(own, QStringLiteral("saknas.wav")).status, 404);
    EXPECT_EQ(errorBoxes.size(), 2);
    errorBoxes.clear();

    // Download into a folder, then delete.
    QTemporaryDir into;
    // A second folder is needed, since temp still holds the uploaded gå.wav and would hide a
    // download that wrote nothing.
    ASSERT_TRUE(populator.DownloadFile(QStringLiteral("gå.wav"), into.path() + QLatin1Char('/')));
    QFile downloaded(into.filePath(QStringLiteral("gå.wav")));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    EXPECT_EQ(downloaded.readAll(), QByteArray("content of gå.wav"));
    EXPECT_TRUE(populator.DeleteFile(QStringLiteral("gå.wav")));
    EXPECT_EQ(anonymousGet(own, QStringLiteral("gå.wav")).status, 404);
    EXPECT_FALSE(populator.DeleteFile(QStringLiteral("gå.wav")));
    EXPECT_FALSE(populator.DownloadFile(QStringLiteral("gå.wav"), into.path() + QLatin1Char('/')));
}

TEST_F(SoundStore, RefusedUploadShowsTheStoreMessage)
{
    ASSERT_TRUE(azurite.publish(own, QStringLiteral("placeholder"), "x"));
    // May read and delete, not write.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString readOnly =
        blob::containerSas(Azurite::account(), Azurite::key(), own, QStringLiteral("rd"),
                           now.addSecs(-300), now.addSecs(3600));
    TAzurePopulator populator(connection(readOnly), http, errorBox());
    // The check passes without write permission, so the missing right first shows at the upload.
    ASSERT_TRUE(populator.CheckSoundContainer(own));
    EXPECT_FALSE(
        populator.UploadFile(local(QStringLiteral("hus.wav"), "RIFF"), QStringLiteral("hus.wav")));
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("403 "))) << errorBoxes[0].toStdString();
    EXPECT_EQ(anonymousGet(own, QStringLiteral("hus.wav")).status, 404);
}

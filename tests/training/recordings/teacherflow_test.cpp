/*
 * Takes one recording through the whole chain: server, login, recording dialog, blob store, and a
 * separate RecordingService that plays the student's part. The server alone is configured with the
 * account key; the logged-in program works with a signature and its own container. The dialog
 * records from a device moved by hand and uploads through the program's sound store, and the
 * student side then looks for the file by its address. The order matters, because each step needs
 * what the one before left in the store.
 */
#include "app/login/loginfiles.h"
#include "app/orviaprogram.h"
#include "app/session/session.h"
#include "app/thuvudform.h"
#include "azurite.h"
#include "data/tclientmodule1.h"
#include "platform/audio/wavefile.h"
#include "platform/ui/scripteddialogservice.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/recordings/recordingservice.h"
#include "training/recordings/soundnames.h"
#include "training/recordings/tdigirecdlg.h"
#include "training/recordings/teachersoundstore.h"
#include "voice.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::recordings;

// A teacher of the demonstration school logs in, records a word, a student's program finds and
// plays it by its public address, and the teacher deletes it again.
TEST(TeacherRecordings, FromLoginToAStudentHearingItAndBack)
{
    orvia::testing::Azurite azurite;
    ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
    orvia::testing::TestServer::Options options;
    options.extraConfig = QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
                              .arg(azurite.endpoint(), orvia::testing::Azurite::account(),
                                   QString::fromLatin1(orvia::testing::Azurite::key()));
    orvia::testing::TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // The client settings get the store's address and account name but no key, so the right to
    // write must come with the login.
    orvia::testing::TestProgram test(server, [&](ClientSettings &s) {
        s.soundStoreUrl = azurite.endpoint();
        s.soundStoreAccount = orvia::testing::Azurite::account();
    });
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    OrviaProgram &program = test.program();
    ui::ScriptedDialogService &dialogs = test.dialogs;
    ASSERT_EQ(program.session().role, 1);
    // Emptying the list here lets the later check on dialogs.shown() prove that recording and
    // saving raised no message.
    dialogs.clear(); // the activation notice

    // The signature, not the account key, reached the teacher.
    EXPECT_TRUE(program.session().azuljudkey.contains(QStringLiteral("sig=")));
    EXPECT_FALSE(
        program.session().azuljudkey.contains(QString::fromLatin1(orvia::testing::Azurite::key())));
    ASSERT_TRUE(program.soundStore().isOpen());
    const QString own = program.session().egencontainer;
    EXPECT_EQ(program.soundStore().populator()->containerName(), own);

    const QString tempFolder = program.environment().tempFolder;
    RecordingService::Options o;
    o.http = &program.clientModule().http();
    o.baseUrl = azurite.endpoint();
    o.tempFolder = tempFolder;
    o.makeDevice = [] { return std::make_unique<audio::NullAudioDevice>(); };
    RecordingService student(o);

    audio::NullAudioDevice device(audio::NullAudioDevice::Driven::ByHand);
    // The dialog holds pointers to the device, the dialogs and the sound store and a lambda that
    // refers to student, so it is declared after them and destroyed first.
    TDigiRecDlg dlg(
        {&program.soundStore(),
         [&](const QString &c, const QString &f) { return student.recordingExists(c, f); },
         tempFolder, &device, &dialogs, true});
    dlg.setWord(QStringLiteral("sjö"));
    dlg.show();
    device.setCaptureSource(orvia::testing::spokenVoice(800));
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("RecordBtn")), Qt::LeftButton);
    // The device's clock moves only here, so exactly 800 ms are captured and the length can be
    // compared exactly further down.
    device.advance(800);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("StopBtn")), Qt::LeftButton);
    // Lets queued events be handled before the save button is clicked.
    QCoreApplication::processEvents();
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("SparaBtn")), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    ASSERT_TRUE(student.recordingExists(own, soundFileName(QStringLiteral("sjö"))));
    const net::HttpResponse got = program.clientModule().http().get(
        recordingUrl(azurite.endpoint(), own, QStringLiteral("sjö.wav")));
    const auto wave = audio::Wave::parse(got.body);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format, (audio::WaveFormat{1, 11025, 16}));
    // 800 ms is 17640 bytes at 22050 bytes a second, a whole number of samples, so nothing is lost
    // to rounding.
    EXPECT_EQ(wave->lengthMs(), 800);
    student.sayWordFromRecording(own, QStringLiteral("sjö.wav"));
    EXPECT_TRUE(student.playbackDone());

    dlg.show();
    // The word has not been set again since the save, so the delete concerns the same file.
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("RaderaBtn")), Qt::LeftButton);
    EXPECT_FALSE(student.recordingExists(own, QStringLiteral("sjö.wav")));
    dlg.close();

    program.sessionControl().end();
    EXPECT_FALSE(program.soundStore().isOpen());
}

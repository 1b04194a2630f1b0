/*
 * Drives the recording dialog through its buttons, with an Azurite container behind it and an
 * audio device whose clock moves only when a test advances it. A test sets a word, shows the
 * dialog, records or plays by advancing the device, and calls Timer1Timer to refresh what the
 * dialog shows. Completion notices come through the event loop, so processEvents must run before
 * the buttons they enable can be used. Results are checked in the widgets, in the scripted dialogs
 * and by fetching the published file.
 */
#include "azurite.h"
#include "common/blob/blobsigning.h"
#include "common/soundcontainer.h"
#include "platform/audio/wavefile.h"
#include "platform/ui/scripteddialogservice.h"
#include "training/recordings/recordertexts.h"
#include "training/recordings/recordingservice.h"
#include "training/recordings/soundnames.h"
#include "training/recordings/tdigirecdlg.h"
#include "training/recordings/teachersoundstore.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::recordings;
using orvia::testing::Azurite;

namespace {

// Makes a 16-bit mono sawtooth at 11025 Hz with values from -1000 to 999, a peak near -30 dBFS.
// The extra sample makes up for the integer division: 1500 ms gives 16537 + 1 samples, or 33076
// bytes, so the source is never shorter than the time asked for.
QByteArray voice(int ms)
{
    QByteArray out;
    for (int i = 0; i < ms * 11025 / 1000 + 1; ++i) {
        const qint16 v = qint16((i * 37) % 2000 - 1000);
        out.append(reinterpret_cast<const char *>(&v), 2);
    }
    return out;
}

// The dialog of a teacher whose own container exists, on a device whose time passes by hand.
struct Recorder : ::testing::Test {
    Azurite azurite;
    net::HttpClient http{net::HttpClient::Options{}};
    QTemporaryDir temp;
    ui::ScriptedDialogService dialogs;
    audio::NullAudioDevice device{audio::NullAudioDevice::Driven::ByHand};
    const QString own = soundContainerOf(42);
    std::unique_ptr<TeacherSoundStore> store;
    std::unique_ptr<RecordingService> recordings;
    // Declared last so that it is destroyed first: the dialog holds plain pointers to the store,
    // the device and the dialog service, and its lookup uses recordings.
    std::unique_ptr<TDigiRecDlg> dlg;

    void SetUp() override
    {
        ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
        ASSERT_TRUE(azurite.publish(own, QStringLiteral("placeholder"), "x"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString sas =
            blob::containerSas(Azurite::account(), Azurite::key(), own, QStringLiteral("rwd"),
                               now.addSecs(-300), now.addSecs(3600));
        // Store errors go to the same scripted service as the dialog's own questions, so a check
        // of dialogs covers both.
        store = std::make_unique<TeacherSoundStore>(
            http, [this](const QString &m) { dialogs.notify(m, ui::DialogIcon::Error); });
        store->open(azurite.endpoint(), Azurite::account(), sas, own);
        RecordingService::Options o;
        o.http = &http;
        o.baseUrl = azurite.endpoint();
        o.tempFolder = tempFolder();
        // The service gets a device of its own, so advancing the fixture's device affects the
        // dialog alone.
        o.makeDevice = [] { return std::make_unique<audio::NullAudioDevice>(); };
        recordings = std::make_unique<RecordingService>(std::move(o));
        dlg = std::make_unique<TDigiRecDlg>(
            TDigiRecDlg::Dependencies{store.get(),
                                      [this](const QString &c, const QString &f) {
                                          return recordings->recordingExists(c, f);
                                      },
                                      tempFolder(), &device, &dialogs, true});
    }

    QString tempFolder() const { return temp.path() + QStringLiteral("/Temp/"); }
    QString text(const char *label)
    {
        return dlg->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
    QPushButton *button(const char *name)
    {
        return dlg->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // Qt ignores a click on a disabled button, so a test must first bring the dialog to a state
    // where the button is enabled.
    void press(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Gives the first four letters of each enabled button and a dash for each disabled one, in the
    // order play, stop, record. "Play-Reco" means that only stop is disabled, and "-Stop-" that
    // only stop is enabled.
    QString enabledPlayerButtons()
    {
        QString s;
        for (const char *b : {"PlayBtn", "StopBtn", "RecordBtn"})
            s += button(b)->isEnabled() ? QString::fromLatin1(b).left(4) : QStringLiteral("-");
        return s;
    }
    QColor wordColour()
    {
        return dlg->findChild<QLabel *>(QStringLiteral("LOrd"))
            ->palette()
            .color(QPalette::WindowText);
    }
    // Leaves the recording running, so the caller stops it. The source is set before the click so
    // that the capture has the voice from its first sample, and the tick by hand makes the labels
    // show the new position at once.
    void record(int ms)
    {
        device.setCaptureSource(voice(ms));
        press("RecordBtn");
        device.advance(ms);
        dlg->Timer1Timer();
    }
    net::HttpResponse published(const QString &name)
    {
        return http.get(recordingUrl(azurite.endpoint(), own, name));
    }
};

} // namespace

TEST_F(Recorder, RecordsAWordAndSavesItIntoTheOwnContainer)
{
    dlg->setWord(QStringLiteral("gå hem?"));
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ordinspelaren"));
    EXPECT_EQ(text("LOrd"), QStringLiteral("gå hem?"));
    // The question mark cannot stand in a Windows file name and becomes an underscore, while the
    // word label keeps it.
    EXPECT_EQ(text("LFilNamn"), QStringLiteral("gå hem_.wav"));
    EXPECT_EQ(text("LLangd"), QString());
    EXPECT_EQ(text("LFilstorlek"), QString());
    EXPECT_EQ(text("LHerz"), QStringLiteral("11 kHz"));
    EXPECT_EQ(text("LBitar"), QStringLiteral("16 Bitar"));
    EXPECT_EQ(text("LMono"), QStringLiteral("Mono"));
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("--Reco"));
    EXPECT_FALSE(button("SparaBtn")->isEnabled());
    EXPECT_FALSE(button("RaderaBtn")->isEnabled());
    EXPECT_TRUE(dlg->timerRunning());
    // A new recording starts from the template.
    QFile local(tempFolder() + QStringLiteral("gå hem_.wav"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), audio::templateWave());
    dlg->Timer1Timer();
    EXPECT_EQ(text("LMode"), QStringLiteral("Avstannad"));
    EXPECT_EQ(text("LPos"), QStringLiteral("Pos:  0,0 sek"));

    record(1500);
    EXPECT_EQ(text("LMode"), QStringLiteral("Inspelning"));
    EXPECT_EQ(text("LPos"), QStringLiteral("Pos:  1,5 sek"));
    EXPECT_EQ(wordColour(), QColor(Qt::red));
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("-Stop-"));
    EXPECT_FALSE(button("SparaBtn")->isEnabled());
    EXPECT_FALSE(button("AvslutaBtn")->isEnabled());

    press("StopBtn");
    EXPECT_EQ(wordColour(), QColor(Qt::black));
    EXPECT_EQ(text("LLangd"), QStringLiteral("Ljudlängd: 1500 msek"));
    EXPECT_EQ(text("LFilstorlek"), QStringLiteral("33 Kb"));
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("Play-Reco"));
    EXPECT_FALSE(button("SparaBtn")->isEnabled()) << "enabled by the completion notice";
    // Stopping alone leaves "Spara" disabled; delivering the queued notice enables it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(button("SparaBtn")->isEnabled());
    EXPECT_TRUE(button("AvslutaBtn")->isEnabled());

    press("SparaBtn");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    const net::HttpResponse got = published(QStringLiteral("gå hem_.wav"));
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(got.header("Content-Type"), QByteArray("audio/wav, audio/x-wav"));
    const auto wave = audio::Wave::parse(got.body);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format, (audio::WaveFormat{1, 11025, 16}));
    EXPECT_EQ(wave->lengthMs(), 1500);
    // The voice is cut to the recorded size, because its one spare sample need not have been
    // captured.
    EXPECT_EQ(wave->samples, voice(1500).left(wave->samples.size()));
    EXPECT_FALSE(QFile::exists(tempFolder() + QStringLiteral("gå hem_.wav")));
    EXPECT_FALSE(QFile::exists(tempFolder() + QStringLiteral("orviatemp.wav")));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Recorder, ADeleteTheStoreRefusesLeavesTheRecordingAndSaysSo)
{
    const QByteArray stored = audio::Wave{{1, 11025, 16}, voice(500).left(11025)}.toBytes();
    ASSERT_TRUE(azurite.publish(own, QStringLiteral("hus.wav"), stored));
    // A leased blob refuses deletion without the lease id but can still be read, which makes the
    // delete fail while the recording stays reachable.
    ASSERT_TRUE(azurite.lease(own, QStringLiteral("hus.wav")));
    dlg->setWord(QStringLiteral("hus"));
    dlg->show();
    press("RaderaBtn");
    EXPECT_EQ(published(QStringLiteral("hus.wav")).status, 200);
    // Comparing the whole list also shows that no second message from the store appears.
    EXPECT_EQ(dialogs.texts(), QStringList{texts::deleteRefused()});
    EXPECT_TRUE(button("RaderaBtn")->isEnabled());
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("Play-Reco"));
}

TEST_F(Recorder, PlaysAndDeletesAStoredRecording)
{
    // voice(1000) has 11026 samples, or 22052 bytes; cutting to 22050 leaves exactly one second,
    // hence the 1000 msek below.
    const QByteArray stored = audio::Wave{{1, 11025, 16}, voice(1000).left(22050)}.toBytes();
    ASSERT_TRUE(azurite.publish(own, QStringLiteral("hus.wav"), stored));
    dlg->setWord(QStringLiteral("hus"));
    dlg->show();
    EXPECT_TRUE(button("RaderaBtn")->isEnabled());
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("Play-Reco"));
    EXPECT_EQ(text("LLangd"), QStringLiteral("Ljudlängd: 1000 msek"));
    EXPECT_EQ(text("LFilstorlek"), QStringLiteral("22 Kb"));

    press("PlayBtn");
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("-Stop-"));
    EXPECT_FALSE(button("AvslutaBtn")->isEnabled());
    device.advance(600);
    dlg->Timer1Timer();
    EXPECT_EQ(text("LMode"), QStringLiteral("Uppspelning"));
    EXPECT_EQ(text("LPos"), QStringLiteral("Pos:  0,6 sek"));
    // 600 + 400 ms reaches the end of the recording, so playback finishes without "Stop", and the
    // notice then restores the buttons.
    device.advance(400);
    QCoreApplication::processEvents();
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("Play-Reco"));
    EXPECT_TRUE(button("SparaBtn")->isEnabled());
    EXPECT_TRUE(button("AvslutaBtn")->isEnabled());

    press("RaderaBtn");
    EXPECT_EQ(published(QStringLiteral("hus.wav")).status, 404);
    EXPECT_FALSE(button("RaderaBtn")->isEnabled());
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("--Reco"));
    // The local copy stays until the dialog closes.
    QFile local(tempFolder() + QStringLiteral("hus.wav"));
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), stored);
    // Windows does not remove a file that is open, and closing the dialog deletes this one.
    local.close();

    press("AvslutaBtn");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(dlg->timerRunning());
    EXPECT_FALSE(QFile::exists(tempFolder() + QStringLiteral("hus.wav")));
}

TEST_F(Recorder, SavesOnlyRecordingsLongerThan50Ms)
{
    // Both rounds share one dialog and one container, so the length goes into the word: kort50
    // must be absent and kort60 present. "Spara" closes the dialog in both cases, so only the
    // published file tells them apart.
    for (const auto &[ms, saved] : {std::pair{50, false}, std::pair{60, true}}) {
        const QString word = QStringLiteral("kort%1").arg(ms);
        dlg->setWord(word);
        dlg->show();
        record(ms);
        press("StopBtn");
        QCoreApplication::processEvents();
        press("SparaBtn");
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(published(word + QStringLiteral(".wav")).status, saved ? 200 : 404) << ms;
    }
}

TEST_F(Recorder, StopsARecordingPassing9900Ms)
{
    dlg->setWord(QStringLiteral("lång"));
    dlg->show();
    // The tick inside record() falls exactly on 9900 ms and must not stop the recording; the limit
    // has to be passed, as it is at 10000.
    record(9900);
    EXPECT_EQ(dlg->player().mode(), audio::MediaMode::Recording);
    device.advance(100);
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->player().mode(), audio::MediaMode::Stopped);
    // The audio up to the tick is kept, not trimmed back to 9900 ms.
    EXPECT_EQ(dlg->player().length(), 10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button("SparaBtn")->isEnabled());
    EXPECT_EQ(enabledPlayerButtons(), QStringLiteral("Play-Reco"));
}

// A computer without a working microphone recorded 8.4 s of zeros, and "Spara" uploaded them.
TEST_F(Recorder, ASilentRecordingIsShownAsSuchAndUploadedOnlyWhenTheTeacherSaysSo)
{
    auto *level = dlg->findChild<QProgressBar *>(QStringLiteral("LjudNivaBar"));
    auto *nothing = dlg->findChild<QLabel *>(QStringLiteral("TystLabel"));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(nothing, nullptr);
    const QString file = QStringLiteral("tyst.wav");
    dlg->setWord(QStringLiteral("tyst"));
    dlg->show();

    // A voice: the meter moves while recording, and nothing is said against it.
    device.setCaptureSource(voice(800));
    press("RecordBtn");
    device.advance(400);
    dlg->Timer1Timer();
    EXPECT_GT(level->value(), 30) << "a voice at -30 dBFS";
    device.advance(400);
    press("StopBtn");
    QCoreApplication::processEvents();
    EXPECT_TRUE(nothing->isHidden());
    EXPECT_TRUE(dlg->recordingHeard());

    // A dead microphone: the meter stays at the bottom, the window says so, and "Spara" asks.
    device.setCaptureSource(QByteArray(2 * 11025, '\0'));
    press("RecordBtn");
    device.advance(1000);
    dlg->Timer1Timer();
    EXPECT_EQ(level->value(), 0);
    press("StopBtn");
    QCoreApplication::processEvents();
    EXPECT_FALSE(nothing->isHidden());
    EXPECT_EQ(nothing->text(), texts::nothingHeard());
    // The answer is queued before the click, because the question is asked and answered while the
    // click is handled.
    dialogs.answerNext(false);
    press("SparaBtn");
    EXPECT_EQ(dialogs.texts().last(), texts::saveSilentQuestion());
    EXPECT_TRUE(dlg->isVisible()) << "the teacher can record again";
    EXPECT_EQ(published(file).status, 404);
    // The refusal left the recording in place, so a second "Spara" can upload it without recording
    // again.
    dialogs.answerNext(true);
    press("SparaBtn");
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(published(file).status, 200) << "the teacher said so";
}

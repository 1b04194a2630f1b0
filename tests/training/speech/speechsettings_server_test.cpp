// The speech settings of a computer on the real server: created on first use, kept by "Spara";
// the program shows the dialog from its menu.
#include "app/login/loginfiles.h"
#include "app/orviaprogram.h"
#include "app/roleloader.h"
#include "app/session/session.h"
#include "app/thuvudform.h"
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "data/tclientmodule1.h"
#include "platform/speech/scriptedspeechengine.h"
#include "platform/ui/scripteddialogservice.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/speech/speechstate.h"
#include "training/speech/ttalinstdlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// One number serves as the module's client identifier, the KLIENTID parameter and the dialog's
// answer. They must agree, or the row created by the dialog would not be found again.
constexpr int computer = 4712;

// Each call builds a separate module with its own datasets, so a second call sees what the server
// stored and not what the first module holds in memory. KLIENTID must be set before the open,
// since it selects this computer's row. The caller owns the module, and dataset pointers taken
// from it end with it.
std::unique_ptr<TClientModule1> studentModule(const orvia::testing::TestServer &server)
{
    auto module = orvia::testing::dataModuleFor(server, QStringLiteral("elev.idf"));
    module->setClientIdentifier(computer);
    dataset::Dataset *row = module->dataset(u"LjudIniCDS");
    row->setParam(QStringLiteral("KLIENTID"), computer);
    row->open();
    return module;
}

} // namespace

TEST(SpeechSettingsOnTheServer, FirstUseCreatesTheRowAndSparaKeepsTheChoices)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    auto module = studentModule(server);
    dataset::Dataset *row = module->dataset(u"LjudIniCDS");
    // Without this check a row left from before could pass for the one the dialog creates.
    ASSERT_TRUE(row->isEmpty());

    speech::ScriptedSpeechEngine engine({QStringLiteral("Svenska A"), QStringLiteral("Svenska B")});
    speech::NullAlertSound alert;
    SpeechState state(engine, alert, row);
    // The two callbacks give the user's role, 0 for a student, and the client identifier that goes
    // into a new row.
    TTalInstDlg dialog({&state, row, [] { return 0; }, [] { return computer; }});
    dialog.show();
    // The row is created when the window is activated, so being visible is not enough.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(row->recordCount(), 1);
    EXPECT_EQ(row->integer(u"clientident"), computer);
    EXPECT_GT(row->integer(u"ljudiniid"), 0);
    EXPECT_EQ(row->integer(u"usesynt"), 1); // the server's defaults for a new computer

    dialog.startSpeech(); // as at the next login
    auto *voices = dialog.findChild<QComboBox *>(QStringLiteral("RostCombo"));
    voices->setCurrentIndex(1);
    // Setting the index in code does not emit activated(), which Qt sends for a user's choice, so
    // the test emits it itself.
    Q_EMIT voices->activated(1);
    ASSERT_TRUE(state.ready());
    dialog.findChild<QSlider *>(QStringLiteral("HastighetBar"))->setValue(-3);
    dialog.findChild<QSlider *>(QStringLiteral("VolymBar"))->setValue(55);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("SparaBtn")), Qt::LeftButton);
    // No pending changes means that the choices were sent to the server and not just posted
    // locally.
    EXPECT_EQ(row->changeCount(), 0);

    auto again = studentModule(server);
    dataset::Dataset *stored = again->dataset(u"LjudIniCDS");
    ASSERT_EQ(stored->recordCount(), 1);
    EXPECT_EQ(stored->integer(u"ttsvoice"), 1);
    EXPECT_EQ(stored->integer(u"ttshast"), -3);
    EXPECT_EQ(stored->integer(u"ttsvolym"), 55);
}

// Follows one setting through the program: ttsdigiprio is stored as 0, the failed speech set-up
// turns it into 1 in the row without sending it, and cancelling the dialog brings back 0.
TEST(SpeechSettingsOnTheServer, TheProgramSetsSpeechUpAtLoginAndShowsTheDialogFromItsMenu)
{
    // A machine without a synthesis: the program must still run, with the exclamation fallback.
    qputenv("ORVIA_SPEECH_ENGINE", "none");
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    ASSERT_EQ(program.session().role, 0);
    dataset::Dataset *row = program.clientModule().dataset(u"LjudIniCDS");
    ASSERT_EQ(row->recordCount(), 1); // made when the first to-do row became current
    EXPECT_EQ(row->integer(u"clientident"), program.environment().clientId);

    // The student had chosen synthesis first; the login's set-up finds no voice.
    row->edit();
    row->setInteger(u"ttsdigiprio", 0);
    row->post();
    // Posted and sent, so that 0 is the value the row falls back to when the later edit is
    // dropped.
    row->applyUpdates(0);
    ASSERT_TRUE(program.roleLoader().hooks().prepareSpeech);
    // Beside the login: the outcome comes when the speech service has answered.
    QSignalSpy started(&program.speechDialog(), &TTalInstDlg::speechStarted);
    program.roleLoader().hooks().prepareSpeech();
    // The signal may already have come during the call, and wait() notices only new emissions, so
    // the count is tested first. Otherwise it waits up to ten seconds.
    ASSERT_TRUE(started.size() > 0 || started.wait(10000));
    EXPECT_FALSE(started.first().first().toBool());
    EXPECT_EQ(program.mainWindow().speechStatusLabel()->text(),
              QStringLiteral("Talsyntes: inte tillgänglig"));
    EXPECT_FALSE(program.speech().ready());
    EXPECT_EQ(row->integer(u"ttsdigiprio"), 1);
    EXPECT_TRUE(program.speech().recordingsFirst());

    bool wasModal = false;
    // Queued before the menu action because trigger() does not return while the modal dialog is
    // open. The timer runs inside the dialog's event loop, notes whether it is modal and clicks
    // "Avbryt", which lets trigger() return.
    QTimer::singleShot(0, &program, [&] {
        TTalInstDlg &dialog = program.speechDialog();
        wasModal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("AvbrytBtn")),
                          Qt::LeftButton);
    });
    program.mainWindow().action(QStringLiteral("Talinstallningar"))->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(row->integer(u"ttsdigiprio"), 0); // "Avbryt" dropped the unsent change

    // The program is closed while the variable still applies. The variable belongs to the whole
    // process, so it is then removed for tests that run afterwards.
    test.close();
    qunsetenv("ORVIA_SPEECH_ENGINE");
}

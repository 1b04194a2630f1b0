// Work that must survive a failure, in the whole program against the real server, with the
// program's own application class passing every error that leaves an event to the program's
// handler, as in the program.
#include "app/orviaapplication.h"
#include "app/orviaprogram.h"
#include "app/session/session.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "teacher/editor/editortexts.h"
#include "trainedstudent.h"
#include "training/exercisestart.h"
#include "training/runnertexts.h"
#include "training/speech/speechstate.h"
#include "training/tresform.h"
#include "training/tvisaform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

using namespace orvia;
using orvia::testing::scalar;
using orvia::testing::Trained;

namespace {

// Errors that leave an event reach the program's handler (its question to connect again).
struct HandledErrors {
    explicit HandledErrors(OrviaProgram &program)
    {
        static_cast<OrviaApplication *>(qApp)->setErrorHandler(
            [&program](const QString &message) { program.errorHandler().handle(message); });
    }
    ~HandledErrors() { static_cast<OrviaApplication *>(qApp)->setErrorHandler({}); }
};

QString scalarText(const orvia::testing::TestServer &server, const QString &sql)
{
    QSqlQuery q = orvia::testing::query(server, sql);
    return q.next() ? q.value(0).toString() : QString();
}

void waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
}

} // namespace

TEST(ResultProgram, ATrainingThatEndsWhileTheServerIsDownIsShownAndSavedOnceItIsBack)
{
    Trained t;
    ASSERT_TRUE(t.start(true)) << t.server.error().toStdString();
    HandledErrors handled(t.program());
    const int logsBefore = scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar"));
    // The server goes after five words; the student trains on and says "Ja" to the result.
    t.train([](int) { return false; },
            [&](int answered) {
                if (answered == 5)
                    t.server.stop();
            });
    TResForm &result = t.program().spellingResult();
    EXPECT_TRUE(result.isVisible()) << t.test->dialogs.texts().join(u'|').toStdString();
    ASSERT_EQ(t.data().dataset(u"MinaVKSvarCDS")->recordCount(),
              t.data().dataset(u"TraningTable")->recordCount() - 2)
        << "every counted answer is in the window";

    // Saving while it is still down asks to connect again; "Ja" once it is back saves, once.
    t.test->dialogs.answerNext(true, [&] { t.server.start(); });
    QTest::mouseClick(result.findChild<QPushButton *>(QStringLiteral("SparaBtn")), Qt::LeftButton);
    waitUntil([&] { return !result.isVisible(); });
    ASSERT_TRUE(t.server.running()) << t.server.error().toStdString();
    EXPECT_FALSE(result.isVisible()) << t.test->dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar")), logsBefore + 1);
    t.test->close();
}

TEST(ResultProgram, AResultTheProgramNeverSavedIsOfferedAtTheNextLogin)
{
    Trained t;
    ASSERT_TRUE(t.start(false)) << t.server.error().toStdString();
    HandledErrors handled(t.program());
    t.train([](int counted) { return counted == 0; });
    ASSERT_TRUE(t.program().spellingResult().isVisible());
    const int counted = t.data().dataset(u"TraningTable")->recordCount() - 2;
    // The result is on the disk from the moment its window shows; the program is then killed
    // (the window is left as it is) and the student logs in again at the same computer.
    const QString kept = t.program().environment().appdata + QStringLiteral("unsent-results");
    const QStringList files = QDir(kept).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(kept).filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray keptBytes = file.readAll();
    file.close();
    const int logsBefore = scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar"));
    // The killed program's session has run out on the server by then.
    t.program().sessionControl().end();

    const struct {
        const char *answers;
        QList<bool> yes;
        int saved;
        bool stillKept;
    } cases[] = {
        {"Ja: saved", {true}, 1, false},
        {"Nej, then Ja to removing it: gone", {false, true}, 0, false},
        {"Nej, then Nej: asked again next time", {false, false}, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answers);
        const int before = scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar"));
        orvia::testing::TestProgram again(t.server);
        const QString folder =
            again.program().environment().appdata + QStringLiteral("unsent-results");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile copy(QDir(folder).filePath(files[0]));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(keptBytes);
        copy.close();
        for (const bool yes : c.yes)
            again.dialogs.answerNext(yes);
        HandledErrors handledThere(again.program());
        ASSERT_TRUE(again.logIn(t.server.credentialFile(QStringLiteral("elev.idf"))));
        waitUntil([&] { return again.dialogs.pendingAnswers() == 0; }, 5000);
        QTest::qWait(50);
        EXPECT_EQ(again.dialogs.pendingAnswers(), 0)
            << again.dialogs.texts().join(u'|').toStdString();
        const QStringList asked = again.dialogs.texts();
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const QString &text) {
            return text.startsWith(QStringLiteral("Resultatet av övningen")) &&
                   text.contains(QStringLiteral("har inte sparats"));
        })) << asked.join(u'|').toStdString();
        EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar")),
                  before + c.saved)
            << asked.join(u'|').toStdString() << " / "
            << t.test->dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(QFile::exists(copy.fileName()), c.stillKept);
        if (c.saved) {
            const int log = scalar(t.server, QStringLiteral("SELECT MAX(reslogid) FROM resloggar"));
            EXPECT_EQ(
                scalar(t.server,
                       QStringLiteral("SELECT COUNT(*) FROM vksvar WHERE reslogid = %1").arg(log)),
                counted);
            EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT antratt FROM resloggar WHERE "
                                                      "reslogid = %1")
                                           .arg(log)),
                      counted - 1);
        }
    }
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar")), logsBefore + 1)
        << "saved once";
    // The first program's window still holds the result; it lets it go.
    t.test->dialogs.answerNext(false); // "Vill du spara resultatet?"
    t.test->close();
}

TEST(ExerciseEditorProgram, ASaveCutOffByALostConnectionIsDoneAfterTheReconnectAndSaysSo)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    HandledErrors handled(test.program());
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    THuvudForm &window = test.program().mainWindow();
    window.pages()->setCurrentWidget(window.page(QStringLiteral("OvnRedPage")));
    dataset::Dataset *exercises = test.program().clientModule().dataset(u"RedOvnCDS");
    waitUntil([&] { return exercises->isOpen() && !exercises->isEmpty(); });
    ASSERT_TRUE(exercises->isOpen());
    const int ovnid = exercises->integer(u"ovnid");
    auto *heading = window.findChild<QLineEdit *>(QStringLiteral("RubDBEdit"));
    heading->setFocus();
    heading->selectAll();
    QTest::keyClicks(heading, QStringLiteral("Ny rubrik efter avbrottet"));
    ASSERT_EQ(exercises->text(u"rubrik"), QStringLiteral("Ny rubrik efter avbrottet"));

    // The server goes; "Spara övning" asks to connect again, answered once it is back.
    server.stop();
    test.dialogs.answerNext(true, [&] { server.start(); });
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("SparaOvnBtn")),
                      Qt::LeftButton);
    waitUntil([&] { return test.dialogs.texts().contains(texts::editor::savedAfterReconnect); });
    EXPECT_TRUE(test.dialogs.texts().contains(texts::editor::savedAfterReconnect))
        << test.dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(scalarText(server,
                         QStringLiteral("SELECT rubrik FROM ovningar WHERE ovnid = %1").arg(ovnid)),
              QStringLiteral("Ny rubrik efter avbrottet"));
    EXPECT_EQ(exercises->changeCount(), 0);
}

// In an exercise only heard, a student on a computer where nothing can be heard saw only "Skriv
// ordet!", and every answer counted as wrong.
TEST(AuditoryExercise, IsNotStartedWhereNeitherSpeechNorTheRecordingsCanBeHeard)
{
    Trained t;
    ASSERT_TRUE(t.start(false)) << t.server.error().toStdString();
    dataset::Dataset *presentation = t.data().dataset(u"OberPlatIniCDS");
    ASSERT_TRUE(presentation->locate(u"program", 1));
    presentation->edit();
    presentation->setInteger(u"pres", 1); // "Auditiv - Ord läses av dator"
    presentation->post();
    // No speech daemon here: no voice is ready, and the words have no recordings.
    ASSERT_FALSE(t.program().speech().ready());
    for (const bool soundOutput : {false, true}) {
        SCOPED_TRACE(soundOutput ? "speech not working" : "no sound output");
        t.program().speech().setSoundOutput(soundOutput);
        t.test->dialogs.clear();
        t.program().exerciseStart().start();
        EXPECT_FALSE(t.program().spellingRunner().isVisible());
        EXPECT_EQ(t.test->dialogs.texts(),
                  QStringList{soundOutput ? texts::runner::cannotBeHeardNoSpeech
                                          : texts::runner::cannotBeHeardNoSound});
    }
    t.program().speech().setSoundOutput(true);
}

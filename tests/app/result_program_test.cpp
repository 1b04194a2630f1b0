// The result windows in the whole program against the real server: a spelling exercise trained,
// "Ja" on the closing question, printed to PDF, saved and read back; a refused save; and a new
// start that closes an open reading result.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "platform/report/report.h"
#include "platform/ui/scripteddialogservice.h"
#include "testprogram.h"
#include "testserver.h"
#include "trainedstudent.h"
#include "training/exercisestart.h"
#include "training/resultwindowtexts.h"
#include "training/trainingsession.h"
#include "training/tresform.h"
#include "training/tvisaform.h"
#include "training/tzeresform.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;
using orvia::testing::query;
using orvia::testing::scalar;
using orvia::testing::Trained;

namespace {

// Runs the whole program against a real server and follows a finished exercise through its result
// window: print, correct, save, a refused save, a server restart and a new start. In the spelling
// tests a Trained fixture is started and then trained, which leaves the result window open with
// its rows in TraningTable; the reading test fills that table by hand. The first two rows are test
// words outside the score, hence the many "recordCount() - 2". Outcomes are read from the window,
// the scripted dialogs, the client's datasets and the server's own database. This helper returns
// what a command line tool printed, or an empty string if the tool can't be started.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The name must be the object name of a QLabel somewhere below w, as the pointer found is used at
// once.
QString label(QWidget &w, const char *name)
{
    return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

TEST(ResultProgram, ASpellingResultIsPrintedSavedOnTheServerAndTheExerciseLeavesTheList)
{
    Trained t;
    ASSERT_TRUE(t.start(true)) << t.server.error().toStdString();
    // The callback says whether a counted word is to be answered wrong. False throughout gives the
    // 100% result the closing text reports below.
    t.train([](int) { return false; });
    TResForm &result = t.program().spellingResult();
    ASSERT_TRUE(result.isVisible());
    dataset::Dataset *table = t.data().dataset(u"TraningTable");
    const int counted = table->recordCount() - 2;
    ASSERT_GT(counted, 0);
    EXPECT_EQ(label(result, "AntSvarLab"), QStringLiteral("Antal svar: %1").arg(counted));
    EXPECT_EQ(label(result, "VisTidLab"), QStringLiteral("Visningstid(medel): 100ms"));

    // "Utskrift" into a PDF whose text holds the heading, the student, the score and the words.
    std::optional<report::Report> printed;
    // The viewer takes the report in place of a preview window. It is called inside click(), so
    // the report is there on the next line.
    t.program().setReportViewer([&](const report::Report &r) { printed = r; });
    result.findChild<QPushButton *>(QStringLiteral("UtskriftBtn"))->click();
    ASSERT_TRUE(printed.has_value());
    EXPECT_EQ(printed->name, QStringLiteral("VkResultatReport"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("resultat.pdf"));
    report::exportPdf(*printed, pdf,
                      {QStringLiteral("Orvia programmen"), QStringLiteral("Orvia"),
                       QStringLiteral("PDF export")});
    // The last "-" sends the text to standard output, which run() returns. Without pdftotext the
    // text is empty and the checks below fail.
    const QString text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QString student = t.program().mainWindow().userNameLabel()->text();
    ASSERT_FALSE(student.isEmpty());
    EXPECT_TRUE(text.contains(student + QStringLiteral(" - Resultat från övning")));
    EXPECT_TRUE(text.contains(label(result, "PoangLab")));
    EXPECT_TRUE(label(result, "PoangLab").startsWith(QStringLiteral("Poäng: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Orvia Programmen, ") +
                              t.program().mainWindow().organisationLabel()->text()));
    EXPECT_TRUE(text.contains(QStringLiteral("Sida: 1")));
    table->setIndexField(QStringLiteral("visordning"));
    // With the index on visordning, starting at 3 and going to the end visits the counted words
    // and leaves out the two test words.
    for (table->locate(u"visordning", 3); !table->eof(); table->next())
        EXPECT_TRUE(text.contains(table->text(u"helord"))) << table->text(u"helord").toStdString();
    // Pictures are saved when the variable names a folder: the window itself, and page 1 of the
    // PDF at 60 dpi.
    if (const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS"); !shots.isEmpty()) {
        result.grab().save(shots + QStringLiteral("/spelling-result-window.png"));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             pdf, shots + QStringLiteral("/spelling-result")});
    }

    // The to-do cursor moved while the window was open; the trained row is the one removed.
    dataset::Dataset *toDo = t.data().dataset(u"AttGoraCDS");
    toDo->last();
    result.findChild<QPushButton *>(QStringLiteral("SparaBtn"))->click();
    EXPECT_FALSE(result.isVisible());
    EXPECT_TRUE(t.test->dialogs.texts().last().startsWith(texts::result::removedBefore));
    EXPECT_TRUE(t.test->dialogs.texts().last().endsWith(
        QStringLiteral("100% rätt och en genomsnittlig visningstid på 100 ms.")));

    // Read back from the server.
    dataset::Dataset *logs = t.data().dataset(u"MinResLogCDS");
    // Closing and opening again fetches the rows anew, so the checks see what the server stored
    // and not what the client still held.
    logs->close();
    logs->open();
    logs->last();
    ASSERT_GT(logs->integer(u"reslogid"), 0);
    EXPECT_EQ(logs->integer(u"pgm"), 1);
    EXPECT_EQ(logs->integer(u"gjorda"), counted);
    EXPECT_EQ(logs->integer(u"antratt"), counted);
    EXPECT_EQ(logs->integer(u"medtid"), 100);
    EXPECT_EQ(QStringLiteral("Poäng: %1").arg(logs->integer(u"point")), label(result, "PoangLab"));
    EXPECT_EQ(logs->text(u"presval"), QStringLiteral("Visuell"));
    dataset::Dataset *answers = t.data().dataset(u"MinaVKSvarCDS");
    answers->close();
    // The parameter is set while the dataset is closed, so that the open asks for the answers
    // belonging to this result.
    answers->setParam(QStringLiteral("RESULTATID"), logs->value(u"reslogid"));
    answers->open();
    EXPECT_EQ(answers->recordCount(), counted);
    for (answers->first(); !answers->eof(); answers->next())
        EXPECT_EQ(answers->text(u"elevsvar"), answers->text(u"rattsvar"));
    toDo->refresh();
    EXPECT_EQ(toDo->recordCount(), t.toDoRows - 1);
    EXPECT_FALSE(toDo->locate(u"elevtodoid", t.trainedKey));
    // The highest order number must equal the number of rows left, so the rows after the removed
    // one have moved up: of five rows four remain, and the last is number 4, not 5.
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT MAX(ordning) FROM elevtodo WHERE elevid = %1")
                                   .arg(t.data().dataset(u"MinaAnvUppgCDS")->integer(u"anvid"))),
              t.toDoRows - 1);
    t.test->close();
}

TEST(ResultProgram, TheCorrectionRunGoesThroughTheRunnerAndItsMarkIsSaved)
{
    Trained t;
    ASSERT_TRUE(t.start(false)) << t.server.error().toStdString();
    t.train([](int counted) { return counted == 1; });
    TResForm &result = t.program().spellingResult();
    ASSERT_TRUE(result.isVisible());
    // Three less than the rows: two test words and the one word answered wrong. Twelve rows give
    // nine right.
    EXPECT_EQ(
        label(result, "AntRattLab"),
        QStringLiteral("Antal rätt: %1").arg(t.data().dataset(u"TraningTable")->recordCount() - 3));

    // Every word the runner presents again is typed right this time.
    TVisaForm &runner = t.program().spellingRunner();
    dataset::Dataset *table = t.data().dataset(u"TraningTable");
    QStringList corrected;
    QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        // The answer is put off to the next turn of the event loop, so the runner has finished the
        // code that sent answerReady before its buttons are used.
        QTimer::singleShot(0, &runner, [&] {
            corrected << table->text(u"helord");
            runner.answerEdit()->setText(table->text(u"helord"));
            runner.RattaBtnClick();
            runner.NastaBtnClick();
        });
    });
    result.findChild<QPushButton *>(QStringLiteral("RattaBtn"))->click();
    QElapsedTimer guard;
    guard.start();
    // qWait keeps the runner's timers going. The 30 s guard turns a correction run that doesn't
    // end into failed checks instead of a hanging test.
    while (t.program().training().correctionRun && guard.elapsed() < 30000)
        QTest::qWait(20);
    // One word was wrong, so one word is presented again; the right ones are left out of the run.
    EXPECT_EQ(corrected.size(), 1);
    EXPECT_FALSE(runner.isVisible());
    EXPECT_TRUE(result.findChild<QLabel *>(QStringLiteral("LAllaRattade"))->isVisible());
    EXPECT_FALSE(result.findChild<QPushButton *>(QStringLiteral("RattaBtn"))->isEnabled());

    result.findChild<QPushButton *>(QStringLiteral("SparaBtn"))->click();
    // The highest reslogid is the result just saved, and its rattat column carries the mark of the
    // correction run.
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT rattat FROM resloggar ORDER BY reslogid "
                                              "DESC LIMIT 1")),
              1);
    t.test->close();
}

TEST(ResultProgram, ARefusedSaveLeavesTheResultTheListAndTheServerAsTheyWere)
{
    Trained t;
    ASSERT_TRUE(t.start(true)) << t.server.error().toStdString();
    t.train([](int) { return false; });
    TResForm &result = t.program().spellingResult();
    ASSERT_TRUE(result.isVisible());
    const int logsBefore = scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar"));
    // The trigger aborts the insert inside the server's database, so the connection stays up and
    // the save itself is what fails.
    query(t.server, QStringLiteral("CREATE TRIGGER refuse_logs BEFORE INSERT ON resloggar BEGIN "
                                   "SELECT RAISE(ABORT, 'no results today'); END"));

    QPushButton *save = result.findChild<QPushButton *>(QStringLiteral("SparaBtn"));
    // The student's click; what escapes it goes to the program's handler, as the program's
    // application class passes every error that leaves an event.
    const auto click = [&] {
        try {
            // Called directly and not through the button, so that an exception comes back to this
            // try block instead of having to pass through Qt's signal delivery.
            result.SparaBtnClick();
        } catch (const std::exception &error) {
            t.program().errorHandler().handle(QString::fromUtf8(error.what()));
        }
    };
    click();
    EXPECT_TRUE(result.isVisible());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(t.test->dialogs.texts().contains(texts::result::saveFailed));
    EXPECT_EQ(t.test->dialogs.shown().last().kind, ui::ScriptedDialogService::Kind::Error);
    EXPECT_TRUE(t.test->dialogs.texts().last().contains(QStringLiteral("database error")))
        << t.test->dialogs.texts().last().toStdString();
    // No unsent change may be left behind by the failed save; it would go along with the next
    // attempt and store the result twice.
    EXPECT_EQ(t.data().dataset(u"MinResLogCDS")->changeCount(), 0);
    // The answers stay in the client, one for each counted word, ready to be sent again.
    EXPECT_EQ(t.data().dataset(u"MinaVKSvarCDS")->recordCount(),
              t.data().dataset(u"TraningTable")->recordCount() - 2);
    EXPECT_EQ(t.data().dataset(u"AttGoraCDS")->recordCount(), t.toDoRows);
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar")), logsBefore);

    // A new start would empty the training table under the unsaved result: it does not start.
    t.test->dialogs.answerNext(true); // "Vill du spara resultatet?"
    const int words = t.data().dataset(u"TraningTable")->recordCount();
    // The trigger is still there, so the save that follows the yes is refused too, and start()
    // gives up before it touches the table.
    t.program().exerciseStart().start();
    EXPECT_TRUE(result.isVisible());
    EXPECT_FALSE(t.program().spellingRunner().isVisible());
    EXPECT_EQ(t.data().dataset(u"TraningTable")->recordCount(), words);
    EXPECT_EQ(t.program().training().tally.answered, words - 2);

    // The student tries again once the server takes results.
    query(t.server, QStringLiteral("DROP TRIGGER refuse_logs"));
    click();
    EXPECT_FALSE(result.isVisible());
    // One row more than before, although two attempts were refused: neither of them left anything
    // on the server.
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar")), logsBefore + 1);
    EXPECT_EQ(t.data().dataset(u"AttGoraCDS")->recordCount(), t.toDoRows - 1);
    t.test->close();
}

TEST(ResultProgram, ANewStartClosesAnOpenReadingResultAfterItsQuestion)
{
    Trained t;
    ASSERT_TRUE(t.start(false)) << t.server.error().toStdString();
    // A reading session's rows, as the reading runner leaves them.
    TrainingSession &session = t.program().training();
    dataset::Dataset *table = t.data().dataset(u"TraningTable");
    table->open();
    table->emptyTable();
    // Rows 1 and 2 stand for the test words, so four rows leave two counted answers, which is what
    // the tally is set to below. Shown word, right word and answer agree, as do the two positions,
    // so both are correct.
    for (int i = 1; i <= 4; ++i) {
        table->append();
        table->setInteger(u"ordid", i);
        table->setInteger(u"visordning", i);
        table->setText(u"od1_ratt", QStringLiteral("hus"));
        table->setText(u"zevisat", QStringLiteral("hus"));
        table->setText(u"zerattsvar", QStringLiteral("hus"));
        table->setText(u"vkelevsvar", QStringLiteral("hus"));
        table->setInteger(u"zerattpos", 1);
        table->setInteger(u"zesvarpos", 1);
        table->setInteger(u"vistid", 300);
        table->post();
    }
    session.tally = {};
    session.tally.answered = session.tally.correct = 2;
    session.trained.program = 2;
    t.program().readingResult().showResult();
    ASSERT_TRUE(t.program().readingResult().isVisible());

    // Earlier texts are cleared so that first() below is the first question of this start.
    t.test->dialogs.clear();
    t.test->dialogs.answerNext(false); // "Vill du spara resultatet?"
    // After the no, the start goes on to its modal ready dialog and waits there. The timer has to
    // be armed beforehand, as nothing after start() runs until the dialog is closed; rejecting it
    // ends the start.
    QTimer::singleShot(200, [] {
        if (auto *ready = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            ready->reject();
    });
    t.program().exerciseStart().start();
    EXPECT_FALSE(t.program().readingResult().isVisible());
    EXPECT_EQ(t.test->dialogs.texts().first(), QStringLiteral("Vill du spara resultatet?"));
    t.test->close();
}

} // namespace

TEST(ResultProgram, ASaveInterruptedByAServerRestartTakesOneJaAndIsStoredOnce)
{
    Trained t;
    ASSERT_TRUE(t.start(true)) << t.server.error().toStdString();
    t.train([](int) { return false; });
    TResForm &result = t.program().spellingResult();
    ASSERT_TRUE(result.isVisible());
    const int logsBefore = scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar"));

    // Stopped after the result is counted and before the save, so the save is the first to meet
    // the lost connection.
    t.server.stop();
    // "… Vill du göra ett försök att ansluta igen?", answered once the server is back.
    t.test->dialogs.answerNext(true, [&] { t.server.start(); });
    // What escapes the click goes to the program's handler, as in the program.
    try {
        result.SparaBtnClick();
    } catch (const std::exception &error) {
        t.program().errorHandler().handle(QString::fromUtf8(error.what()));
    }
    // The restart happens in the callback of the scripted answer, so a running server shows that
    // the question was reached.
    ASSERT_TRUE(t.server.running()) << t.server.error().toStdString();
    QElapsedTimer clock;
    clock.start();
    // The save may be completed from the event loop after the click has returned, so the window is
    // given up to 10 s to close.
    while (result.isVisible() && clock.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_FALSE(result.isVisible()) << t.test->dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(t.test->dialogs.pendingAnswers(), 0) << "the question never came";
    // Exactly one row more: the save was neither lost in the restart nor sent twice by the
    // reconnect.
    EXPECT_EQ(scalar(t.server, QStringLiteral("SELECT COUNT(*) FROM resloggar")), logsBefore + 1);
    t.test->close();
}

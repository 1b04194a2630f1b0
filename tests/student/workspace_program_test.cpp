// The student's workspace in the whole program against the real server: the to-do page, a
// setting changed on it, a training started with "Starta", and a message to the teacher.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "data/tclientmodule1.h"
#include "platform/ui/styledgrid.h"
#include "student/tattgoraframe.h"
#include "student/tminaanvuppgform.h"
#include "student/tvisatidform.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/trainingsession.h"
#include "training/tvisaform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;

namespace {

// The teacher's side of the data, logged in on its own.
std::unique_ptr<TClientModule1> teacherData(const orvia::testing::TestServer &server)
{
    return orvia::testing::dataModuleFor(server, QStringLiteral("larare.idf"));
}

void saveShot(QWidget *w, const char *name)
{
    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
}

} // namespace

// With ORVIA_SCREENSHOTS set to a folder it saves the to-do page and the runner started from it
// (run it under xvfb-run for a real window).
TEST(StudentWorkspace, TheStudentTrainsFromTheToDoPageAndWritesToTheTeacher)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    TClientModule1 &data = program.clientModule();
    THuvudForm &window = program.mainWindow();
    // Not shown: a first show would run the start-up sequence a second time.
    window.pages()->setCurrentWidget(window.page(QStringLiteral("MinaOvnPage")));

    auto *page = window.findChild<TAttGoraFrame *>(QStringLiteral("TAttGoraFrame"));
    ASSERT_NE(page, nullptr);
    auto *grid = page->findChild<ui::StyledGrid *>(QStringLiteral("AttGoraDBGrid"));
    auto *start = page->findChild<QPushButton *>(QStringLiteral("StartaBtn"));
    Dataset *toDo = data.dataset(u"AttGoraCDS");
    ASSERT_TRUE(toDo->isOpen());
    ASSERT_GE(toDo->recordCount(), 2);
    EXPECT_EQ(grid->model()->rowCount(), toDo->recordCount());
    EXPECT_EQ(grid->cellText(grid->model()->index(1, 0)), QStringLiteral("2"));
    EXPECT_TRUE(start->isEnabled());

    // Right after login the first row has set its program and its settings rows, so a start
    // at once trains with that program's settings.
    toDo->first();
    const int firstProgram = toDo->integer(u"program");
    EXPECT_EQ(program.training().currentProgram, firstProgram);
    Dataset *presentation = data.dataset(u"OberPlatIniCDS");
    Dataset *display = data.dataset(u"PlatBerIniCDS");
    ASSERT_GE(presentation->currentRow(), 0);
    EXPECT_EQ(presentation->integer(u"program"), firstProgram);
    EXPECT_EQ(display->integer(u"program"), firstProgram);
    EXPECT_EQ(start->text(),
              QStringLiteral("Starta - ") + toDo->text(u"rubrik").left(35) + QStringLiteral(".."));
    ASSERT_EQ(firstProgram, 1) << "the demonstration's first exercise is a spelling one";
    EXPECT_FALSE(page->findChild<QSpinBox *>(QStringLiteral("AntSegSpinEdit"))->isHidden());

    // The student's settings, changed through the page's controls.
    auto *startTime = page->findChild<QSpinBox *>(QStringLiteral("VisTidSpinEdit"));
    startTime->setValue(150);
    page->findChild<QSpinBox *>(QStringLiteral("AntSegSpinEdit"))->setValue(2);
    page->findChild<QSlider *>(QStringLiteral("PressDBTrackBar"))->setValue(0); // no adaptation
    auto *shuffle = page->findChild<QCheckBox *>(QStringLiteral("SlumpCheckBox"));
    if (shuffle->isChecked())
        QTest::mouseClick(shuffle, Qt::LeftButton);
    EXPECT_EQ(presentation->integer(u"vistid"), 150);
    EXPECT_EQ(presentation->integer(u"slump"), 0);
    EXPECT_EQ(presentation->integer(u"pressfactor"), 0);
    QTest::qWait(50);
    saveShot(&window, "todo-page.png");
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QTest::qWait(200); // "Testa tid" at 150 ms a piece: the second piece is showing
    saveShot(page->timeTest(), "time-test.png");

    // "Starta" trains the first exercise to its closing question.
    TVisaForm &runner = program.spellingRunner();
    Dataset *table = data.dataset(u"TraningTable");
    int answered = 0;
    QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        QTimer::singleShot(0, &runner, [&] {
            runner.answerEdit()->setText(table->text(u"helord"));
            if (answered == 2)
                saveShot(&runner, "runner-from-todo-page.png");
            runner.RattaBtnClick();
            ++answered;
            runner.NastaBtnClick();
        });
    });
    QTimer::singleShot(200, [] {
        if (auto *ready = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            ready->accept();
    });
    test.dialogs.answerNext(false); // "Vill du se resultatet?"
    QTest::mouseClick(start, Qt::LeftButton);
    QElapsedTimer guard;
    guard.start();
    while (runner.isVisible() && guard.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_FALSE(runner.isVisible());
    EXPECT_EQ(test.dialogs.texts().last(),
              QStringLiteral("Övningen är slut! Vill du se resultatet?"));
    ASSERT_GT(table->recordCount(), 2);
    EXPECT_EQ(answered, table->recordCount());
    for (table->first(); !table->eof(); table->next())
        EXPECT_EQ(table->integer(u"vistid"), 150); // the page's setting reached the runner
    EXPECT_EQ(program.training().partsPerStep, 2);

    // A message: the student's own earlier one makes way, the teacher's stays, and the
    // teacher's data reads the new one.
    Dataset *messages = data.dataset(u"ElevMeddCDS");
    const int anvid = data.dataset(u"MinaAnvUppgCDS")->integer(u"anvid");
    int fromTeacher = 0;
    for (int r = 0; r < messages->recordCount(); ++r)
        fromTeacher += messages->valueAt(r, messages->fieldIndex(u"frananv")).toInt() != anvid;
    ASSERT_GT(fromTeacher, 0) << "the demonstration student has a message from the teacher";
    auto *memo = page->findChild<QPlainTextEdit *>(QStringLiteral("MedTextMemo"));
    auto *send = page->findChild<QToolButton *>(QStringLiteral("SkickaBtn"));
    for (const QString &text :
         {QStringLiteral("Första frågan"), QStringLiteral("Klar med katt!")}) {
        memo->setPlainText(text);
        QTest::mouseClick(send, Qt::LeftButton);
        EXPECT_TRUE(memo->toPlainText().isEmpty());
    }
    EXPECT_EQ(messages->recordCount(), fromTeacher + 1);
    EXPECT_EQ(messages->text(u"medtext"), QStringLiteral("Klar med katt!")); // the last selected

    auto teacher = teacherData(server);
    Dataset *thread = teacher->dataset(u"ElevMeddCDS");
    thread->setParam(QStringLiteral("ELEVID"), anvid);
    thread->open();
    QStringList texts;
    for (thread->first(); !thread->eof(); thread->next())
        texts << thread->text(u"medtext");
    EXPECT_TRUE(texts.contains(QStringLiteral("Klar med katt!"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Första frågan")));
    EXPECT_EQ(texts.size(), fromTeacher + 1);

    // A reading row: no second font, no parts per step.
    int reading = 1;
    while (reading <= toDo->recordCount() &&
           (toDo->moveTo(reading), toDo->integer(u"program") == 1))
        ++reading;
    ASSERT_LE(reading, toDo->recordCount()) << "the demonstration student has a reading exercise";
    EXPECT_EQ(program.training().currentProgram, toDo->integer(u"program"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("LRime"))->isHidden());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("AntSegSpinEdit"))->isHidden());
    QTest::qWait(50);
    saveShot(&window, "todo-page-reading.png");
    test.close();
}

// "Användaruppgifter" against the server: OK saves the name; the close box
// throws away an edit, so nothing reaches the server at logout.
TEST(StudentWorkspace, UserDetailsAreSavedOrThrownAwayNeverLeftPending)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    Dataset *me = program.clientModule().dataset(u"MinaAnvUppgCDS");
    const QString name = me->text(u"namn");

    {
        TMinaAnvUppgForm form({me, &test.dialogs, nullptr, 0}, &program.mainWindow());
        form.show();
        EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("LararIdLabel"))->isVisible());
        form.nameEdit()->selectAll();
        QTest::keyClicks(form.nameEdit(), QStringLiteral("Ny Elevnamn"));
        EXPECT_EQ(me->text(u"namn"), QStringLiteral("Ny Elevnamn")); // pending in the row
        form.close();                                                // the close box
        EXPECT_EQ(me->text(u"namn"), name);
        EXPECT_EQ(me->changeCount(), 0);
    }
    {
        TMinaAnvUppgForm form({me, &test.dialogs, nullptr, 0}, &program.mainWindow());
        form.show();
        QTest::qWait(50);
        saveShot(&form, "user-details.png");
        form.nameEdit()->selectAll();
        QTest::keyClicks(form.nameEdit(), QStringLiteral("Elin Ny"));
        form.OKBtnClick();
        EXPECT_FALSE(form.isVisible());
    }
    me->refresh();
    EXPECT_EQ(me->text(u"namn"), QStringLiteral("Elin Ny"));
    EXPECT_EQ(program.mainWindow().userNameLabel()->text(), name); // not through the menu
    test.close();
}

// The menu's "Användaruppgifter" opens the dialog for every role; a teacher sees the own id.
TEST(StudentWorkspace, TheMenuOpensTheUserDetailsForEveryRole)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    for (const char *file : {"elev.idf", "larare.idf", "administrator.idf"}) {
        orvia::testing::TestProgram test(server);
        ASSERT_TRUE(test.logIn(server.credentialFile(QString::fromLatin1(file))));
        OrviaProgram &program = test.program();
        Dataset *me = program.clientModule().dataset(u"MinaAnvUppgCDS");
        QAction *entry = program.mainWindow().action(QStringLiteral("Anvandaruppgifter"));
        ASSERT_TRUE(entry->isEnabled()) << file;
        bool opened = false;
        bool teacherId = false;
        QString status;
        QTimer::singleShot(100, [&] {
            auto *form = qobject_cast<TMinaAnvUppgForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            teacherId = !form->findChild<QLabel *>(QStringLiteral("LararIdLabel"))->isHidden();
            status = form->statusBar()->currentMessage();
            form->nameEdit()->selectAll();
            QTest::keyClicks(form->nameEdit(), QStringLiteral("Nytt Namn"));
            form->OKBtnClick();
        });
        entry->trigger();
        EXPECT_TRUE(opened) << file;
        EXPECT_EQ(teacherId, QByteArray(file) == "larare.idf") << file;
        EXPECT_TRUE(status.startsWith(QStringLiteral(" Användarkontot skapat: 20"))) << file;
        EXPECT_EQ(me->text(u"namn"), QStringLiteral("Nytt Namn")) << file;
        EXPECT_EQ(program.mainWindow().userNameLabel()->text(), QStringLiteral("Nytt Namn"));
        test.close();
    }
}

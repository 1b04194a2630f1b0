// The teacher's training setup and student pages in the whole program against the real server:
// a new student with settings, a package on the to-do list, a message, what the student then
// sees, and the hand-over to a second teacher.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "platform/ui/styledgrid.h"
#include "teacher/classroom/tminaeleverframe.h"
#include "teacher/classroom/toverforelevform.h"
#include "teacher/classroom/tpaketnamndlg.h"
#include "teacher/classroom/tupplaggframe.h"
#include "testprogram.h"
#include "testserver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;

namespace {

// Does nothing unless the environment variable ORVIA_SCREENSHOTS names a folder, so ordinary runs
// leave no pictures behind. The result of the save is not checked, so a picture that cannot be
// written does not fail the test.
void saveShot(QWidget *w, const char *name)
{
    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
}

// Handed to TestProgram for both sessions of the first teacher. The hand-over step types the same
// code into the lock field, so the two literals must be changed together.
void withLockCode(ClientSettings &settings)
{
    settings.lockCode = QStringLiteral("orvlas");
}

// A credential file for a login account of the demonstration school, written by the server.
QString issueLogin(const orvia::testing::TestServer &server, const QString &loginId, int issuer,
                   const QString &file)
{
    // The path the server gives for an empty file name serves as the folder, which puts the new
    // file beside the ready-made credential files.
    const QString path = QDir(server.credentialFile(QString())).filePath(file);
    // Empty output from the command counts as failure and gives an empty path, which the callers
    // assert on before they log in with it.
    if (server
            .command({QStringLiteral("issue-login"), QStringLiteral("--login"), loginId,
                      QStringLiteral("--issued-by"), QString::number(issuer),
                      QStringLiteral("--out"), path})
            .isEmpty())
        return {};
    return path;
}

// Finds a widget by type and object name at any depth below the page. A missing one is only
// recorded as a failure, because a gtest ASSERT cannot be used in a function that returns a value.
template <typename T> T *child(QWidget *page, const char *name)
{
    T *w = page->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Typed key by key, letters outside ASCII too.
void type(QWidget *w, const QString &text)
{
    // The key code stays unknown for each letter; it is the text of the event that carries the
    // character, and that is what an edit field inserts.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Setting the index from code does not make Qt emit activated, which is kept for a choice by the
// user. It is emitted by hand so that slots waiting for a user's choice run too.
void choose(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

// Reads the id from the current row of the user's own record, so it is called only after a
// successful login.
int ownId(OrviaProgram &program)
{
    return program.clientModule().dataset(u"MinaAnvUppgCDS")->integer(u"anvid");
}

} // namespace

// Five program sessions follow one another in blocks of their own against a single server. Data
// passes between them only through that server and the few local variables declared outside the
// blocks, so each later session checks what the earlier ones really stored.
TEST(ClassroomProgram, ATeachersSetupReachesTheStudentAndTheStudentMovesToAnotherTeacher)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const QString secondTeacherFile =
        issueLogin(server, QStringLiteral("demo-larare2"), 0, QStringLiteral("larare2.idf"));
    ASSERT_FALSE(secondTeacherFile.isEmpty());
    int secondTeacher = 0;
    {
        // This short session serves only to learn the second teacher's id, which the hand-over has
        // to type in; the credential file is kept for the final check.
        orvia::testing::TestProgram second(server);
        ASSERT_TRUE(second.logIn(secondTeacherFile));
        secondTeacher = ownId(second.program());
        second.close();
    }

    int student = 0;
    int teacher = 0;
    QList<int> exercises;
    QString packageName = QStringLiteral("Två övningar");
    {
        orvia::testing::TestProgram test(server, withLockCode);
        ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
        OrviaProgram &program = test.program();
        THuvudForm &window = program.mainWindow();
        TClientModule1 &data = program.clientModule();
        teacher = ownId(program);

        // "Mina elever": a new student, named and saved, with a display time for program 1.
        window.pages()->setCurrentWidget(window.page(QStringLiteral("EleverPage")));
        auto *students = window.findChild<TMinaEleverFrame *>(QStringLiteral("TMinaEleverFrame"));
        ASSERT_NE(students, nullptr);
        Dataset *mine = data.dataset(u"RedMinaEleverCDS");
        // The proposed name carries the next number in the list: with 4 students before, the new
        // row is called "Ny elev 5".
        const int before = mine->recordCount();
        // click() rather than a mouse click: the pages of a window never shown have no size.
        child<QPushButton>(students, "NyElevBtn")->click();
        ASSERT_EQ(mine->recordCount(), before + 1);
        EXPECT_EQ(mine->text(u"namn"), QStringLiteral("Ny elev %1").arg(before + 1));
        auto *name = child<QLineEdit>(students, "NamnDBEdit");
        // Selecting the proposed name first makes the typed text replace it instead of being added
        // to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Tove Test"));
        child<QPushButton>(students, "SparaCDSBtn")->click();
        // Read after the save, since the pick list, the login account and the hand-over below all
        // find the student by this id.
        student = mine->integer(u"anvid");
        ASSERT_GT(student, 0);
        EXPECT_EQ(mine->text(u"namn"), QStringLiteral("Tove Test"));

        choose(child<QComboBox>(students, "ProgCombo"), 1);
        auto *display = child<QSpinBox>(students, "VisTidSpinEdit");
        ASSERT_TRUE(display->isEnabled());
        display->setValue(1250);
        child<QPushButton>(students, "SparaCDSBtn")->click();
        // No pending change may remain here, or the student's session further down could not read
        // the 1250 from the server.
        EXPECT_EQ(data.dataset(u"OberPlatIniCDS")->changeCount(), 0);
        QTest::qWait(50);
        saveShot(&window, "students-page.png");

        // "Upplägg träning": the student, a package of two exercises, onto the list, reordered.
        window.pages()->setCurrentWidget(window.page(QStringLiteral("OvnPaketPage")));
        auto *setup = window.findChild<TUpplaggFrame *>(QStringLiteral("TUpplaggFrame"));
        ASSERT_NE(setup, nullptr);
        Dataset *pick = data.dataset(u"UpplaggElevCDS");
        ASSERT_TRUE(pick->isOpen());
        ASSERT_TRUE(pick->locate(u"anvid", student)) << "the new student is in the pick list";
        // The row found in the dataset is used directly as the combo box index, so this step
        // relies on both listing the students in the same order.
        choose(child<QComboBox>(setup, "ElevLookupCombo"), pick->currentRow());
        EXPECT_EQ(data.dataset(u"ElevToDoCDS")->recordCount(), 0);

        child<QPushButton>(setup, "ListaUrvalBtn")->click();
        Dataset *all = data.dataset(u"GetAllOvnCDS");
        ASSERT_GE(all->recordCount(), 2);
        // The timer has to be started before the button is clicked, because that click does not
        // return while the modal name dialog is open. It fires inside the dialog's own event loop,
        // fills in the name and closes it. If another dialog or none is active, it does nothing.
        QTimer::singleShot(100, [&] {
            auto *dialog = qobject_cast<TPaketNamnDlg *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->nameEdit()->selectAll();
            type(dialog->nameEdit(), packageName);
            dialog->okButton()->click();
        });
        child<QPushButton>(setup, "NyttPaketBtn")->click();
        EXPECT_EQ(data.dataset(u"OvnPaketCDS")->text(u"paketnamn"), packageName);
        EXPECT_EQ(child<QComboBox>(setup, "PaketNamnLookupCombo")->currentText(), packageName);
        // Rows are counted from 1, so these are the first two exercises in the list. Their ids are
        // kept in this order for the checks on the reordered list.
        for (int row : {1, 2}) {
            all->moveTo(row);
            exercises.append(all->integer(u"ovnid"));
            child<QToolButton>(setup, "TillPaketBtn")->click();
        }
        EXPECT_EQ(data.dataset(u"RelOvnPaketCDS")->recordCount(), 2);
        child<QToolButton>(setup, "AllaPaketTillToDoBtn")->click();
        Dataset *toDo = data.dataset(u"ElevToDoCDS");
        ASSERT_EQ(toDo->recordCount(), 2);
        // The first exercise is moved down one step, from place 1 to 2, and the cursor must follow
        // it; the list then reads exercises[1], exercises[0].
        toDo->first();
        child<QToolButton>(setup, "ToDoFlyttaNerBtn")->click();
        EXPECT_EQ(toDo->integer(u"ovnid"), exercises[0]);
        EXPECT_EQ(toDo->recNo(), 2);

        auto *memo = child<QPlainTextEdit>(setup, "MedTextMemo");
        memo->setPlainText(QStringLiteral("Börja med den andra övningen!"));
        child<QToolButton>(setup, "SkickaBtn")->click();
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        QTest::qWait(50);
        saveShot(&window, "training-setup-page.png");
        test.close(); // the move goes to the server as the list closes
    }

    // The student, with a login account of its own, sees exactly that.
    const QString loginId =
        server
            .command({QStringLiteral("add-login"), QStringLiteral("--licid"),
                      QStringLiteral("1001"), QStringLiteral("--holder"), QString::number(student),
                      QStringLiteral("--teacher"), QString::number(teacher)})
            .trimmed()
            .split(u'\n')
            .last()
            .trimmed();
    // The id is the last line the command printed. With no output, splitting still gives one empty
    // string, so last() has something to return and the failure shows up here.
    ASSERT_FALSE(loginId.isEmpty());
    const QString studentFile = issueLogin(server, loginId, teacher, QStringLiteral("tove.idf"));
    ASSERT_FALSE(studentFile.isEmpty());
    {
        orvia::testing::TestProgram test(server);
        ASSERT_TRUE(test.logIn(studentFile));
        TClientModule1 &data = test.program().clientModule();
        Dataset *toDo = data.dataset(u"AttGoraCDS");
        ASSERT_TRUE(toDo->isOpen());
        QList<int> seen;
        for (toDo->first(); !toDo->eof(); toDo->next())
            seen.append(toDo->integer(u"ovnid"));
        // The order is compared as well as the content, which proves that the move made in the
        // teacher's list was stored.
        EXPECT_EQ(seen, (QList<int>{exercises[1], exercises[0]}));
        Dataset *settings = data.dataset(u"OberPlatIniCDS");
        ASSERT_TRUE(settings->locate(u"program", 1));
        EXPECT_EQ(settings->integer(u"vistid"), 1250);
        Dataset *messages = data.dataset(u"ElevMeddCDS");
        QStringList texts;
        for (messages->first(); !messages->eof(); messages->next())
            texts.append(messages->text(u"medtext"));
        // Comparing the whole list also shows that the message arrived once and that there is no
        // other.
        EXPECT_EQ(texts, QStringList{QStringLiteral("Börja med den andra övningen!")});
        test.close();
    }

    // The hand-over, behind the lock code, to the second teacher of the school.
    {
        orvia::testing::TestProgram test(server, withLockCode);
        ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
        OrviaProgram &program = test.program();
        THuvudForm &window = program.mainWindow();
        window.pages()->setCurrentWidget(window.page(QStringLiteral("EleverPage")));
        auto *students = window.findChild<TMinaEleverFrame *>(QStringLiteral("TMinaEleverFrame"));
        Dataset *mine = program.clientModule().dataset(u"RedMinaEleverCDS");
        TOverforElevForm *form = students->handOverForm();
        // An ASSERT in here leaves only the lambda, not the test. The typed keys are added to
        // whatever the fields hold, so the second call depends on the lock code and both id fields
        // being empty again after the refused attempt.
        const auto handOverTo = [&](const QString &id, bool picture) {
            ASSERT_TRUE(mine->locate(u"anvid", student));
            QTest::keyClicks(child<QLineEdit>(students, "NollStallPwEdit"),
                             QStringLiteral("orvlas"));
            child<QPushButton>(students, "OverforElevBtn")->click();
            ASSERT_TRUE(form->isVisible());
            QTest::keyClicks(form->idEdit(), id);
            QTest::keyClicks(form->repeatEdit(), id);
            if (picture) {
                QTest::qWait(50);
                saveShot(form, "hand-over.png");
            }
            form->findChild<QPushButton *>(QStringLiteral("OverlamnaBtn"))->click();
        };
        // A teacher the school does not have: the server's refusal is shown, the student stays.
        handOverTo(QStringLiteral("999999"), false);
        // The message has two parts, the program's own line and then the server's reason, which is
        // why the same sentence occurs twice.
        EXPECT_EQ(test.dialogs.texts().last(),
                  QStringLiteral("Eleven har inte överlämnats.\r\nDet finns ingen lärare med "
                                 "Lärar-ID 999999 i din organisation. Eleven har inte "
                                 "överlämnats."));
        EXPECT_TRUE(mine->locate(u"anvid", student));
        // The refused request must not linger as a pending change when the next attempt is made.
        EXPECT_EQ(program.clientModule().dataset(u"OverlamnaCDS")->changeCount(), 0);

        handOverTo(QString::number(secondTeacher), true);
        EXPECT_EQ(test.dialogs.texts().last(),
                  QStringLiteral("OK! Eleven har överlämnats till Per Pedagog med Lärar-ID: %1")
                      .arg(secondTeacher));
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(mine->locate(u"anvid", student)) << "no longer this teacher's student";
        // The pick list on the training setup page is a dataset of its own, so it is checked
        // separately from the student list.
        EXPECT_FALSE(program.clientModule().dataset(u"UpplaggElevCDS")->locate(u"anvid", student));
        test.close();
    }
    {
        orvia::testing::TestProgram second(server);
        ASSERT_TRUE(second.logIn(secondTeacherFile));
        Dataset *mine = second.program().clientModule().dataset(u"RedMinaEleverCDS");
        ASSERT_TRUE(mine->isOpen());
        EXPECT_TRUE(mine->locate(u"anvid", student));
        // The locate above leaves the cursor on the student's row, so this reads the name of that
        // student and not of the first in the list.
        EXPECT_EQ(mine->text(u"namn"), QStringLiteral("Tove Test"));
        second.close();
    }
}

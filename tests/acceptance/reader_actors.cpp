// Every window of every role as a screen reader finds it: each page, the menu and the windows
// its entries open, and the windows of each role's work, read from outside through AT-SPI.
// Each part fails with the list of everything on screen a reader could not name.
#include "actor.h"
#include "admin/newteacherdialog.h"
#include "app/apptexts.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "screenreader.h"
#include "training/resultwindowtexts.h"
#include "training/runnertexts.h"
#include "training/tinfodlgform.h"
#include "training/tresform.h"
#include "training/tvisaform.h"
#include "training/tzeresform.h"
#include "training/tzevisaform.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::schoolday;

namespace {

// Logged in with the demonstration account's credential file (ORVIA_CREDENTIAL), as the desktop
// opens an .idf file.
std::unique_ptr<Actor> loggedIn(const QString &file)
{
    auto person = std::make_unique<Actor>(QStringList{qEnvironmentVariable("ORVIA_CREDENTIAL")});
    person->dialogs.answerNext(texts::activateFileQuestion(file), true);
    person->start();
    Actor::waitUntil([&] { return !person->window().userNameLabel()->text().isEmpty(); },
                     "the login");
    return person;
}

// Every page the role has, read once open.
void readEveryPage(Actor &person, ScreenReader &reader)
{
    QTabWidget *pages = person.window().pages();
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        person.openPage(pages->tabText(i));
        QTest::qWait(200); // the page's data is in
        reader.look(pages->tabText(i));
    }
}

// A modal window the menu entry opens, read while it shows, then closed as Escape closes it.
void readMenuWindow(Actor &person, ScreenReader &reader, const char *entry)
{
    if (QAction *action = person.window().action(QString::fromLatin1(entry));
        !action || !action->isEnabled())
        return; // not this role's
    const auto step = Actor::whenModal<QDialog>([&](QDialog *dialog) {
        QTest::qWait(300);
        reader.look(QString::fromLatin1(entry));
        dialog->reject();
    });
    person.chooseFromMenu(entry);
    step->check(entry);
}

void readTheMenu(Actor &person, ScreenReader &reader)
{
    // The menu runs its own event loop while it is open: it is read from inside it.
    QMenu *menu = person.window().applicationMenu();
    bool read = false;
    QTimer::singleShot(300, menu, [&] {
        if (menu->isVisible())
            reader.look(QStringLiteral("menyn"));
        read = true;
        menu->close();
    });
    Actor::hands().click(person.window().menuButton());
    Actor::waitUntil([&] { return read; }, "the menu to be read");
    for (const char *entry :
         {"Anvandaruppgifter", "Talinstallningar", "Programversion", "AktiveraMedKod"})
        readMenuWindow(person, reader, entry);
}

// The first to-do row of a program, started with the Starta button; the ready dialog is read.
void startFirstOf(Actor &student, ScreenReader &reader, int program)
{
    student.openPage(QStringLiteral("Till träning"));
    auto *page = student.find<QWidget>("TAttGoraFrame");
    auto *list = student.find<QAbstractItemView>("AttGoraDBGrid", page);
    dataset::Dataset *toDo = student.program().clientModule().dataset(u"AttGoraCDS");
    int row = -1;
    for (int r = 0; r < toDo->recordCount() && row < 0; ++r) {
        if (toDo->valueAt(r, toDo->fieldIndex(u"program")).toInt() == program)
            row = r;
    }
    if (row < 0)
        throw StepFailed("no exercise of program " + std::to_string(program) + " to do");
    Actor::hands().click(list->viewport(), list->visualRect(list->model()->index(row, 2)).center());
    const auto ready = Actor::whenModal<TInfoDlgForm>([&](TInfoDlgForm *dialog) {
        QTest::qWait(200);
        reader.look(QStringLiteral("Är du beredd?"));
        Actor::click(Actor::find<QPushButton>("JaBtn", dialog));
    });
    student.dialogs.answerNext(texts::runner::closingQuestion, true);
    Actor::click(student.find<QPushButton>("StartaBtn", page));
    ready->check("Är du beredd?");
}

// A result window that shows after the closing question: read, then let go without saving.
void readAndLetGo(Actor &person, ScreenReader &reader, QWidget &result, const char *what)
{
    Actor::waitUntil([&] { return result.isVisible(); }, what, 60000);
    QTest::qWait(300);
    reader.look(QString::fromLatin1(what));
    person.dialogs.answerNext(texts::result::saveQuestion, false);
    Actor::click(Actor::find<QPushButton>("StangBtn", &result));
    Actor::waitUntil([&] { return !result.isVisible(); }, "the result window to close");
}

void readTheSpellingRunner(Actor &student, ScreenReader &reader)
{
    TVisaForm &runner = student.program().spellingRunner();
    bool read = false;
    const auto answering = QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        QTimer::singleShot(0, &runner, [&] {
            if (!read) {
                reader.look(QStringLiteral("stavningen"));
                read = true;
            }
            Actor::type(runner.answerEdit(), QStringLiteral("x"));
            Actor::click(Actor::find<QPushButton>("RattaBtn", &runner));
            Actor::click(Actor::find<QPushButton>("NastaBtn", &runner));
        });
    });
    startFirstOf(student, reader, 1);
    readAndLetGo(student, reader, student.program().spellingResult(), "stavningens resultat");
    QObject::disconnect(answering);
}

void readTheReadingRunner(Actor &student, ScreenReader &reader)
{
    TZeVisaForm &runner = student.program().readingRunner();
    bool read = false;
    const auto answering = QObject::connect(&runner, &TZeVisaForm::alternativesShown, &runner, [&] {
        QTimer::singleShot(0, &runner, [&] {
            if (!read) {
                reader.look(QStringLiteral("läsningen"));
                read = true;
            }
            Actor::press(Qt::Key_1);
            Actor::click(Actor::find<QPushButton>("NastaBtn", &runner));
        });
    });
    startFirstOf(student, reader, 3);
    readAndLetGo(student, reader, student.program().readingResult(), "läsningens resultat");
    QObject::disconnect(answering);
}

// The window `open` brings up (modal or not), read once it shows and then closed.
void readTheWindowOf(ScreenReader &reader, const QString &what, const std::function<void()> &open)
{
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            before.insert(w);
    }
    bool read = false;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || before.contains(w) || w->windowType() == Qt::Popup ||
                w->windowType() == Qt::ToolTip || qobject_cast<QMessageBox *>(w))
                continue;
            poll.stop();
            QTest::qWait(300);
            reader.look(what);
            w->close();
            read = true;
            return;
        }
    });
    poll.start();
    open();
    Actor::waitUntil([&] { return read; }, qPrintable(what), 20000);
}

// "Genomförda övningar": a stored result, both error lists.
void readTheCompletedPage(Actor &student, ScreenReader &reader)
{
    student.openPage(QStringLiteral("Genomförda övningar"));
    auto *page = student.find<QWidget>("TLoggFrame");
    auto *logs = student.find<QAbstractItemView>("LoggDBGrid", page);
    Actor::hands().click(logs->viewport(), logs->visualRect(logs->model()->index(0, 2)).center());
    readTheWindowOf(reader, QStringLiteral("ett sparat resultat"),
                    [&] { Actor::click(student.find<QPushButton>("VisaBtn", page)); });
    for (const char *list : {"FelstavadeBtn", "FellastaBtn"})
        readTheWindowOf(reader, QString::fromLatin1(list),
                        [&] { Actor::click(student.find<QPushButton>(list, page)); });
}

// The exercise viewer, from a double click on the to-do list.
void readTheExerciseViewer(Actor &student, ScreenReader &reader)
{
    student.openPage(QStringLiteral("Till träning"));
    auto *list =
        student.find<QAbstractItemView>("AttGoraDBGrid", student.find<QWidget>("TAttGoraFrame"));
    readTheWindowOf(reader, QStringLiteral("övningen"), [&] {
        Actor::hands().doubleClick(list->viewport(),
                                   list->visualRect(list->model()->index(0, 2)).center());
    });
}

QPoint cellCentre(QAbstractItemView *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// The teacher's work: both book windows, the recorder and the viewer from the editor; a
// student's thread and a package's name on "Upplägg träning"; the hand-over on "Mina elever";
// a stored result, both error lists and the print preview on "Resultatloggar".
void readTheTeachersWork(Actor &teacher, ScreenReader &reader)
{
    teacher.openPage(QStringLiteral("Göra egna övningar"));
    auto *editor = teacher.find<QWidget>("TRedOvnFrame");
    for (const char *book : {"NyVKBokBtn", "NyZervaBokBtn"})
        readTheWindowOf(reader, QString::fromLatin1(book),
                        [&] { Actor::click(teacher.find<QPushButton>(book, editor)); });
    auto *words = teacher.find<QAbstractItemView>("OrdDBAdvGrid", editor);
    Actor::hands().click(words->viewport(), cellCentre(words, 2, 1));
    readTheWindowOf(reader, QStringLiteral("ordinspelaren"),
                    [&] { Actor::click(teacher.find<QToolButton>("RecBtn", editor)); });
    readTheWindowOf(reader, QStringLiteral("övningen"),
                    [&] { Actor::click(teacher.find<QPushButton>("VisaOvnBtn", editor)); });

    teacher.openPage(QStringLiteral("Upplägg träning"));
    auto *setup = teacher.find<QWidget>("TUpplaggFrame");
    Actor::chooseStartingWith(teacher.find<QComboBox>("ElevLookupCombo", setup),
                              QStringLiteral("Alva"));
    QTest::qWait(300);
    reader.look(QStringLiteral("Upplägg träning med en elev"));
    readTheWindowOf(reader, QStringLiteral("paketets namn"),
                    [&] { Actor::click(teacher.find<QPushButton>("NyttPaketBtn", setup)); });

    teacher.openPage(QStringLiteral("Mina elever"));
    auto *students = teacher.find<QWidget>("TMinaEleverFrame");
    auto *list = teacher.find<QAbstractItemView>("EleverDBGrid", students);
    Actor::hands().click(list->viewport(), cellCentre(list, 0, 0));
    Actor::type(teacher.find<QLineEdit>("NollStallPwEdit", students), kLockCode);
    readTheWindowOf(reader, QStringLiteral("överlämnandet"),
                    [&] { Actor::click(teacher.find<QPushButton>("OverforElevBtn", students)); });

    teacher.openPage(QStringLiteral("Resultatloggar"));
    auto *logsPage = teacher.find<QWidget>("TElevLoggarFrame");
    auto *logs = teacher.find<QAbstractItemView>("ElevLoggarDBGrid", logsPage);
    Actor::waitUntil([&] { return logs->model()->rowCount() > 0; }, "the logs");
    Actor::hands().click(logs->viewport(), cellCentre(logs, 0, 3));
    readTheWindowOf(reader, QStringLiteral("ett sparat resultat"),
                    [&] { Actor::click(teacher.find<QPushButton>("VisaBtn", logsPage)); });
    for (const char *list : {"FelstavadeBtn", "FellastaBtn", "UtskriftBtn"})
        readTheWindowOf(reader, QString::fromLatin1(list),
                        [&] { Actor::click(teacher.find<QPushButton>(list, logsPage)); });
}

// "Ny lärare..." from the administrator's page with the keyboard: Tab into the teachers' list,
// Alt+N opens it, the name is typed where the keyboard is, and Escape leaves it without adding
// anyone.
void readTheNewTeacherDialog(Actor &administrator, ScreenReader &reader)
{
    administrator.openPage(QStringLiteral("Lärare och Inloggningskonton"));
    const auto dialog = Actor::whenModal<admin::NewTeacherDialog>([&](admin::NewTeacherDialog *d) {
        Actor::requireKeyboardIn(d);
        Actor::requireVisibleFocus();
        if (QApplication::focusWidget() != d->nameEdit())
            throw StepFailed("the name field does not have the keyboard");
        Actor::hands().type(QStringLiteral("Nora Ny"));
        Actor::waitUntil([&] { return d->addButton()->isEnabled(); }, "Lägg upp to be enabled",
                         5000);
        reader.look(QStringLiteral("Ny lärare"));
        Actor::press(Qt::Key_Escape);
        Actor::waitUntil([&] { return !d->isVisible(); }, "Escape to close the dialog", 5000);
    });
    // Into the teachers' list with Tab first, as a person starts with the keys after a click.
    Actor::tabTo(Actor::find<QWidget>("LararInloggDBGrid", &administrator.window()),
                 "the teachers' list");
    Actor::press(Qt::Key_N, Qt::AltModifier);
    // The key reaches the program through the X server, after the press has returned.
    Actor::waitUntil([&] { return dialog->done(); }, "the dialog to come and go", 20000);
    dialog->check("Ny lärare");
}

void requireAllNamed(const ScreenReader &reader)
{
    EXPECT_GT(reader.looks(), 0);
    EXPECT_TRUE(reader.unnamed().isEmpty())
        << reader.unnamed().size() << " things a reader cannot name:\n"
        << reader.unnamed().join(u'\n').toStdString();
}

} // namespace

TEST(Actor, ReaderReadsTheStudentsWindows)
{
    auto student = loggedIn(QStringLiteral("elev.idf"));
    ScreenReader reader;
    readEveryPage(*student, reader);
    readTheMenu(*student, reader);
    readTheSpellingRunner(*student, reader);
    readTheReadingRunner(*student, reader);
    readTheCompletedPage(*student, reader);
    readTheExerciseViewer(*student, reader);
    requireAllNamed(reader);
    student->quit();
}

TEST(Actor, ReaderReadsTheTeachersWindows)
{
    auto teacher = loggedIn(QStringLiteral("larare.idf"));
    ScreenReader reader;
    readEveryPage(*teacher, reader);
    readTheMenu(*teacher, reader);
    readTheTeachersWork(*teacher, reader);
    requireAllNamed(reader);
    teacher->quit();
}

TEST(Actor, ReaderReadsTheAdministratorsWindows)
{
    auto admin = loggedIn(QStringLiteral("administrator.idf"));
    ScreenReader reader;
    readEveryPage(*admin, reader);
    readTheMenu(*admin, reader);
    readTheNewTeacherDialog(*admin, reader);
    requireAllNamed(reader);
    admin->quit();
}

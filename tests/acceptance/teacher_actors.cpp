// The teacher's day: in the morning two exercises (one with a recorded word), two new students
// with their display time, their login codes, their to-do lists and a message; in the afternoon
// their logs, statistics, colours and error lists, printed, and one student handed over.
#include "actor.h"
#include "app/apptexts.h"
#include "app/thuvudform.h"
#include "platform/audio/audiodevice.h"
#include "platform/ui/styledgrid.h"
#include "teacher/editor/tredovnframe.h"
#include "teacher/results/televloggarframe.h"
#include "training/recordings/tdigirecdlg.h"
#include "training/resultlogs/errorlistwindow.h"
#include "voice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::schoolday;

namespace {

// Chosen in the opened list, as a person chooses it.
void chooseProgram(QComboBox *combo, int program)
{
    Actor::choose(combo, combo->itemText(program));
}

// Typed into the grid's cell editor as a person does: in block marking a double click on the
// cell starts typing (and turns editing on); then a click and F2 open a cell. The text is typed
// over what the cell held, and Enter hands it to the grid.
void typeCell(TRedOvnFrame *page, int row, int column, const QString &text)
{
    ui::StyledGrid *grid = page->wordGrid();
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    const QPoint at = grid->visualRect(index).center();
    if (page->editing()) {
        Actor::hands().click(grid->viewport(), at);
        Actor::press(Qt::Key_F2);
    } else {
        Actor::hands().doubleClick(grid->viewport(), at);
    }
    const std::string cell = "row " + std::to_string(row) + ", column " + std::to_string(column);
    QLineEdit *editor = nullptr;
    Actor::waitUntil(
        [&] {
            editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            return editor && grid->isAncestorOf(editor);
        },
        ("a cell editor to open at " + cell).c_str(), 5000);
    Actor::press(Qt::Key_A, Qt::ControlModifier);
    Actor::hands().type(text);
    Actor::press(Qt::Key_Return);
    Actor::waitUntil([&] { return grid->model()->index(row, column).data().toString() == text; },
                     "the grid to take what was typed", 5000);
}

// A new exercise on "Göra egna övningar": heading, program and one row per word, its parts or
// alternatives from the third column on.
void writeExercise(Actor &teacher, TRedOvnFrame *page, const QString &heading, int program,
                   const QList<QStringList> &rows)
{
    Actor::click(teacher.find<QPushButton>("NyOvnBtn", page));
    Actor::replaceText(teacher.find<QLineEdit>("RubDBEdit", page), heading);
    chooseProgram(teacher.find<QComboBox>("ProgCombo", page), program);
    for (qsizetype i = 0; i < rows.size(); ++i)
        Actor::click(teacher.find<QPushButton>("NyttOrdBtn", page));
    ASSERT_EQ(page->wordGrid()->model()->rowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            typeCell(page, r, 2 + c, rows[r][c]);
    }
}

// A point on the word grid's cell, for its menu.
QPoint cellPoint(TRedOvnFrame *page, int row, int column)
{
    ui::StyledGrid *grid = page->wordGrid();
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// Picks the error type with this code for the word grid's column, from the "Felrubrik" menu.
void headColumn(TRedOvnFrame *page, int column, int code)
{
    for (QAction *a : page->errorHeadingMenu()->findChildren<QAction *>()) {
        if (a->data().toInt() == code && !a->menu()) {
            Actor::chooseFromContextMenu(page->wordGrid()->viewport(), cellPoint(page, 0, column),
                                         a);
            return;
        }
    }
    throw StepFailed("no error type " + std::to_string(code));
}

void writeExercises(Actor &teacher)
{
    teacher.openPage(QStringLiteral("Göra egna övningar"));
    auto *page = teacher.find<TRedOvnFrame>("TRedOvnFrame");

    writeExercise(teacher, page, kSpellingHeading, 1, kSpellingWords);
    Actor::chooseFromContextMenu(page->wordGrid()->viewport(), cellPoint(page, 0, 2),
                                 teacher.find<QAction>("FyllHelord", page));
    Actor::click(teacher.find<QPushButton>("SparaOvnBtn", page));

    // The first word said aloud into the recorder, and saved to the sound store.
    Actor::clickRow(page->wordGrid(), kRecordedWord);
    auto *record = teacher.find<QToolButton>("RecBtn", page);
    const auto recording =
        Actor::whenModal<recordings::TDigiRecDlg>([&](recordings::TDigiRecDlg *recorder) {
            Actor::click(Actor::find<QPushButton>("RecordBtn", recorder));
            QTest::qWait(700);
            Actor::click(Actor::find<QPushButton>("StopBtn", recorder));
            QTest::qWait(50);
            if (Actor::find<QLabel>("TystLabel", recorder)->isVisible())
                throw StepFailed("the recorder heard nothing of her voice");
            Actor::picture(recorder, QStringLiteral("teacher-recorder"));
            Actor::click(Actor::find<QPushButton>("SparaBtn", recorder));
        });
    Actor::click(record);
    recording->check("Spela in");
    Actor::waitUntil([&] { return teacher.find<QToolButton>("PlayBtn", page)->isEnabled(); },
                     "the recording to be playable");

    // A diagnosis: the correct word first; the second column's mistakes are mix-ups.
    writeExercise(teacher, page, kReadingHeading, 3, kReadingItems);
    headColumn(page, 3, 1);
    headColumn(page, 4, 20);
    Actor::click(teacher.find<QPushButton>("SparaOvnBtn", page));
    Actor::picture(&teacher.window(), QStringLiteral("teacher-editor"));
    auto *mine = teacher.find<QAbstractItemView>("OvnRedRubGrid", page);
    EXPECT_GE(Actor::rowShowing(mine, kSpellingHeading), 0);
    EXPECT_GE(Actor::rowShowing(mine, kReadingHeading), 0);
}

// "Mina elever": the student, named and saved, with a short display time for both programs.
void addStudent(Actor &teacher, const QString &name)
{
    teacher.openPage(QStringLiteral("Mina elever"));
    auto *page = teacher.find<QWidget>("TMinaEleverFrame");
    Actor::click(teacher.find<QPushButton>("NyElevBtn", page));
    Actor::replaceText(teacher.find<QLineEdit>("NamnDBEdit", page), name);
    Actor::click(teacher.find<QPushButton>("SparaCDSBtn", page));
    ASSERT_GE(Actor::rowShowing(teacher.find<QAbstractItemView>("EleverDBGrid", page), name), 0);
    auto *programs = teacher.find<QComboBox>("ProgCombo", page);
    for (int program : {1, 3}) {
        chooseProgram(programs, program);
        auto *display = teacher.find<QSpinBox>("VisTidSpinEdit", page);
        ASSERT_TRUE(display->isEnabled());
        // The numbers change with the arrow keys only.
        Actor::focus(display);
        for (int keys = 0; display->value() > kDisplayTimeMs && keys < 500; ++keys)
            Actor::press(Qt::Key_Down);
        ASSERT_EQ(display->value(), kDisplayTimeMs) << display->text().toStdString();
        Actor::click(teacher.find<QPushButton>("SparaCDSBtn", page));
    }
}

// "Inloggningskonton": a free account given to the student; the code the dialog makes.
QString issueCode(Actor &teacher, const QString &name)
{
    teacher.openPage(QStringLiteral("Inloggningskonton"));
    auto *page = teacher.find<QWidget>("TElevKontonFrame");
    auto *accounts = teacher.find<QAbstractItemView>("ElevInloggDBGrid", page);
    const QAbstractItemModel *model = accounts->model();
    // The first account given to nobody: its "given to" cell is empty.
    int free = -1;
    for (int r = 0; r < model->rowCount() && free < 0; ++r) {
        if (model->index(r, 1).data().toString().trimmed().isEmpty())
            free = r;
    }
    if (free < 0)
        throw StepFailed("no free login account");
    Actor::clickRow(accounts, model->index(free, 0).data().toString().trimmed());
    QString code;
    const auto issuing = Actor::whenModal<QDialog>(
        [&](QDialog *dialog) {
            Actor::click(Actor::find<QPushButton>("SkapaKodBtn", dialog));
            const QStringList lines =
                Actor::find<QPlainTextEdit>("KodMemo", dialog)->toPlainText().split(u'\n');
            if (lines.size() == 3 && lines[1].contains(name))
                code = lines[2];
            if (name != kStruggling) {
                // For Ture the whole text goes home by mail, as "Kopiera texten ovanför" takes it.
                Actor::click(Actor::find<QPushButton>("KopieraBtn", dialog));
                if (!Actor::exchange().put(QStringLiteral("mailed-") + codeKey(name),
                                           QApplication::clipboard()->text()))
                    throw StepFailed("the mail could not be written");
            }
            Actor::picture(dialog, QStringLiteral("teacher-login-code"));
            Actor::click(Actor::find<QPushButton>("StangBtn", dialog));
        },
        "TSparaElevInloggForm");
    // Choosing the student gives the account and opens the dialog.
    Actor::chooseStartingWith(teacher.find<QComboBox>("KontoElevCombo", page), name);
    issuing->check("to issue the login");
    if (code.isEmpty())
        throw StepFailed("no login code was shown");
    return code;
}

// "Upplägg träning": both exercises onto the student's to-do list, and the message.
void planTraining(Actor &teacher, const QString &name)
{
    teacher.openPage(QStringLiteral("Upplägg träning"));
    auto *page = teacher.find<QWidget>("TUpplaggFrame");
    Actor::chooseStartingWith(teacher.find<QComboBox>("ElevLookupCombo", page), name);
    Actor::click(teacher.find<QPushButton>("ListaUrvalBtn", page));
    auto *all = teacher.find<QAbstractItemView>("AllOvnRubGrid", page);
    for (const QString &heading : {kSpellingHeading, kReadingHeading}) {
        Actor::clickRow(all, heading);
        Actor::click(teacher.find<QToolButton>("TillToDoBtn", page));
    }
    auto *toDo = teacher.find<QAbstractItemView>("ElevToDoDBGrid", page);
    EXPECT_EQ(toDo->model()->rowCount(), 2);
    Actor::type(teacher.find<QPlainTextEdit>("MedTextMemo", page), kMessage);
    Actor::click(teacher.find<QToolButton>("SkickaBtn", page));
    EXPECT_TRUE(teacher.find<QPlainTextEdit>("MedTextMemo", page)->toPlainText().isEmpty())
        << "the message was not sent";
    Actor::picture(&teacher.window(), QStringLiteral("teacher-training-setup"));
}

// The student chosen in a closed list box with the arrows, as they go from name to name.
void chooseByKeys(QComboBox *combo, const QString &name)
{
    Actor::requireVisibleFocus();
    const int target = combo->findText(name, Qt::MatchStartsWith);
    if (target < 0)
        throw StepFailed(name.toStdString() + " is not in the list");
    Actor::pressUntil(
        combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier,
        [&] { return combo->currentIndex() == target; }, qPrintable(name));
}

// A row of a grid with the focus reached with the arrows.
void rowByKeys(QAbstractItemView *grid, const QString &text)
{
    const int row = Actor::rowShowing(grid, text);
    if (row < 0)
        throw StepFailed(text.toStdString() + " is not in the list");
    Actor::pressUntil(
        grid->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier,
        [&] { return grid->currentIndex().row() == row; }, qPrintable(text), 200);
}

// The teacher's most common day with the keyboard alone: to "Upplägg träning" with Ctrl+Tab,
// the student chosen with the arrows, the selection listed, both exercises moved onto the
// student's list and a message sent, every step with the focus in sight.
void planTrainingWithKeys(Actor &teacher, const QString &name)
{
    teacher.pageByKeys(QStringLiteral("Upplägg träning"));
    auto *page = teacher.find<QWidget>("TUpplaggFrame");
    auto *students = teacher.find<QComboBox>("ElevLookupCombo", page);
    Actor::tabTo(students, "the student list");
    chooseByKeys(students, name);
    Actor::tabTo(teacher.find<QPushButton>("ListaUrvalBtn", page), "Lista utvalda övningar", true);
    Actor::press(Qt::Key_Space);
    auto *all = teacher.find<QAbstractItemView>("AllOvnRubGrid", page);
    Actor::waitUntil([&] { return all->model()->rowCount() > 0; }, "the listed exercises");
    auto *toStudent = teacher.find<QToolButton>("TillToDoBtn", page);
    auto *toDo = teacher.find<QAbstractItemView>("ElevToDoDBGrid", page);
    for (const QString &heading : {kSpellingHeading, kReadingHeading}) {
        const int before = toDo->model()->rowCount();
        Actor::tabTo(all, "the exercises", true);
        rowByKeys(all, heading);
        Actor::tabTo(toStudent, "the arrow to the student");
        Actor::press(Qt::Key_Space);
        Actor::waitUntil([&] { return toDo->model()->rowCount() == before + 1; },
                         qPrintable(heading + QStringLiteral(" on the list")));
    }
    auto *memo = teacher.find<QPlainTextEdit>("MedTextMemo", page);
    Actor::tabTo(memo, "the message");
    Actor::type(memo, kMessage);
    Actor::tabTo(teacher.find<QToolButton>("SkickaBtn", page), "the send arrow");
    Actor::press(Qt::Key_Space);
    Actor::waitUntil([&] { return memo->toPlainText().isEmpty(); }, "the message to be sent");
}

QStringList statistics(QWidget *page)
{
    QStringList values;
    for (const char *name : {"MedelRattLab", "SpridRattLab", "AntalLab"})
        values << Actor::find<QLabel>(name, page)->text();
    return values;
}

} // namespace

TEST(Actor, TeacherPreparesTheDay)
{
    Actor teacher({Actor::exchange().path(QStringLiteral("teacher.idf"))});
    audio::NullAudioDevice microphone;
    microphone.setCaptureSource(orvia::testing::spokenVoice(1000)); // what she says into it
    teacher.program().setRecorderDevice(&microphone);
    teacher.dialogs.answerNext(texts::activateFileQuestion(QStringLiteral("teacher.idf")), true);
    teacher.start();
    Actor::waitUntil([&] { return !teacher.window().userNameLabel()->text().isEmpty(); },
                     "the teacher's login");
    ASSERT_EQ(teacher.window().userNameLabel()->text(), kTeacher);

    ASSERT_NO_FATAL_FAILURE(writeExercises(teacher));
    for (const QString &name : kStudents) {
        ASSERT_NO_FATAL_FAILURE(addStudent(teacher, name));
        const QString code = issueCode(teacher, name);
        ASSERT_TRUE(Actor::exchange().put(codeKey(name), code));
        if (name == kStruggling)
            ASSERT_NO_FATAL_FAILURE(planTraining(teacher, name));
        else
            ASSERT_NO_FATAL_FAILURE(planTrainingWithKeys(teacher, name));
    }
    teacher.quit();
}

TEST(Actor, TeacherFollowsUpAndHandsAStudentOver)
{
    // The morning's activation left the login on this computer.
    Actor teacher;
    teacher.start();
    Actor::waitUntil([&] { return !teacher.window().userNameLabel()->text().isEmpty(); },
                     "the teacher's login");
    ASSERT_EQ(teacher.window().userNameLabel()->text(), kTeacher);

    // Tove has answered the morning's message: choosing her shows the thread.
    teacher.openPage(QStringLiteral("Upplägg träning"));
    auto *setup = teacher.find<QWidget>("TUpplaggFrame");
    Actor::chooseStartingWith(teacher.find<QComboBox>("ElevLookupCombo", setup), kStruggling);
    auto *thread = teacher.find<QListWidget>("MeddelListBox", setup);
    QStringList said;
    for (int i = 0; i < thread->count(); ++i)
        said << thread->item(i)->text();
    EXPECT_TRUE(said.join(u'|').contains(answerOf(kStruggling)))
        << "the student's answer is not shown: " << said.join(u'|').toStdString();
    // Tove read the morning's message on her page; the mark says so, the answer awaits the teacher.
    int morning = 0;
    for (int i = 0; i < thread->count(); ++i) {
        const QListWidgetItem *item = thread->item(i);
        if (!item->text().contains(kMessage))
            continue;
        ++morning;
        EXPECT_EQ(item->checkState(), Qt::Checked) << "the student's reading is not marked";
    }
    EXPECT_EQ(morning, 1) << "the morning's message is not in the thread";
    Actor::picture(&teacher.window(), QStringLiteral("teacher-messages"));

    // The logs read with the keyboard alone: the page, the student, into the logs.
    teacher.pageByKeys(QStringLiteral("Resultatloggar"));
    auto *page = teacher.find<TElevLoggarFrame>("TElevLoggarFrame");
    ui::StyledGrid *grid = page->grid();
    auto *logStudents = teacher.find<QComboBox>("ElevComboBox", page);
    Actor::tabTo(logStudents, "the student list of the logs");
    chooseByKeys(logStudents, kStruggling);
    Actor::waitUntil([&] { return grid->model()->rowCount() == 2; }, "the student's logs");
    Actor::tabTo(grid, "the logs");
    rowByKeys(grid, kReadingHeading);
    rowByKeys(grid, kSpellingHeading);
    Actor::chooseFromContextMenu(grid->viewport(), grid->viewport()->rect().center(),
                                 page->showColoursAction());
    EXPECT_TRUE(teacher.find<QCheckBox>("VisaFargerBox", page)->isChecked());
    EXPECT_TRUE(teacher.find<QLabel>("FargForklaringLabel", page)->isVisible())
        << "the colours show without their legend";
    const QColor purple(0x80, 0x00, 0x80), green(0x00, 0x80, 0x00);
    // One word wrong of the four counted is 75 % right: purple; all right and quick is green.
    for (const QString &name : kStudents) {
        SCOPED_TRACE(name.toStdString());
        const bool struggling = name == kStruggling;
        Actor::choose(teacher.find<QComboBox>("ElevComboBox", page), name);
        ASSERT_EQ(grid->model()->rowCount(), 2);
        EXPECT_GE(Actor::rowShowing(grid, kSpellingHeading), 0);
        EXPECT_GE(Actor::rowShowing(grid, kReadingHeading), 0);
        EXPECT_EQ(statistics(page),
                  (QStringList{struggling ? QStringLiteral("75") : QStringLiteral("100"),
                               QStringLiteral("0"), QStringLiteral("2")}));
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(grid->cellStyle(grid->model()->index(r, 6)).text, struggling ? purple : green)
                << "row " << r;
    }
    Actor::choose(teacher.find<QComboBox>("ElevComboBox", page), kStruggling);
    Actor::picture(&teacher.window(), QStringLiteral("teacher-result-logs"));

    QString text =
        teacher.printToPdf([&] { Actor::click(teacher.find<QPushButton>("UtskriftBtn", page)); },
                           QStringLiteral("resultatloggar"), kStruggling);
    EXPECT_TRUE(text.contains(QStringLiteral("Resultatloggar - ") + kStruggling))
        << text.toStdString();
    EXPECT_TRUE(text.contains(kSpellingHeading));
    EXPECT_TRUE(text.contains(kReadingHeading));

    // Each error list holds the one word the student got wrong, and prints it.
    const Exchange exchange = Actor::exchange();
    const struct {
        const char *button;
        resultlogs::ErrorListWindow *window;
        QString missed;
        QString pdf;
    } lists[] = {{"FelstavadeBtn", page->misspelledWindow(),
                  exchange.get(QStringLiteral("missed-spelling")), QStringLiteral("felstavade")},
                 {"FellastaBtn", page->misreadWindow(),
                  exchange.get(QStringLiteral("missed-reading")), QStringLiteral("fellasta")}};
    for (const auto &list : lists) {
        SCOPED_TRACE(list.button);
        ASSERT_FALSE(list.missed.isEmpty()) << "the student left no word it got wrong";
        Actor::click(teacher.find<QPushButton>(list.button, page));
        ASSERT_TRUE(list.window->isVisible());
        EXPECT_EQ(list.window->countLabel()->text(), QStringLiteral("1"));
        EXPECT_GE(Actor::rowShowing(list.window->grid(), list.missed), 0);
        Actor::picture(list.window, list.pdf);
        text = teacher.printToPdf(
            [&] { Actor::click(teacher.find<QPushButton>("UtskriftBtn", list.window)); }, list.pdf,
            kStruggling);
        EXPECT_TRUE(text.contains(kStruggling)) << text.toStdString();
        EXPECT_TRUE(text.contains(list.missed)) << text.toStdString();
        Actor::click(teacher.find<QPushButton>("StangBtn", list.window));
    }

    // The struggling student goes to the colleague, behind the lock code.
    const QString colleague = exchange.get(QStringLiteral("colleague-id"));
    ASSERT_FALSE(colleague.isEmpty());
    teacher.openPage(QStringLiteral("Mina elever"));
    auto *students = teacher.find<QWidget>("TMinaEleverFrame");
    auto *list = teacher.find<QAbstractItemView>("EleverDBGrid", students);
    Actor::clickRow(list, kStruggling);
    Actor::type(teacher.find<QLineEdit>("NollStallPwEdit", students), kLockCode);
    Actor::click(teacher.find<QPushButton>("OverforElevBtn", students));
    auto *form = teacher.find<QWidget>("TOverforElevForm");
    ASSERT_TRUE(form->isVisible());
    Actor::type(teacher.find<QLineEdit>("LararIdEdit", form), colleague);
    Actor::type(teacher.find<QLineEdit>("RepeteraEdit", form), colleague);
    Actor::click(teacher.find<QPushButton>("OverlamnaBtn", form));
    EXPECT_EQ(teacher.dialogs.last(),
              QStringLiteral("OK! Eleven har överlämnats till %1 med Lärar-ID: %2")
                  .arg(kSecondTeacher, colleague));
    EXPECT_LT(Actor::rowShowing(list, kStruggling), 0);
    EXPECT_GE(Actor::rowShowing(list, kStudents[1]), 0);
    teacher.quit();
}

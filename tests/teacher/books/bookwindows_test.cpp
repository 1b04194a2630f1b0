// The two book windows without a server: exercises, files, asking to save, editing the grid.
#include "common/books/bookfiles.h"
#include "common/error.h"
#include "platform/ui/scripteddialogservice.h"
#include "platform/ui/tstringclipgrid.h"
#include "scriptedbookfiles.h"
#include "teacher/books/exercisestrip.h"
#include "teacher/books/tovnred.h"
#include "teacher/books/tzeovnred.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvia;
using namespace orvia::books;
using orvia::testing::ScriptedBookFiles;

namespace {

// The services hold pointers into this object, so it has to outlive every window made from them:
// tests declare the fixture before the window. Speech callbacks stay unset unless a test fills
// them in.
struct Fixture {
    ui::ScriptedDialogService dialogs;
    ScriptedBookFiles files;
    QTemporaryDir dir;
    BookWindow::Services services()
    {
        BookWindow::Services s;
        s.dialogs = &dialogs;
        s.files = &files;
        return s;
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT leaves only the function it stands in, so a failure here is recorded while the calling
// test goes on. The file is flushed and closed on return, before a window opens it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Reads the labels from the tab widget and not from the book, so a test can tell whether the view
// followed a change in the data.
QStringList tabs(BookWindow &w)
{
    auto *strip = w.findChild<ExerciseStrip *>(QStringLiteral("TabControl1"));
    QStringList labels;
    for (int i = 0; i < strip->exerciseCount(); ++i)
        labels.append(strip->label(i));
    return labels;
}

// Each record carries the mark 4711, which the window shows in its title as "<4711>". Numbers are
// left alone here because the writer gives them by position.
QList<SpellingRecord> spellingBook(const QStringList &headings)
{
    QList<SpellingRecord> book;
    for (const QString &h : headings) {
        SpellingRecord r;
        r.bookMark = 4711;
        r.heading = h;
        book.append(r);
    }
    return book;
}

// Joins number and heading, as in "2 C", so that one comparison covers both the order of the
// exercises and their renumbering.
QStringList headings(const TOvnRed &w)
{
    QStringList all;
    for (const SpellingRecord &r : w.book())
        all.append(QString::number(r.number) + QLatin1Char(' ') + r.heading);
    return all;
}

} // namespace

TEST(TOvnRed, OpensABookAndKeepsExercisesNumberedThroughInsertAndDelete)
{
    Fixture f;
    const QString path = f.path("tre.bok");
    writeFile(path, writeSpellingBook(spellingBook({"A", "B", "C"})));
    TOvnRed w(f.services());
    f.files.toOpen.enqueue(path);
    ASSERT_TRUE(w.chooseAndOpen());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Övningsbok tre.bok  <4711>"));
    EXPECT_EQ(tabs(w), QStringList({"Övn 1", "Övn 2", "Övn 3"}));
    EXPECT_FALSE(w.changed());

    // Tab indexes start at 0 while labels and stored numbers start at 1: index 1 is "Övn 2", the
    // exercise B.
    w.findChild<ExerciseStrip *>(QStringLiteral("TabControl1"))->setCurrentExercise(1);
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("RubLista"))->currentText(), "B");
    // The answer has to be queued before the click, because the question is asked and answered
    // inside the call.
    f.dialogs.answerNext(true);
    w.TabortBtnClick();
    EXPECT_EQ(f.dialogs.texts().last(), QStringLiteral("Ta bort övning 2 ?"));
    // C moves from number 3 to 2 to close the gap, and the tab before the deleted one, index 0, is
    // shown.
    EXPECT_EQ(headings(w), QStringList({"1 A", "2 C"}));
    EXPECT_EQ(tabs(w), QStringList({"Övn 1", "Övn 2"}));
    EXPECT_EQ(w.shownExercise(), 0);
    EXPECT_TRUE(w.changed());

    w.InfogaBtnClick(); // on the first tab: the new exercise becomes the first
    EXPECT_EQ(headings(w), QStringList({"1 Ny Övning", "2 A", "3 C"}));
    EXPECT_EQ(w.shownExercise(), 0);
    // An inserted exercise takes over the mark of the book it joins, so the records keep agreeing
    // on it.
    EXPECT_EQ(w.book()[0].bookMark, 4711);
    w.findChild<ExerciseStrip *>(QStringLiteral("TabControl1"))->setCurrentExercise(2);
    // Inserting puts the new exercise in front of the one shown. With index 2 shown, the new one
    // takes that place and C goes from number 3 to 4. NyOvnBtnClick below appends at the end
    // instead, giving index 4 of five.
    w.InfogaBtnClick();
    EXPECT_EQ(headings(w), QStringList({"1 Ny Övning", "2 A", "3 Ny Övning", "4 C"}));
    EXPECT_EQ(w.shownExercise(), 2);
    w.NyOvnBtnClick();
    EXPECT_EQ(w.book().size(), 5);
    EXPECT_EQ(w.shownExercise(), 4);
    EXPECT_EQ(tabs(w).last(), QStringLiteral("Övn 5"));

    f.dialogs.answerNext(false);
    w.TabortBtnClick(); // "Nej" keeps it
    EXPECT_EQ(w.book().size(), 5);
}

TEST(TOvnRed, TheLastExerciseCannotBeDeleted)
{
    Fixture f;
    TOvnRed w(f.services());
    w.NyBtnClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Övningsbok - Namnlös"));
    EXPECT_EQ(tabs(w), QStringList{"Övn 1"});
    // A yes is waiting, so a window that did ask for confirmation would go on to delete. The
    // message and the unchanged size show that the rule comes before the question.
    f.dialogs.answerNext(true);
    w.TabortBtnClick();
    EXPECT_EQ(f.dialogs.texts().last(), QStringLiteral("En bok måste innehålla minst en övning."));
    EXPECT_EQ(w.book().size(), 1);
}

TEST(TOvnRed, ABadFileChangesNothingAndSaysWhy)
{
    Fixture f;
    const QString good = f.path("bra.bok");
    writeFile(good, writeSpellingBook(spellingBook({"A", "B"})));
    const QString bad = f.path("trasig.bok");
    // 1000 bytes cannot be a whole number of 1927-byte records, and the error text is expected to
    // name that length.
    writeFile(bad, QByteArray(1000, 'x'));
    TOvnRed w(f.services());
    w.openBook(good);
    try {
        w.openBook(bad);
        FAIL() << "a broken book opened";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("1000"))) << e.message().toStdString();
    }
    // Opening is all or nothing: exercises, file name and title still belong to the good book
    // after the error.
    EXPECT_EQ(headings(w), QStringList({"1 A", "2 B"}));
    EXPECT_EQ(w.currentFile(), good);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Övningsbok bra.bok  <4711>"));
}

TEST(TOvnRed, AReadOnlyBookOpensAndFileNumbersAreRenumbered)
{
    Fixture f;
    auto book = spellingBook({"A", "B", "C"});
    book[0].number = 7; // duplicate and missing numbers
    book[1].number = 7;
    book[2].number = 0;
    QByteArray bytes = writeSpellingBook(book);
    for (int k = 0; k < 3; ++k) { // the writer numbers by position: put the odd ones back
        // The number is at byte 4 of each 1927-byte record, so this writes offsets 4, 1931 and
        // 3858. The values 7, 7 and 0 each fit in one byte.
        bytes[k * 1927 + 4] = char(book[k].number);
    }
    const QString path = f.path("skyddad.bok");
    writeFile(path, bytes);
    // Without write permission the book must still open, so opening may ask for read access only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    TOvnRed w(f.services());
    w.openBook(path);
    // The numbers 7, 7 and 0 in the file become 1, 2 and 3 by position. Choosing the third tab
    // then has to find C, although two exercises shared a number in the file.
    EXPECT_EQ(headings(w), QStringList({"1 A", "2 B", "3 C"}));
    w.findChild<ExerciseStrip *>(QStringLiteral("TabControl1"))->setCurrentExercise(2);
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("RubLista"))->currentText(), "C");
}

TEST(TOvnRed, AskingToSaveStopsWhenTheSaveIsCancelledOrFails)
{
    Fixture f;
    const QString a = f.path("a.bok");
    const QString b = f.path("b.bok");
    writeFile(a, writeSpellingBook(spellingBook({"A"})));
    writeFile(b, writeSpellingBook(spellingBook({"B"})));
    TOvnRed w(f.services());
    w.openBook(a);
    w.NyOvnBtnClick();
    ASSERT_TRUE(w.changed());

    // "Ja", then "Avbryt" in the save dialog: nothing is opened and the book is still changed.
    f.dialogs.answerNext(true);
    // No path is queued in toSave, and that is what plays the part of "Avbryt" in the save dialog.
    // The path queued here must still be waiting afterwards.
    f.files.toOpen.enqueue(b);
    w.OpenBtnClick();
    EXPECT_EQ(f.dialogs.texts().last(),
              QStringLiteral("Övningsbok a.bok  <4711> har ändrats. Vill du spara?"));
    EXPECT_EQ(w.book().size(), 2);
    EXPECT_TRUE(w.changed());
    EXPECT_EQ(f.files.toOpen.size(), 1) << "the open dialog was not shown";

    // "Ja" and a save that fails: the error is raised and the book stays.
    QDir(f.dir.path()).mkpath("fel.bak/x");
    // Saving over an existing file keeps the old one under the name ending in .bak. Here fel.bak
    // is already a folder with something in it, so the backup cannot take that name and the save
    // fails.
    writeFile(f.path("fel.bok"), "old");
    f.dialogs.answerNext(true);
    f.files.toSave.enqueue(f.path("fel.bok"));
    EXPECT_THROW(w.NyBtnClick(), Error);
    EXPECT_EQ(w.book().size(), 2);
    EXPECT_TRUE(w.changed());

    // "Nej": the open goes on without saving.
    f.dialogs.answerNext(false);
    // Takes the path of b.bok that was queued for the first attempt; neither of the two stopped
    // attempts used it up.
    w.OpenBtnClick();
    EXPECT_EQ(headings(w), QStringList({"1 B"}));
    EXPECT_FALSE(w.changed());
    // The exercise added in the window never reached the disk: a.bok still equals a freshly
    // written book of one exercise.
    EXPECT_EQ(bytesOf(a), writeSpellingBook(spellingBook({"A"})));
}

TEST(TOvnRed, EditingWritesRowsBackWithTheirLimits)
{
    Fixture f;
    TOvnRed w(f.services());
    w.NyBtnClick();
    w.show();
    ui::TStringClipGrid &grid = w.grid();
    grid.setFocus();
    // With this switched on, the whole word in column 0 is put together from the parts beside it:
    // "bil" and "en" pasted into columns 1 and 2 give "bilen". Switched off, column 0 is left as
    // it is, which the later steps rely on.
    w.autoWholeWord().setChecked(true);
    grid.setCurrentCell(2, 1);
    QApplication::clipboard()->setText(QStringLiteral("bil\ten\r\n"));
    w.paste();
    EXPECT_EQ(w.book()[0].rows[2].word, QStringLiteral("bilen"));
    EXPECT_EQ(grid.cellText(2, 0), QStringLiteral("bilen"));
    EXPECT_TRUE(w.changed());

    w.autoWholeWord().setChecked(false);
    grid.setCurrentCell(3, 3);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    w.paste();
    // A part holds eight characters, so the ten pasted ones lose "89". Column 0 is the word and
    // the parts start at column 1, which makes grid column 3 parts[2].
    EXPECT_EQ(w.book()[0].rows[3].parts[2], QStringLiteral("01234567"));
    EXPECT_EQ(grid.cellText(3, 3), QStringLiteral("01234567")) << "the grid shows what is stored";
    EXPECT_EQ(w.book()[0].rows[3].word, QString());

    // Cut empties the block in the book too; typing goes into the book key by key.
    grid.setCurrentCell(2, 1);
    grid.setRangeSelected(QTableWidgetSelectionRange(2, 1, 2, 2), true);
    w.cut();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bil\ten\r\n"));
    EXPECT_EQ(w.book()[0].rows[2].parts[0], QString());
    EXPECT_EQ(w.book()[0].rows[2].word, QStringLiteral("bilen")) << "Auto helord is off";
    grid.setCurrentCell(5, 0);
    // Return opens the cell for editing, and only then is there a line edit to find below the
    // grid.
    QTest::keyClick(&grid, Qt::Key_Return);
    auto *editor = grid.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("ett mycket långt ord som inte får plats"));
    // The cell editor is still open here, so the text got into the book without being committed.
    // The whole word stops at 30 characters, and the space after "inte" is the thirtieth.
    EXPECT_EQ(w.book()[0].rows[5].word, QStringLiteral("ett mycket långt ord som inte "));

    auto *heading = w.findChild<QComboBox *>(QStringLiteral("RubLista"));
    heading->lineEdit()->selectAll();
    // Of the 45 typed characters the heading keeps 40.
    QTest::keyClicks(heading->lineEdit(), QString(45, QLatin1Char('h')));
    EXPECT_EQ(w.book()[0].heading, QString(40, QLatin1Char('h')));
}

TEST(TOvnRed, SavedBooksReopenByteForByteWithABackup)
{
    Fixture f;
    TOvnRed w(f.services());
    w.NyBtnClick();
    w.NyOvnBtnClick();
    w.grid().setCellText(0, 1, QStringLiteral("Åsa"));
    w.grid().setFocus();
    w.grid().setCurrentCell(4, 0);
    QApplication::clipboard()->setText(QStringLiteral("skola\tsko\tla\n"));
    w.show();
    w.paste();
    const QString path = f.path("ny.bok");
    f.files.toSave.enqueue(path);
    ASSERT_TRUE(w.SparasomBtnClick());
    EXPECT_FALSE(w.changed());
    // After saving, the title has the file name alone. The mark in angle brackets belongs to a
    // book that was opened from a file.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Övningsbok ny.bok"));
    const QByteArray first = bytesOf(path);
    // The format has no header: two exercises are exactly two records, 3854 bytes.
    ASSERT_EQ(first.size(), 2 * 1927);

    TOvnRed again(f.services());
    again.openBook(path);
    EXPECT_EQ(again.book(), w.book());
    f.files.toSave.enqueue(path);
    ASSERT_TRUE(again.SparasomBtnClick());
    EXPECT_EQ(bytesOf(path), first);
    // The second save found a file of that name and kept it as ny.bak. Both hold the same bytes
    // because nothing was edited in between.
    EXPECT_EQ(bytesOf(f.path("ny.bak")), first);
    // The save dialog was offered the folder and name of the book that is open, here joined by a
    // bar.
    EXPECT_EQ(f.files.folders.last(), f.dir.path() + QStringLiteral("|ny.bok"));
}

TEST(TOvnRed, ClosingAsksAndStaysOpenWhenTheSaveIsCancelled)
{
    Fixture f;
    TOvnRed w(f.services());
    w.NyBtnClick();
    w.show();
    w.NyOvnBtnClick();
    f.dialogs.answerNext(true); // "Ja", then "Avbryt" in the save dialog
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.changed());
    f.dialogs.answerNext(false);
    EXPECT_TRUE(w.close());
    // Declining to save also clears the changed state, so a book given up on closing is not asked
    // about again.
    EXPECT_FALSE(w.changed());
}

TEST(TZeOvnRed, ANewBookAndTheTypesWriteTheirHeadings)
{
    Fixture f;
    TZeOvnRed w(f.services());
    w.NyBtnClick();
    const ReadingRecord &first = w.book()[0];
    EXPECT_EQ(first.tag, 608501);
    EXPECT_EQ(first.type, 0);
    EXPECT_EQ(first.columnHeadings,
              (std::array<QString, 5>{"Ord som ej finns", "Ord 1", "Ord 2", "Ord 3", "Ord 4"}));
    EXPECT_EQ(w.grid().horizontalHeaderItem(1)->text(), QStringLiteral("Ord 1"));
    EXPECT_FALSE(w.changed());

    // "Diagnos", "tj / sj" on column 4; the menu is off on column 2.
    w.OvnTypBoxChange(1);
    w.grid().setCurrentCell(0, 1);
    EXPECT_FALSE(w.errorTypeMenu().isEnabled());
    w.grid().setCurrentCell(0, 3);
    EXPECT_TRUE(w.errorTypeMenu().isEnabled());
    // The choice applies to the grid's current column, so the cell has to be set first. It writes
    // the column's heading and its code together; grid column 3 goes to codes[1], since the three
    // codes begin at grid column 2.
    w.chooseErrorType(200);
    EXPECT_EQ(w.book()[0].columnHeadings[3], QStringLiteral("tj / sj"));
    EXPECT_EQ(w.book()[0].codes, (std::array<std::uint16_t, 3>{0, 200, 0}));
    EXPECT_EQ(w.grid().horizontalHeaderItem(3)->text(), QStringLiteral("tj / sj"));

    // "Fraser" clears the codes; inserting while it is shown makes another "Fraser".
    w.OvnTypBoxChange(2);
    EXPECT_EQ(
        w.book()[0].columnHeadings,
        (std::array<QString, 5>{"Fras som visas", "Rätt ord", "Fel ord", "Fel ord", "Fel ord"}));
    EXPECT_EQ(w.book()[0].codes, (std::array<std::uint16_t, 3>{0, 0, 0}));
    EXPECT_FALSE(w.errorTypeMenu().isEnabled());
    // The new exercise goes in front of the one shown, so index 0 is now the inserted one. It
    // takes both type and headings from the exercise that was shown, and the type box follows.
    w.InfogaBtnClick();
    EXPECT_EQ(w.book()[0].type, 2);
    EXPECT_EQ(w.book()[0].columnHeadings[0], QStringLiteral("Fras som visas"));
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("OvnTypBox"))->currentText(),
              QStringLiteral("Fraser"));
}

TEST(TZeOvnRed, CellsKeepTheirLimitsAndBooksRoundTrip)
{
    Fixture f;
    TZeOvnRed w(f.services());
    w.NyBtnClick();
    w.show();
    w.grid().setFocus();
    w.grid().setCurrentCell(3, 0);
    // One pasted line fills three cells from column 0. Column 0 keeps 48 of its 60 characters and
    // column 2 keeps 20 of 30, while "rätt" fits as it is.
    QApplication::clipboard()->setText(QString(60, QLatin1Char('a')) + QLatin1Char('\t') +
                                       QStringLiteral("rätt\t") + QString(30, QLatin1Char('c')));
    w.paste();
    const ReadingRow &row = w.book()[0].rows[3];
    EXPECT_EQ(row.columns[0], QString(48, QLatin1Char('a')));
    EXPECT_EQ(row.columns[1], QStringLiteral("rätt"));
    EXPECT_EQ(row.columns[2], QString(20, QLatin1Char('c')));

    const QString path = f.path("zerva.bok");
    f.files.toSave.enqueue(path);
    ASSERT_TRUE(w.SparasomBtnClick());
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    TZeOvnRed again(f.services());
    again.openBook(path);
    EXPECT_EQ(again.book(), w.book());
    // Writing the reopened book must give the same bytes as the file, which also covers what the
    // comparison of records above may not show.
    EXPECT_EQ(writeReadingBook(again.book()), bytesOf(path));
}

TEST(BookWindows, TalsyntesSpeaksTheCurrentCellUnlessSwitchedOff)
{
    for (bool reading : {false, true}) {
        SCOPED_TRACE(reading);
        Fixture f;
        // The speak callback refers to this list, so it is declared before the window and outlives
        // it.
        QStringList spoken;
        BookWindow::Services s = f.services();
        s.speak = [&spoken](const QString &text) { spoken.append(text); };
        s.speechOn = [] { return false; };
        std::unique_ptr<BookWindow> w;
        if (reading)
            w = std::make_unique<TZeOvnRed>(s);
        else
            w = std::make_unique<TOvnRed>(s);
        w->NyBtnClick();
        w->show();
        QAction *speak = nullptr;
        // The action is looked up by its visible text among the grid's actions, so a changed menu
        // text makes the assertion below fail.
        for (QAction *a : w->grid().findChildren<QAction *>())
            if (a->text() == QStringLiteral("Talsyntes"))
                speak = a;
        ASSERT_NE(speak, nullptr);
        EXPECT_EQ(speak->isEnabled(), reading) << "the reading book speaks regardless";
        w->grid().setCellText(1, 0, QStringLiteral("hus"));
        w->grid().setCurrentCell(1, 0);
        // Triggering a disabled QAction does nothing. With speech off, the spelling book therefore
        // leaves the list empty, while the reading book speaks "hus".
        speak->trigger();
        EXPECT_EQ(spoken, reading ? QStringList{"hus"} : QStringList{});
    }
}

TEST(TOvnRed, TheHeadingListShowsAnExerciseAndEnterDoesNotJump)
{
    Fixture f;
    TOvnRed w(f.services());
    w.NyBtnClick();
    w.NyOvnBtnClick();
    w.NyOvnBtnClick();
    w.show();
    auto *box = w.findChild<QComboBox *>(QStringLiteral("RubLista"));
    // The headings are filled in when the list drops down; until then the box need not have
    // entries.
    box->showPopup();
    ASSERT_EQ(box->count(), 3);
    box->setCurrentIndex(1);
    // QComboBox sends activated only when a user makes the choice, not for setCurrentIndex, so the
    // test sends it itself.
    Q_EMIT box->activated(1);
    box->hidePopup();
    EXPECT_EQ(w.shownExercise(), 1);
    // The list is cleared later from the event loop and not inside the activated handler, so the
    // loop has to run before the count is checked.
    QTest::qWait(10); // the list goes once the choice is through
    EXPECT_EQ(box->count(), 0);

    // The third exercise's heading typed as the first's: Enter keeps the third shown.
    w.findChild<ExerciseStrip *>(QStringLiteral("TabControl1"))->setCurrentExercise(2);
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("Ny Övning"));
    // On Enter an editable combo box may look its text up among its entries. Headings need not be
    // unique, so a match must not decide which exercise is shown.
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.shownExercise(), 2);
}

namespace {

// What this process has read through system calls so far (Linux).
qint64 bytesReadSoFar()
{
    // The rchar counter covers bytes handed over by read calls for the whole process, even when
    // they came from the page cache. A result of -1 means that the file or the line could not be
    // found.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar: ");
    // The 7 is the length of "rchar: ". For a text starting "rchar: 5120" the line break is at 11,
    // so 11 - 0 - 7 = 4 characters are taken.
    return at < 0 ? -1 : text.mid(at + 7, text.indexOf('\n', at) - at - 7).toLongLong();
}

// A file of that length whose bytes are never stored.
void sparseFile(const QString &path, qint64 length)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Extending a file by resize writes no data, so the huge files below cost next to no time or
    // disk space.
    ASSERT_TRUE(f.resize(length));
}

} // namespace

// A FIFO used to hang the open, /dev/zero to read until memory ran out, and a large file to be
// read whole before its length was judged. Now the file system is asked first and nothing of a
// file that cannot be a book is read; the messages are Swedish throughout.
TEST(BookWindows, OnlyARegularFileOfWholeRecordsWithinTheLimitIsRead)
{
    Fixture f;
    const QString good = f.path("bra.bok");
    writeFile(good, writeSpellingBook(spellingBook({"A"})));
    const QString fifo = f.path("fifo.bok");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("mapp.bok")));
    writeFile(f.path("tom.bok"), {});
    // 200000001 leaves 525 when divided by 1927, so this file fails on its length. The next one is
    // a whole number of records but has one exercise too many, which separates the two refusals.
    sparseFile(f.path("stor.bok"), 200'000'001);
    sparseFile(f.path("maxplus1.bok"), 10001LL * 1927);
    const QString dir = QDir::toNativeSeparators(f.dir.path()) + QDir::separator();
    // Each entry pairs a path with the whole message expected for it. Where the text has %1, the
    // test folder with its closing separator is put in.
    const std::pair<QString, QString> cases[] = {
        {f.path("saknas.bok"), QStringLiteral("I/O-fel: bokfilen %1saknas.bok finns inte.")},
        {f.path("mapp.bok"), QStringLiteral("I/O-fel: %1mapp.bok är en mapp och ingen bokfil.")},
        {fifo, QStringLiteral("I/O-fel: %1fifo.bok är ingen vanlig fil och kan inte vara en "
                              "bokfil.")},
        {QStringLiteral("/dev/zero"),
         QStringLiteral("I/O-fel: /dev/zero är ingen vanlig fil och kan inte vara en bokfil.")},
        {f.path("tom.bok"), QStringLiteral("I/O-fel: bokfilen %1tom.bok är tom.")},
        {f.path("stor.bok"), QStringLiteral("I/O-fel: %1stor.bok är ingen bokfil: 200000001 byte "
                                            "är inte ett helt antal poster om 1927 byte.")},
        {f.path("maxplus1.bok"), QStringLiteral("I/O-fel: bokfilen %1maxplus1.bok har 10001 "
                                                "övningar. En bok med fler än 10000 övningar "
                                                "kan inte öppnas.")},
    };

    // Should the FIFO be opened after all, a writer lets the open return instead of hanging.
    std::atomic<bool> done = false;
    // Opening a FIFO for reading blocks until a writer comes. This thread waits up to 3 seconds,
    // 300 times 10 ms, and then opens the other end. O_NONBLOCK makes that open fail at once when
    // nobody is reading, so the thread itself cannot hang.
    std::thread unblock([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done)
            return;
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    TOvnRed w(f.services());
    w.openBook(good);
    for (const auto &[path, message] : cases) {
        SCOPED_TRACE(path.toStdString());
        const qint64 before = bytesReadSoFar();
        try {
            w.openBook(path);
            // A failure is only recorded here, because leaving the test early would destroy a
            // thread that has not been joined, and that ends the process.
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            // Only messages with a %1 go through arg; the one for /dev/zero has no placeholder to
            // fill.
            EXPECT_EQ(
                e.message().toStdString(),
                (message.contains(QLatin1String("%1")) ? message.arg(dir) : message).toStdString());
        }
        // The counter also takes in reads that have nothing to do with the book, hence some room.
        // 64 KiB is still far below the 19271927 bytes of the smaller large file.
        EXPECT_LT(bytesReadSoFar() - before, 64 * 1024) << "the file was read";
        EXPECT_EQ(w.currentFile(), good);
        EXPECT_EQ(headings(w), QStringList{"1 A"});
    }
    // Set before the join, or the join would wait until the thread's 3 seconds are over.
    done = true;
    unblock.join();
}

// Opening grew with the square of the exercises (the tab bar); the largest book the window
// takes now opens whole, and the window makes no book larger than it would open again.
TEST(BookWindows, TheLargestBookTheWindowTakesOpensWholeAndGrowsNoFurther)
{
    Fixture f;
    // 10000 is the largest count accepted: the file above with 10001 is refused. Only the last
    // record gets a heading, so finding "Sist" shows that the book was read to its end.
    QList<SpellingRecord> book(10000);
    book.last().heading = QStringLiteral("Sist");
    const QString path = f.path("stor.bok");
    writeFile(path, writeSpellingBook(book));
    // Frees the test's own records before the window builds its copy of the book.
    book.clear();
    TOvnRed w(f.services());
    w.openBook(path);
    ASSERT_EQ(w.exerciseCount(), 10000);
    EXPECT_EQ(tabs(w).last(), QStringLiteral("Övn 10000"));
    w.findChild<ExerciseStrip *>(QStringLiteral("TabControl1"))->setCurrentExercise(9999);
    EXPECT_EQ(w.shownExercise(), 9999);
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("RubLista"))->currentText(), "Sist");

    w.NyOvnBtnClick();
    w.InfogaBtnClick();
    EXPECT_EQ(w.exerciseCount(), 10000);
    // Appending and inserting are both refused, each with one message, and a refusal does not mark
    // the book as changed.
    EXPECT_EQ(f.dialogs.texts(),
              QStringList(2, QStringLiteral("En bok kan ha högst 10000 övningar.")));
    EXPECT_FALSE(w.changed());
}

// The editor's import buttons go through chooseAndOpen: a changed book is offered for saving
// first, as "Öppna bok" does.
TEST(BookWindows, TheImportButtonsAskBeforeReplacingAChangedBook)
{
    Fixture f;
    const QString a = f.path("a.bok");
    const QString b = f.path("b.bok");
    writeFile(a, writeSpellingBook(spellingBook({"A"})));
    writeFile(b, writeSpellingBook(spellingBook({"B"})));
    TOvnRed w(f.services());
    f.files.toOpen.enqueue(a);
    ASSERT_TRUE(w.chooseAndOpen());
    w.NyOvnBtnClick();

    // "Ja", then "Avbryt" in the save dialog: the changed book stays and nothing is chosen.
    f.dialogs.answerNext(true);
    f.files.toOpen.enqueue(b);
    // False tells the caller that no book was opened. The question about saving comes before the
    // open dialog, so b.bok is still queued for the second call.
    EXPECT_FALSE(w.chooseAndOpen());
    EXPECT_EQ(f.dialogs.texts(),
              QStringList{QStringLiteral("Övningsbok a.bok  <4711> har ändrats. Vill du spara?")});
    EXPECT_EQ(w.book().size(), 2);
    EXPECT_EQ(f.files.toOpen.size(), 1) << "the open dialog was not shown";

    f.dialogs.answerNext(false);
    EXPECT_TRUE(w.chooseAndOpen());
    EXPECT_EQ(headings(w), QStringList{"1 B"});
    EXPECT_EQ(bytesOf(a), writeSpellingBook(spellingBook({"A"})));
}

// The book windows in the whole program against the real server: books made in the windows go
// to files and back byte for byte, and into the exercise editor's datasets as new exercises.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "platform/ui/rememberedfolders.h"
#include "platform/ui/tstringclipgrid.h"
#include "scriptedbookfiles.h"
#include "teacher/books/exercisestrip.h"
#include "teacher/books/tovnred.h"
#include "teacher/books/tzeovnred.h"
#include "testprogram.h"
#include "testserver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void saveShot(QWidget *w, const char *name)
{
    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
}

void typeHeadingAndLevel(books::BookWindow &w, const QString &heading, int levelIndex)
{
    auto *box = w.findChild<QComboBox *>(QStringLiteral("RubLista"));
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), heading);
    auto *level = w.findChild<QComboBox *>(QStringLiteral("SvGradCombo"));
    level->setCurrentIndex(levelIndex);
    Q_EMIT level->activated(levelIndex);
}

void pasteAt(books::BookWindow &w, int row, int column, const QString &text)
{
    w.grid().setFocus();
    w.grid().setCurrentCell(row, column);
    QApplication::clipboard()->setText(text);
    w.paste();
}

// The exercise the server now holds under that heading, seen by a second login of the teacher,
// and its words in order.
struct Stored {
    QHash<QString, QVariant> exercise;
    QList<QStringList> words;
};
Stored storedExercise(const orvia::testing::TestServer &server, const QString &rubrik)
{
    Stored s;
    auto data = orvia::testing::dataModuleFor(server, QStringLiteral("larare.idf"));
    Dataset *exercises = data->dataset(u"RedOvnCDS");
    exercises->setParam(QStringLiteral("RUBURVAL"), rubrik);
    exercises->open();
    if (exercises->recordCount() != 1)
        return s;
    for (const char *f : {"ovnid", "rubrik", "program", "niva", "redrub1", "redrub2", "redrub5",
                          "zefeltyp1", "zefeltyp2", "zefeltyp3", "zefeltyp4"})
        s.exercise.insert(QString::fromLatin1(f), exercises->value(QString::fromLatin1(f)));
    Dataset *words = data->dataset(u"RedOrdlistaCDS");
    words->open();
    for (words->first(); !words->eof(); words->next()) {
        QStringList w;
        for (const char *f : {"helord", "od1_ratt", "od2_alt1", "od3_alt2", "od4_alt3", "od6"})
            w.append(words->text(QString::fromLatin1(f)));
        s.words.append(w);
    }
    return s;
}

} // namespace

// With ORVIA_SCREENSHOTS set to a folder it saves both windows (run it under xvfb-run for a
// real window).
TEST(BookWindowsProgram, BooksMadeInTheWindowsComeBackFromTheirFilesAndFromTheDatabase)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    OrviaProgram &program = test.program();
    orvia::testing::ScriptedBookFiles files;
    program.setBookFileDialogs(&files);
    QTemporaryDir dir;

    // A teacher without a book file reaches the window from the editor, with a new book; its
    // first save starts in the documents folder, not in the program's hidden one.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    books::TOvnRed &spelling = program.spellingBookWindow();
    program.mainWindow().findChild<QPushButton *>(QStringLiteral("NyVKBokBtn"))->click();
    EXPECT_TRUE(spelling.isVisible());
    EXPECT_EQ(spelling.windowTitle(), QStringLiteral("Övningsbok - Namnlös"));
    EXPECT_EQ(spelling.exerciseCount(), 1);

    // A spelling book of two exercises, made in the window and saved.
    typeHeadingAndLevel(spelling, QStringLiteral("Vokaler"), 0);
    spelling.NyOvnBtnClick();
    typeHeadingAndLevel(spelling, QStringLiteral("Dubbelteckning å"), 3);
    pasteAt(spelling, 2, 0, QStringLiteral("skolan\tsko\tlan\t\t\t\tx\r\nbil\tbil\n"));
    const QString spellingPath = dir.filePath(QStringLiteral("vokla.bok"));
    files.toSave.enqueue(spellingPath);
    ASSERT_TRUE(spelling.SparasomBtnClick());
    EXPECT_EQ(files.folders.last(), documents + QStringLiteral("|"));
    const QByteArray spellingBytes = bytesOf(spellingPath);
    ASSERT_EQ(spellingBytes.size(), 2 * 1927);
    spelling.close();

    // Opened again through the program as the editor's button does, saved again: same bytes.
    // The dialog starts where the book was saved, in this program and the next.
    files.toOpen.enqueue(spellingPath);
    program.openSpellingBook();
    EXPECT_EQ(files.folders.last(), dir.path());
    EXPECT_EQ(ui::RememberedFolders(program.environment().appdata + QStringLiteral("folders.ini"))
                  .folder(QStringLiteral("books"), QString()),
              dir.path());
    EXPECT_TRUE(spelling.isVisible());
    EXPECT_EQ(spelling.windowTitle(), QStringLiteral("Övningsbok vokla.bok"))
        << "a book made here has no mark to show";
    files.toSave.enqueue(spellingPath);
    ASSERT_TRUE(spelling.SparasomBtnClick());
    EXPECT_EQ(bytesOf(spellingPath), spellingBytes);

    // Into the database: the exercise as it is now, including an edit made after it was shown.
    spelling.findChild<books::ExerciseStrip *>(QStringLiteral("TabControl1"))
        ->setCurrentExercise(1);
    pasteAt(spelling, 21, 0, QStringLiteral("sist\r\n"));
    saveShot(&spelling, "spelling_book.png");
    spelling.findChild<QPushButton *>(QStringLiteral("SparaBtn"))->click();
    EXPECT_EQ(test.dialogs.texts().last(),
              QStringLiteral("En övning med rubriken \"Dubbelteckning å\" har sparats i "
                             "databasen!"));
    const Stored vk = storedExercise(server, QStringLiteral("VK > Dubbelteckning å"));
    ASSERT_FALSE(vk.exercise.isEmpty()) << "no single exercise with the heading";
    EXPECT_EQ(vk.exercise["program"].toInt(), 1);
    EXPECT_EQ(vk.exercise["niva"].toInt(), 4);
    // The two practice rows stay, empty as they are; of the other twenty only those with words.
    ASSERT_EQ(vk.words.size(), 5);
    EXPECT_EQ(vk.words[0], QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(vk.words[2], QStringList({"skolan", "sko", "lan", "", "", "x"}));
    EXPECT_EQ(vk.words[3], QStringList({"bil", "bil", "", "", "", ""}));
    EXPECT_EQ(vk.words[4][0], QStringLiteral("sist"));
    EXPECT_EQ(vk.exercise["redrub1"].toString(), QStringLiteral("Rätt svar"));
    EXPECT_EQ(vk.exercise["redrub2"].toString(), QStringLiteral("Del 1"));
    EXPECT_EQ(program.clientModule().dataset(u"RedOvnCDS")->integer(u"ovnid"),
              vk.exercise["ovnid"].toInt())
        << "the editor's list shows the new exercise";
    EXPECT_EQ(program.clientModule().dataset(u"RedOrdlistaCDS")->recordCount(), 5);
    // The editor shows the saved exercise as it would when chosen: its words from the first,
    // their count and the program's column headings.
    const auto *editorGrid =
        program.mainWindow().findChild<QTableView *>(QStringLiteral("OrdDBAdvGrid"));
    ASSERT_NE(editorGrid, nullptr);
    EXPECT_EQ(editorGrid->currentIndex().column(), 1) << "the editor's grid is back in column 1";
    EXPECT_EQ(editorGrid->currentIndex().row(), 0);
    EXPECT_EQ(editorGrid->rowAt(0), 0) << "scrolled to the first word";
    EXPECT_EQ(editorGrid->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Rätt svar"));
    EXPECT_EQ(program.mainWindow().findChild<QLabel *>(QStringLiteral("AntOrdLabel"))->text(),
              QStringLiteral("5"));
    EXPECT_TRUE(
        program.mainWindow().findChild<QPushButton *>(QStringLiteral("RaderaOrdBtn"))->isEnabled());

    // A reading book: a "Diagnos" exercise with "M-regeln" on column 5.
    books::TZeOvnRed &reading = program.readingBookWindow();
    reading.NyBtnClick();
    reading.show();
    typeHeadingAndLevel(reading, QStringLiteral("Diagnos m"), 1);
    reading.OvnTypBoxChange(1);
    reading.grid().setCurrentCell(0, 4);
    reading.chooseErrorType(20);
    pasteAt(reading, 2, 0, QStringLiteral("\tkomma\tkoma\tkåmma\tkomm\r\n"));
    const QString readingPath = dir.filePath(QStringLiteral("zerva.bok"));
    files.toSave.enqueue(readingPath);
    ASSERT_TRUE(reading.SparasomBtnClick());
    const QByteArray readingBytes = bytesOf(readingPath);
    reading.close();
    files.toOpen.enqueue(readingPath);
    program.openReadingBook();
    files.toSave.enqueue(readingPath);
    ASSERT_TRUE(reading.SparasomBtnClick());
    EXPECT_EQ(bytesOf(readingPath), readingBytes);
    saveShot(&reading, "reading_book.png");

    test.dialogs.clear();
    reading.SparaBtnClick();
    const Stored ze = storedExercise(server, QStringLiteral("Zerva Ord > Diagnos m"));
    ASSERT_FALSE(ze.exercise.isEmpty());
    EXPECT_EQ(ze.exercise["program"].toInt(), 3);
    EXPECT_EQ(ze.exercise["niva"].toInt(), 2);
    EXPECT_EQ(ze.exercise["redrub2"].toString(), QStringLiteral("Rätt ord"));
    EXPECT_EQ(ze.exercise["redrub5"].toString(), QStringLiteral("M-regeln"));
    EXPECT_EQ(ze.exercise["zefeltyp3"].toInt(), 20) << "the column's error type came along";
    EXPECT_EQ(ze.exercise["zefeltyp1"].toInt(), 0);
    ASSERT_EQ(ze.words.size(), 3);
    EXPECT_EQ(ze.words[2], QStringList({"", "komma", "koma", "kåmma", "komm", ""}));

    // The editor's import button offers the changed book for saving before it opens another;
    // "Ja" and then "Avbryt" in the save dialog keep it.
    test.dialogs.clear();
    test.dialogs.answerNext(true);
    files.toOpen.enqueue(spellingPath);
    program.mainWindow().findChild<QPushButton *>(QStringLiteral("ImportVKBtn"))->click();
    EXPECT_EQ(test.dialogs.texts(),
              QStringList{QStringLiteral("Övningsbok vokla.bok har ändrats. Vill du spara?")});
    EXPECT_TRUE(spelling.changed());
    EXPECT_EQ(files.toOpen.size(), 1) << "the open dialog was not shown";
    files.toOpen.clear();

    // Closing the program offers the book changed since its last save, and closes its window.
    test.dialogs.clear();
    test.dialogs.answerNext(false);
    test.close();
    EXPECT_EQ(test.dialogs.texts(),
              QStringList{QStringLiteral("Övningsbok vokla.bok har ändrats. Vill du spara?")});
    EXPECT_FALSE(spelling.isVisible());
    EXPECT_EQ(bytesOf(spellingPath), spellingBytes) << "answered no: the file stays as saved";
}

/*
 * Drives book saving and reading against real files in a temporary folder, so each test starts
 * with an empty directory and cleans up after itself. A test sets the scene by writing raw bytes,
 * calls the save or read under test, then reads the raw bytes back without going through that
 * code. The successful saves check how the book and its .bak neighbour change together; the
 * failing ones check the Swedish message and that the earlier contents survive.
 */
#include "common/books/bookfiles.h"
#include "common/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia::books;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text, so a missing file does not pass for an
    // empty one in a comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion in a helper only returns from the helper; the calling test runs on and
    // fails again at its own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(BookFiles, SavingRotatesTheBackupAndReplacesTheBook)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("ord.bok");
    const QString bak = dir.filePath("ord.bak");
    writeBookFile(book, "first");
    EXPECT_EQ(contents(book), "first");
    EXPECT_FALSE(QFile::exists(bak));

    // Different bytes go into the backup first, so finding "first" there afterwards proves that an
    // existing backup is replaced, not just that a new one is created.
    put(bak, "older backup");
    writeBookFile(book, "second");
    EXPECT_EQ(contents(book), "second");
    EXPECT_EQ(contents(bak), "first");
    EXPECT_EQ(dir.path(), QFileInfo(book).path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

TEST(BookFiles, SavingUnderTheBackupNameKeepsTheFile)
{
    QTemporaryDir dir;
    const QString bak = dir.filePath("ord.bak");
    put(bak, "old");
    writeBookFile(bak, "new");
    EXPECT_EQ(contents(bak), "new");
}

TEST(BookFiles, AReadOnlyBookCanBeRead)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("skyddad.bok");
    put(book, "bytes");
    QFile::setPermissions(book, QFileDevice::ReadOwner);
    EXPECT_EQ(readBookFile(book, 5, 1), "bytes");
    EXPECT_THROW(readBookFile(dir.filePath("saknas.bok"), 5, 1), orvia::Error);
}

TEST(BookFiles, AFailedSaveSaysWhyAndLeavesTheBookAsItWas)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("ord.bok");
    put(book, "kept");
    // A folder where the backup belongs: it can be neither replaced nor written.
    ASSERT_TRUE(QDir(dir.path()).mkpath("ord.bak/inside"));
    try {
        writeBookFile(book, "lost");
        FAIL() << "the save succeeded";
    } catch (const orvia::Error &e) {
        EXPECT_TRUE(e.message().startsWith("I/O-fel")) << e.message().toStdString();
    }
    EXPECT_EQ(contents(book), "kept");
}

// The backup used to be written before the new book: a save that then failed had replaced it.
// Here the new book cannot be written (its temporary file's name would be too long for the file
// system), while the book and its backup can.
TEST(BookFiles, AFailedSaveKeepsTheOldBackup)
{
    QTemporaryDir dir;
    // 247 characters plus the four of the extension make 251, which fits the usual limit of 255. A
    // temporary name that adds five or more characters to that goes over it.
    const QString name = QString(247, QLatin1Char('x'));
    const QString book = dir.filePath(name + ".bok");
    const QString bak = dir.filePath(name + ".bak");
    put(book, "current");
    put(bak, "older");
    try {
        writeBookFile(book, "new");
        FAIL() << "the save succeeded";
    } catch (const orvia::Error &e) {
        EXPECT_TRUE(e.message().startsWith("I/O-fel: bokfilen " + QDir::toNativeSeparators(book) +
                                           " kan inte sparas: "))
            << e.message().toStdString();
        // The message includes the full path, so this also relies on the temporary folder having
        // no bracket in its name.
        EXPECT_FALSE(e.message().contains('(')) << e.message().toStdString();
    }
    EXPECT_EQ(contents(book), "current");
    EXPECT_EQ(contents(bak), "older");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

// The reasons are said in Swedish, not in the system's English in brackets.
TEST(BookFiles, AFailedSaveSaysWhyInSwedish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("mapp.bok"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("ord.bak/inside"));
    put(dir.filePath("ord.bok"), "kept");
    const auto at = [&dir](const char *name) {
        return QDir::toNativeSeparators(dir.filePath(QString::fromLatin1(name)));
    };
    // One case for each reason: the folder is missing, the target is itself a folder, and the
    // backup's place is taken by a folder.
    const std::pair<const char *, QString> cases[] = {
        {"saknas/ny.bok",
         "I/O-fel: bokfilen " + at("saknas/ny.bok") + " kan inte sparas: mappen finns inte."},
        {"mapp.bok", "I/O-fel: bokfilen " + at("mapp.bok") + " kan inte sparas: det är en mapp."},
        {"ord.bok", "I/O-fel: bokfilen " + at("ord.bok") + " kan inte sparas: säkerhetskopian " +
                        at("ord.bak") + " är ingen vanlig fil."},
    };
    for (const auto &[name, message] : cases) {
        SCOPED_TRACE(name);
        try {
            writeBookFile(dir.filePath(QString::fromLatin1(name)), "new");
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "saved";
        } catch (const orvia::Error &e) {
            EXPECT_EQ(e.message().toStdString(), message.toStdString());
        }
    }
    EXPECT_EQ(contents(dir.filePath("ord.bok")), "kept");
}

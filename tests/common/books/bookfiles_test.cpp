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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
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
    EXPECT_EQ(readBookFile(book), "bytes");
    EXPECT_THROW(readBookFile(dir.filePath("saknas.bok")), orvia::Error);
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

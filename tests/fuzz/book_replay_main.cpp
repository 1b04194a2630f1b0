/*
 * Replays stored book files as an ordinary test: each file in a folder is read whole and handed to
 * the fuzz entry point. Build macros supply the folder and the suite name.
 */
#include <QDir>
#include <QFile>

#include <cstdint>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// Every file of one book corpus (seeds and fixed crashers) through its fuzz entry point.
TEST(ORVIA_CORPUS_SUITE, EveryFileReplaysWithoutFault)
{
    const QDir dir(QStringLiteral(ORVIA_FIXTURES_DIR "/" ORVIA_BOOK_CORPUS));
    const QStringList files = dir.entryList(QDir::Files);
    // A missing or empty folder must fail, or the loop would pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                         std::size_t(bytes.size())),
                  0);
    }
}

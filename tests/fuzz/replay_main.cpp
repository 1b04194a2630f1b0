#include <QDir>
#include <QFile>

#include <cstdint>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// The data packet's corpus unless the target names its own.
#ifndef ORVIA_CORPUS
#define ORVIA_CORPUS "datapacket"
#define ORVIA_CORPUS_SUITE DataPacketCorpus
#endif

// Every file of the corpus (seeds and fixed crashers) through the fuzz entry point.
TEST(ORVIA_CORPUS_SUITE, EveryFileReplaysWithoutFault)
{
    const QDir dir(QStringLiteral(ORVIA_FIXTURES_DIR "/" ORVIA_CORPUS));
    const QStringList files = dir.entryList(QDir::Files);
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

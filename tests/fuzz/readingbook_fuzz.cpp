#include "common/books/bookformat.h"
#include "common/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any input either reads or fails with an I/O error; what reads writes a file of the same
// length, and that file reads back to the same book.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace orvia::books;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<ReadingRecord> book;
    try {
        book = readReadingBook(bytes);
    } catch (const orvia::Error &e) {
        if (!e.message().startsWith(QLatin1String("I/O-fel")))
            std::abort();
        return 0;
    }
    const QByteArray written = writeReadingBook(book);
    if (written.size() != bytes.size() || readReadingBook(written) != book)
        std::abort();
    return 0;
}

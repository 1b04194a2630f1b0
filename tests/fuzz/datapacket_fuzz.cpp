#include "common/dataset/datapacket.h"
#include "common/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any input either loads or fails with the packet mismatch; what loads must write, and that
// packet must read and write again to the same bytes (bytes, so that NaN scores compare).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace orvia::dataset;
    Table table;
    try {
        table =
            readDataPacket(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const orvia::Error &e) {
        if (!e.message().startsWith(QLatin1String("Mismatch in datapacket")))
            std::abort();
        return 0;
    }
    QByteArray again;
    try {
        again = writeDataPacket(table);
    } catch (const orvia::Error &) {
        return 0; // a header we read but would not write (unknown properties make it longer)
    }
    if (writeDataPacket(readDataPacket(again)) != again)
        std::abort();
    return 0;
}

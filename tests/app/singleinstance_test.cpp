#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QUuid>

#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace orvia;

namespace {

QString uniqueName()
{
    return QUuid::createUuid().toString();
}

} // namespace

TEST(SingleInstanceGuard, SecondCopyAsksTheFirstToComeForward)
{
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    ASSERT_EQ(first.acquire(), SingleInstanceGuard::Outcome::Registered);
    EXPECT_EQ(first.storedCount(), 1);
    EXPECT_EQ(first.storedHandle(), static_cast<quint64>(::getpid()));
    first.setWindowHandle(0x5a5a);
    EXPECT_EQ(first.storedHandle(), 0x5a5aU);

    QSignalSpy raised(&first, &SingleInstanceGuard::raiseRequested);
    {
        SingleInstanceGuard second(name);
        EXPECT_EQ(second.acquire(), SingleInstanceGuard::Outcome::AnotherIsRunning);
        EXPECT_FALSE(second.isRegistered());
    }
    EXPECT_TRUE(raised.wait(2000));
    EXPECT_EQ(first.storedCount(), 1); // the second copy never registered
}

TEST(SingleInstanceGuard, ACopyThatIsStillStartingIsNoKilledOne)
{
    // Two copies started at the same instant: the second looks while the first has registered
    // but does not listen yet. It must end, not take the first one's place.
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    std::optional<SingleInstanceGuard::Outcome> second;
    first.beforeListening = [&] {
        SingleInstanceGuard other(name);
        second = other.acquire();
    };
    ASSERT_EQ(first.acquire(), SingleInstanceGuard::Outcome::Registered);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, SingleInstanceGuard::Outcome::AnotherIsRunning);
    EXPECT_EQ(first.storedCount(), 1);
    EXPECT_EQ(first.storedHandle(), static_cast<quint64>(::getpid()));
}

TEST(SingleInstanceGuard, LeavingUnregisters)
{
    const QString name = uniqueName();
    {
        SingleInstanceGuard first(name);
        ASSERT_EQ(first.acquire(), SingleInstanceGuard::Outcome::Registered);
    }
    SingleInstanceGuard again(name);
    EXPECT_EQ(again.acquire(), SingleInstanceGuard::Outcome::Registered);
    EXPECT_EQ(again.storedCount(), 1);
}

TEST(SingleInstanceGuard, BlockOfAKilledCopyIsTakenOver)
{
    const QString name = uniqueName();
    SingleInstanceGuard probe(name); // only to learn the scoped key
    // What a copy killed mid-run leaves: a block that says one copy runs, and nobody listening.
    QSharedMemory leftover(probe.scopedKey());
    ASSERT_TRUE(leftover.create(SingleInstanceGuard::kBlockSize));
    const quint64 deadHandle = 4242;
    const qint32 one = 1;
    std::memcpy(leftover.data(), &deadHandle, sizeof deadHandle);
    std::memcpy(static_cast<char *>(leftover.data()) + 8, &one, sizeof one);

    SingleInstanceGuard next(name);
    EXPECT_EQ(next.acquire(), SingleInstanceGuard::Outcome::Registered);
    EXPECT_EQ(next.storedCount(), 1);
    EXPECT_EQ(next.storedHandle(), static_cast<quint64>(::getpid()));
}

#include "app/singleinstance.h"

#include <QCoreApplication>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace orvia;

namespace {

QString uniqueName()
{
    return QUuid::createUuid().toString();
}

// A second start runs beside the first: in a thread of its own, while the first runs its events.
std::future<SingleInstanceGuard::Outcome> startAnother(const QString &name, int patienceMs = 30000)
{
    auto promise = std::make_shared<std::promise<SingleInstanceGuard::Outcome>>();
    auto future = promise->get_future();
    QThread *thread = QThread::create([name, patienceMs, promise] {
        SingleInstanceGuard other(name);
        other.setPatience(patienceMs);
        promise->set_value(other.acquire());
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}

SingleInstanceGuard::Outcome runUntilDone(std::future<SingleInstanceGuard::Outcome> &start)
{
    while (start.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return start.get();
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
    auto second = startAnother(name);
    EXPECT_EQ(runUntilDone(second), SingleInstanceGuard::Outcome::AnotherIsRunning);
    EXPECT_EQ(raised.size(), 1);
    EXPECT_EQ(first.storedCount(), 1); // the second copy never registered
}

TEST(SingleInstanceGuard, ACopyThatIsStillStartingIsNoKilledOne)
{
    // Two copies started at the same instant: the second looks while the first has registered
    // but does not listen yet. It must end once the first answers, not take its place.
    const QString name = uniqueName();
    SingleInstanceGuard first(name);
    std::future<SingleInstanceGuard::Outcome> second;
    first.beforeListening = [&] {
        second = startAnother(name);
        QThread::msleep(300); // it asks, and nobody answers yet
    };
    ASSERT_EQ(first.acquire(), SingleInstanceGuard::Outcome::Registered);
    EXPECT_EQ(runUntilDone(second), SingleInstanceGuard::Outcome::AnotherIsRunning);
    EXPECT_EQ(first.storedCount(), 1);
    EXPECT_EQ(first.storedHandle(), static_cast<quint64>(::getpid()));
}

TEST(SingleInstanceGuard, AStartWhileTheFirstIsClosingWaitsAndThenRuns)
{
    // "Starta om" after an update: the new copy starts while the old one closes.
    const QString name = uniqueName();
    auto first = std::make_unique<SingleInstanceGuard>(name);
    ASSERT_EQ(first->acquire(), SingleInstanceGuard::Outcome::Registered);
    QSignalSpy raised(first.get(), &SingleInstanceGuard::raiseRequested);
    first->beginClosing();
    auto second = startAnother(name);
    QTest::qWait(500); // asked, told "closing", and waiting
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(raised.size(), 0);
    first.reset(); // the old copy has gone
    EXPECT_EQ(runUntilDone(second), SingleInstanceGuard::Outcome::Registered);

    // A copy that holds the lock and answers nothing (hung): the start gives up and says so.
    SingleInstanceGuard hung(name);
    ASSERT_EQ(hung.acquire(), SingleInstanceGuard::Outcome::Registered);
    SingleInstanceGuard late(name);
    late.setPatience(300);
    EXPECT_EQ(late.acquire(), SingleInstanceGuard::Outcome::NotAnswering); // no events run here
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

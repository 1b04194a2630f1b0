#include "platform/realtime/realtimescope.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvia::realtime {

namespace {

pid_t currentThreadId()
{
    return pid_t(::syscall(SYS_gettid));
}

// The thread RealtimeKit raised. Its limit on uninterrupted CPU time under real-time policy is
// enforced with SIGXCPU and then SIGKILL; at the warning the thread goes back to normal
// scheduling instead of the program being killed. A signal handler can reach nothing else.
std::atomic<pid_t> g_kitThread{0};

void dropKitThread(int)
{
    const pid_t thread = g_kitThread.exchange(0);
    if (thread != 0) {
        sched_param normal{};
        ::sched_setscheduler(thread, SCHED_OTHER, &normal);
    }
}

qint64 kitProperty(QDBusInterface &properties, const char *name)
{
    const QDBusReply<QDBusVariant> reply =
        properties.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.RealtimeKit1"),
                        QString::fromLatin1(name));
    return reply.isValid() ? reply.value().variant().toLongLong() : -1;
}

bool askRealtimeKit(pid_t thread, int priority)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    const QString service = QStringLiteral("org.freedesktop.RealtimeKit1");
    const QString path = QStringLiteral("/org/freedesktop/RealtimeKit1");
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                              bus);
    properties.setTimeout(500);
    if (!properties.isValid())
        return false;
    const qint64 maxPriority = kitProperty(properties, "MaxRealtimePriority");
    const qint64 maxRtTime = kitProperty(properties, "RTTimeUSecMax");
    if (maxPriority < 1 || maxRtTime <= 0)
        return false;
    // The service serves only a process that limits its real-time CPU time.
    rlimit limit{};
    limit.rlim_max = rlim_t(maxRtTime);
    limit.rlim_cur = rlim_t(maxRtTime * 3 / 4);
    if (::setrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = dropKitThread;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGXCPU, &action, nullptr);
    g_kitThread = thread;

    QDBusInterface kit(service, path, service, bus);
    kit.setTimeout(500);
    const QDBusMessage reply = kit.call(QStringLiteral("MakeThreadRealtime"), quint64(thread),
                                        quint32(std::min<qint64>(priority, maxPriority)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        g_kitThread = 0;
        return false;
    }
    return true;
}

} // namespace

RealtimeScope::RealtimeScope(int priority) : m_thread(currentThreadId())
{
    m_oldPolicy = ::sched_getscheduler(m_thread);
    sched_param old{};
    ::sched_getparam(m_thread, &old);
    m_oldPriority = old.sched_priority;
    if (m_oldPolicy == SCHED_FIFO || m_oldPolicy == SCHED_RR)
        return; // already real-time: somebody above us chose that

    // Children (speech, audio helpers) must not inherit the policy.
    sched_param raised{};
    raised.sched_priority = priority;
    if (::sched_setscheduler(m_thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &raised) == 0)
        m_source = Source::Scheduler;
    else if (askRealtimeKit(m_thread, priority))
        m_source = Source::RealtimeKit;
}

RealtimeScope::~RealtimeScope()
{
    if (m_source == Source::None)
        return;
    if (m_source == Source::RealtimeKit)
        g_kitThread = 0;
    // Going back down is always allowed.
    sched_param old{};
    old.sched_priority = m_oldPriority;
    ::sched_setscheduler(m_thread, m_oldPolicy, &old);
}

int RealtimeScope::currentPolicy()
{
    return ::sched_getscheduler(currentThreadId()) & ~SCHED_RESET_ON_FORK;
}

} // namespace orvia::realtime

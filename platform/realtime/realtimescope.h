#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace orvia::realtime {

// Real-time scheduling for the calling thread while the scope lives, so that a busy computer
// cannot hold a word on screen longer than its display time. Taken directly where the process
// may (root, CAP_SYS_NICE, an RLIMIT_RTPRIO), otherwise from the desktop's RealtimeKit service;
// where neither is there the thread stays as it was and nothing is said: the program works the
// same, only less exactly under load. The thread's earlier policy comes back at the end.
class RealtimeScope {
public:
    enum class Source { None, Scheduler, RealtimeKit };
    static constexpr int kPriority = 10;

    explicit RealtimeScope(int priority = kPriority);
    ~RealtimeScope();
    Q_DISABLE_COPY_MOVE(RealtimeScope)

    Source source() const { return m_source; }
    // The calling thread's scheduling policy now (SCHED_OTHER, SCHED_FIFO, ...).
    static int currentPolicy();

private:
    Source m_source = Source::None;
    pid_t m_thread = 0;
    int m_oldPolicy = 0;
    int m_oldPriority = 0;
};

} // namespace orvia::realtime

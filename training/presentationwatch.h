#pragma once

#include "platform/realtime/realtimescope.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace orvia {

class RunnerTimer;

// Real-time scheduling for the runner while its window shows.
using PriorityFactory = std::function<std::unique_ptr<realtime::RealtimeScope>()>;

// How long a word or part group really stayed on screen, against the time it was meant to. A
// presentation off by more than one frame of a 60 Hz screen was disturbed: the computer was too
// busy to keep the display time the result claims.
class PresentationWatch {
public:
    static constexpr double kFrameMs = 1000.0 / 60.0;

    // Starts timing a presentation, only when the timers keep real time (not a test's
    // hand-fired ones).
    void shown(const RunnerTimer &timer, int intendedMs);
    // Ends the presentation begun by `shown`: true when it was disturbed, false when it was not
    // or none was being timed.
    bool hidden();
    // Forgets a presentation that was cut short (a retake, the window closed).
    void cancel() { m_running = false; }

private:
    QElapsedTimer m_clock;
    int m_intendedMs = 0;
    bool m_running = false;
};

} // namespace orvia

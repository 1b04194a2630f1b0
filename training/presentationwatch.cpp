/*
 * Measures a presentation from shown() to hidden() and reports a deviation in either direction.
 */
#include "training/presentationwatch.h"

#include "training/runnertimer.h"

#include <cmath>

namespace orvia {

void PresentationWatch::shown(const RunnerTimer &timer, int intendedMs)
{
    m_running = timer.keepsRealTime();
    m_intendedMs = intendedMs;
    m_clock.start();
}

bool PresentationWatch::hidden()
{
    if (!m_running)
        return false;
    // Cleared at once, so a second call returns false until shown() runs again.
    m_running = false;
    const double actualMs = double(m_clock.nsecsElapsed()) / 1e6;
    // For 100 ms intended, 116 passes and 117 counts as disturbed.
    return std::abs(actualMs - m_intendedMs) > kFrameMs;
}

} // namespace orvia

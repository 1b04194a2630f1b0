#include "training/presentationwatch.h"

#include "training/runnertimer.h"

#include <cmath>

namespace orvia {

void PresentationWatch::shown(int intendedMs)
{
    m_intendedMs = intendedMs;
    m_running = true;
    m_clock.start();
}

void PresentationWatch::shownBy(const RunnerTimer &timer, int intendedMs)
{
    if (timer.keepsRealTime())
        shown(intendedMs);
    else
        m_running = false;
}

bool PresentationWatch::hidden()
{
    if (!m_running)
        return false;
    m_running = false;
    m_lastActualMs = double(m_clock.nsecsElapsed()) / 1e6;
    m_lastDisturbed = std::abs(m_lastActualMs - m_intendedMs) > kFrameMs;
    return true;
}

} // namespace orvia

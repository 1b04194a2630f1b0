/*
 * Passes the calls of the runner timer on to a QTimer and its timeout back out; it is not
 * single-shot, so it repeats until stop().
 */
#include "training/runnertimer.h"

#include <QTimer>

namespace orvia {

PreciseRunnerTimer::PreciseRunnerTimer(QObject *parent)
    : RunnerTimer(parent), m_timer(new QTimer(this))
{
    // Qt's default coarse timers may be off by 5 percent, 50 ms in a display of 1000 ms.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &RunnerTimer::timeout);
}

void PreciseRunnerTimer::setInterval(int ms)
{
    m_timer->setInterval(ms);
}

int PreciseRunnerTimer::interval() const
{
    return m_timer->interval();
}

void PreciseRunnerTimer::start()
{
    m_timer->start();
}

void PreciseRunnerTimer::stop()
{
    m_timer->stop();
}

bool PreciseRunnerTimer::isActive() const
{
    return m_timer->isActive();
}

} // namespace orvia

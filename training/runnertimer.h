#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace orvia {

// A runner's timer: precise ones in the program, ones the test fires by hand in tests.
class RunnerTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // False for timers a test fires by hand: what they time is no measure of the screen.
    virtual bool keepsRealTime() const { return true; }

Q_SIGNALS:
    void timeout();
};

using TimerFactory = std::function<RunnerTimer *(QObject *parent)>;

// On Qt::PreciseTimer: the display time is the trainer's core measure.
class PreciseRunnerTimer final : public RunnerTimer {
    Q_OBJECT
public:
    explicit PreciseRunnerTimer(QObject *parent = nullptr);
    void setInterval(int ms) override;
    int interval() const override;
    void start() override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer *m_timer;
};

// Fires only when told to.
class ManualRunnerTimer final : public RunnerTimer {
    Q_OBJECT
public:
    using RunnerTimer::RunnerTimer;
    void setInterval(int ms) override { m_interval = ms; }
    int interval() const override { return m_interval; }
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    bool keepsRealTime() const override { return false; }
    // Emits timeout when running; false when it was not.
    bool fire()
    {
        if (!m_active)
            return false;
        Q_EMIT timeout();
        return true;
    }

private:
    int m_interval = 0;
    bool m_active = false;
};

} // namespace orvia

#pragma once

#include <QObject>

class QSocketNotifier;

namespace orvia {

// SIGTERM, as the desktop sends it when the person logs out or the computer shuts down, turned
// into a Qt signal on the main thread: the program then closes as "Avsluta" does (ending its
// session and saving what is pending) instead of dying where it stood. One per program.
class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

Q_SIGNALS:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace orvia

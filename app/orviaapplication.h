#pragma once

#include <QApplication>

#include <functional>

namespace orvia {

// The program's QApplication: an error that escapes an event handler is caught where events
// are dispatched and handed to the application-wide handler instead of ending the program.
class OrviaApplication : public QApplication {
public:
    using QApplication::QApplication;

    void setErrorHandler(std::function<void(const QString &)> handler)
    {
        m_handler = std::move(handler);
    }
    bool notify(QObject *receiver, QEvent *event) override;

    // For code that runs outside event dispatch (the start-up sequence): the same handling.
    void handleError(const QString &message);

private:
    std::function<void(const QString &)> m_handler;
};

} // namespace orvia

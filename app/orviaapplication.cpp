#include "app/orviaapplication.h"

#include <exception>

namespace orvia {

bool OrviaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        handleError(QString::fromStdString(error.what()));
    } catch (...) {
        handleError(QStringLiteral("Unknown error"));
    }
    return false;
}

void OrviaApplication::handleError(const QString &message)
{
    if (!m_handler) {
        qWarning("unhandled error: %s", qPrintable(message));
        return;
    }
    // A reaction can fail in its turn (a reconnect that finds no server): that failure is
    // handled once more, and a third gives up to the log rather than loop.
    QString current = message;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            m_handler(current);
            return;
        } catch (const std::exception &error) {
            current = QString::fromStdString(error.what());
        }
    }
    qWarning("error while handling an error: %s", qPrintable(current));
}

} // namespace orvia

#pragma once

#include <QApplication>
#include <QLocale>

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

// Loads Qt's own texts (file, font, colour and print dialogs, standard buttons) for the locale;
// the translators belong to the application. Returns how many catalogues were found.
int installQtTranslations(QCoreApplication &application,
                          const QLocale &locale = QLocale(QLocale::Swedish, QLocale::Sweden));

} // namespace orvia

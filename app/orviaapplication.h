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

// Swedish dates, times and numbers whatever locale the computer runs in, in the program's own
// texts and in Qt's dialogs alike. Call before the QApplication exists: Qt's dialogs format by
// the system locale, which Qt reads from the environment once. The C library keeps the
// computer's locale.
void useSwedishLocale();

// Loads Qt's own texts (file, font, colour and print dialogs, standard buttons) for the locale;
// the translators belong to the application. Returns how many catalogues were found.
int installQtTranslations(QCoreApplication &application,
                          const QLocale &locale = QLocale(QLocale::Swedish, QLocale::Sweden));

} // namespace orvia

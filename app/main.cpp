#include "app/apptexts.h"
#include "app/orviaapplication.h"
#include "app/orviaprogram.h"
#include "app/singleinstance.h"
#include "app/terminationsignal.h"
#include "app/thuvudform.h"
#include "app/update/updateinstaller.h"
#include "common/error.h"
#include "platform/ui/dialogservice.h"

#include <QApplication>
#include <QIcon>

#include <exception>

using namespace orvia;

int main(int argc, char *argv[])
{
    useSwedishLocale();
    OrviaApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvia"));
    // Desktops match the window to the installed launcher entry by this name (Wayland's app id),
    // and task bars that read the window's own icon take it from the installed icon theme.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvia"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orvia")));
    QApplication::setApplicationVersion(QStringLiteral(ORVIA_VERSION));
    installQtTranslations(application);

    ui::MessageBoxDialogService dialogs;
    dialogs.setTitle(texts::applicationDisplayName);

    SingleInstanceGuard guard;
    try {
        switch (guard.acquire()) {
        case SingleInstanceGuard::Outcome::Registered:
            break;
        case SingleInstanceGuard::Outcome::AnotherIsRunning:
            return 0;
        case SingleInstanceGuard::Outcome::NotAnswering:
            dialogs.notify(texts::anotherCopyNotAnswering, ui::DialogIcon::Warning);
            return 1;
        }
    } catch (const Error &error) {
        dialogs.showError(error.message());
        return 1;
    }
    // From the first step of closing on, a new start waits for this copy to be gone.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &guard,
                     &SingleInstanceGuard::beginClosing);

    // An update that was killed half way is finished or undone before the program runs.
    if (UpdateInstaller::recover(QCoreApplication::applicationDirPath()) ==
        UpdateInstaller::Recovery::Settled)
        qInfo("an unfinished update was settled");

    try {
        const QString settingsPath =
            ClientSettings::defaultPath(QCoreApplication::applicationDirPath());
        OrviaProgram program(ClientSettings::load(settingsPath), SystemFacts::fromSystem(),
                             CommandLine(QCoreApplication::arguments().mid(1)), dialogs);
        application.setErrorHandler(
            [&program](const QString &message) { program.errorHandler().handle(message); });
        THuvudForm &window = program.mainWindow();
        QObject::connect(&guard, &SingleInstanceGuard::raiseRequested, &window,
                         &THuvudForm::bringToFront);
        QObject::connect(&window, &THuvudForm::closing, &guard, &SingleInstanceGuard::beginClosing);
        TerminationSignal terminate;
        QObject::connect(&terminate, &TerminationSignal::received, &window, &QWidget::close);
        window.show();
        guard.setWindowHandle(static_cast<quint64>(window.winId()));
        const int status = QApplication::exec();
        application.setErrorHandler({});
        return status;
    } catch (const std::exception &error) {
        dialogs.showError(QString::fromStdString(error.what()));
        return 1;
    }
}

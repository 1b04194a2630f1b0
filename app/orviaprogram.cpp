#include "app/orviaprogram.h"

#include "app/login/loginfiles.h"
#include "app/login/tvaljloginform.h"
#include "app/session/session.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/reconciledialog.h"

#include <QDialog>
#include <QDir>
#include <QLabel>

#include <exception>

namespace orvia {

OrviaProgram::OrviaProgram(ClientSettings settings, const SystemFacts &facts,
                           CommandLine commandLine, ui::DialogService &dialogs, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_commandLine(std::move(commandLine)),
      m_dialogs(dialogs)
{
    // 1: the main window, and with it the client environment.
    m_mainWindow = std::make_unique<THuvudForm>();
    m_environment = ClientEnvironment::build(facts);
    m_environment.createApplicationDataFolder();
    QDir::setCurrent(facts.programFolder);

    // 5: the data module.
    m_reconcileDialog = std::make_unique<ui::StandardReconcileDialog>(m_mainWindow.get());
    TClientModule1::Dependencies data;
    data.settings = m_settings;
    data.certificateOverride = [this] { return m_environment.certificateOverride; };
    data.reconcileDialog = m_reconcileDialog.get();
    m_clientModule = std::make_unique<TClientModule1>(std::move(data));
    m_clientModule->setClientIdentifier(m_environment.clientId);

    m_loginFiles = std::make_unique<LoginFiles>(*m_clientModule, m_environment, m_dialogs);
    Session::Hooks sessionHooks;
    sessionHooks.chooseAccount = [this] {
        TValjLoginForm chooser(*m_clientModule->dataset(u"LoginCDS"), *m_loginFiles, m_dialogs,
                               m_mainWindow.get());
        return chooser.exec() == QDialog::Accepted;
    };
    sessionHooks.showOrganisation = [this](const QString &text) {
        m_mainWindow->organisationLabel()->setText(text);
    };
    sessionHooks.sessionStarted = [this] { m_mainWindow->showOnlyStartPage(); };
    sessionHooks.closeMainWindow = [this] { m_mainWindow->close(); };
    m_sessionControl = std::make_unique<Session>(*m_clientModule, m_environment, m_session,
                                                 *m_loginFiles, m_dialogs, sessionHooks);
    m_loginFiles->setStartSession([this] { m_sessionControl->start(); });
    m_hooks.activateLoginFile = [this](const QString &path) { m_loginFiles->activateFromFile(path); };
    m_hooks.startSession = [this] { m_sessionControl->start(); };

    m_errorHandler = std::make_unique<ApplicationErrorHandler>(
        m_session, m_dialogs,
        ApplicationErrorHandler::Actions{[this] { m_sessionControl->reconnect(); },
                                         [this] { m_clientModule->closeConnection(); },
                                         [this] { m_mainWindow->close(); }});
    connect(m_mainWindow.get(), &THuvudForm::closing, this, [this] {
        if (m_clientModule->connectionOpen())
            m_sessionControl->end();
    });

    connect(m_mainWindow.get(), &THuvudForm::firstShown, this, &OrviaProgram::runStartupSequence,
            Qt::QueuedConnection);
}

OrviaProgram::~OrviaProgram()
{
    // The keep-alive goes before the data module it calls.
    m_sessionControl.reset();
}

void OrviaProgram::runStartupSequence()
{
    try {
        StartupSequence sequence(m_environment, *m_mainWindow, m_dialogs, m_commandLine,
                                 m_settings.certificateOverrideValue, m_hooks);
        sequence.run();
    } catch (const std::exception &error) {
        m_errorHandler->handle(QString::fromStdString(error.what()));
    }
    Q_EMIT startupFinished();
}

} // namespace orvia

/*
 * Takes the program from its first shown window to an automatic login, one step after another. The
 * command line is handled before the login because it can set the certificate override, which the
 * login then reads, and because arguments can hold the login back altogether.
 */
#include "app/startupsequence.h"

#include "app/apptexts.h"
#include "app/clientenvironment.h"
#include "app/login/taktiverakodform.h"
#include "app/thuvudform.h"
#include "common/hooks.h"
#include "platform/ui/dialogservice.h"

#include <QFileInfo>

namespace orvia {
StartupSequence::StartupSequence(ClientEnvironment &environment, THuvudForm &window,
                                 ui::DialogService &dialogs, CommandLine commandLine,
                                 std::optional<std::int32_t> certificateOverrideValue, Hooks hooks)
    : m_environment(environment), m_window(window), m_dialogs(dialogs),
      m_commandLine(std::move(commandLine)), m_overrideValue(certificateOverrideValue),
      m_hooks(std::move(hooks))
{}

void StartupSequence::run()
{
    callIfSet(m_hooks.checkForUpdate);
    callIfSet(m_hooks.showVersion, QStringLiteral("Version: ") + m_environment.klientver);
    m_window.showOnlyStartPage();
    callIfSet(m_hooks.prepareLoginDialogs, m_environment.homeFolder);
    m_environment.createTemporaryFolder();
    TAktiveraKodForm::removeLeftovers(m_environment.tempFolder);
    callIfSet(m_hooks.downloadConfiguration);
    callIfSet(m_hooks.loadInformationDocument);
    handleCommandLine();
    automaticLogin();
}

void StartupSequence::handleCommandLine()
{
    // Comes before the early return, so an override takes effect even when no credential file is
    // named.
    if (m_commandLine.requestsCertificateOverride(m_overrideValue))
        m_environment.certificateOverride = true;
    if (m_commandLine.isEmpty() || !m_commandLine.namesCredentialFile())
        return;
    if (!m_dialogs.askYesNo(texts::activateFileQuestion(m_commandLine.fileName()),
                            ui::DialogIcon::Question))
        return;
    // The activation shows the wait cursor itself and gives it back before its message.
    callIfSet(m_hooks.activateLoginFile, m_commandLine.filePath());
}

void StartupSequence::automaticLogin()
{
    // Arguments without the override suppress the login, even when the user declined to activate
    // the named file. With the override set, the login goes ahead if the login file exists.
    if (!m_commandLine.isEmpty() && !m_environment.certificateOverride)
        return;
    if (QFileInfo::exists(m_environment.loginFilePath()))
        callIfSet(m_hooks.startSession);
}

} // namespace orvia

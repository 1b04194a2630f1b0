/*
 * Runs the whole program, or just its data module, against a TestServer on loopback. The
 * constructor builds the settings and the program but does not log in; logIn() must follow, since
 * it activates a credential file and then runs the start-up sequence. close() ends the session
 * through the main window, and the destructor calls it again for tests that stopped early.
 * dataModuleFor() skips the program and authenticates a separate module straight from a credential
 * file.
 */
#include "testprogram.h"

#include "app/login/loginfiles.h"
#include "app/session/session.h"
#include "app/thuvudform.h"
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "data/tclientmodule1.h"

namespace orvia::testing {

TestProgram::TestProgram(const TestServer &server,
                         const std::function<void(ClientSettings &)> &adjust)
{
    // A value already in the environment wins, so a test that wants speech sets it before
    // constructing this object.
    if (qEnvironmentVariableIsEmpty("ORVIA_SPEECH_ENGINE"))
        qputenv("ORVIA_SPEECH_ENGINE", "none");
    SystemFacts facts;
    facts.primaryScreen = QSize(1280, 800);
    facts.userDataFolder = m_home.path();
    facts.programFolder = m_home.path();
    facts.hostName = QStringLiteral("pc");
    ClientSettings settings;
    settings.server.hostName = QStringLiteral("127.0.0.1");
    settings.server.port = QString::number(server.port());
    settings.caFile = server.caFile();
    // Runs after the defaults are filled in, so a test can override even the server address and
    // the CA file.
    if (adjust)
        adjust(settings);
    m_program = std::make_unique<OrviaProgram>(settings, facts, CommandLine({}), dialogs);
    m_program->loginFiles().setStartSession({});
}

TestProgram::~TestProgram()
{
    // A test that failed half way may leave the server down: the ending must not throw.
    try {
        close();
    } catch (const std::exception &error) {
        qWarning("the test program could not end its session: %s", error.what());
    }
}

bool TestProgram::logIn(const QString &credentialFile)
{
    if (!m_program->loginFiles().activateFromFile(credentialFile))
        return false;
    m_program->runStartupSequence();
    m_program->sessionControl().stopKeepAlive();
    return true;
}

void TestProgram::close()
{
    // Either sign counts as open, so a window without a connection is still closed, while a second
    // call after both are gone does nothing.
    const bool open =
        m_program->mainWindow().isVisible() || m_program->clientModule().connectionOpen();
    if (!open)
        return;
    THuvudForm::Closing closing;
    closing.endSession = [this] {
        if (m_program->clientModule().connectionOpen())
            m_program->sessionControl().end();
    };
    closing.settleMs = 0;
    m_program->mainWindow().setClosing(closing);
    m_program->mainWindow().close();
}

std::unique_ptr<TClientModule1> dataModuleFor(const TestServer &server, const QString &idf)
{
    TClientModule1::Dependencies d;
    d.settings.server.hostName = QStringLiteral("127.0.0.1");
    d.settings.server.port = QString::number(server.port());
    d.settings.caFile = server.caFile();
    auto module = std::make_unique<TClientModule1>(std::move(d));
    const Credential c = Credential::fromRow(
        dataset::loadDataPacketFile(server.credentialFile(idf)).records[0].values);
    module->setAuthentication(c.loginid.trimmed(), derivedPasswordText(c.guid));
    return module;
}

} // namespace orvia::testing

/*
 * Logs the user in, keeps the connection alive, restores it after a loss and ends it. start() goes
 * from the host check through the credential file and the choice of account to the server's login
 * facts, which it copies into the shared SessionState before the hooks open the role's pages. From
 * then on a worker thread queues keepAlive() to this object's thread. reconnect() repeats the
 * login with the authentication already set, without splash or questions. Windows and pages are
 * reached only through hooks.
 */
#include "app/session/session.h"

#include "app/clientenvironment.h"
#include "app/login/loginfiles.h"
#include "app/login/logintexts.h"
#include "app/session/keepalive.h"
#include "app/session/twelcomebild.h"
#include "app/sessionstate.h"
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/hooks.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/waitcursor.h"

#include <QCoreApplication>
#include <QDir>

namespace orvia {

using dataset::Dataset;

namespace {

QString questionOf(const QString &other)
{
    return QStringLiteral("Det finns redan en anslutning från detta inloggningskonto. ") + other +
           QStringLiteral("\r\n\r\nVill du fortsätta och därmed avbryta sessionen för den första "
                          "uppkopplingen?");
}

// The values are matched by position, so their order must follow the fields of
// net::LoginEnvironment. The computer name comes separately because reconnect() sends a changed
// one.
net::LoginEnvironment loginEnvironment(const ClientEnvironment &e, const QString &compname)
{
    return {e.scrw, e.scrh, e.plattform, e.winver, e.appdata, compname, e.klientver};
}

// Shared by start() and reconnect(). The role comes from larare; upptagen is not kept, so each
// caller must act on it itself.
void takeFacts(SessionState &state, const net::LoginFacts &f)
{
    state.role = f.larare;
    state.markn = f.markn;
    state.markort = f.markort;
    state.azukonfigkey = f.azukonfigkey;
    state.azuljudkey = f.azuljudkey;
    state.egencontainer = f.egencontainer;
    state.upptstr = f.upptstr;
}

} // namespace

Session::Session(TClientModule1 &module, ClientEnvironment &environment, SessionState &state,
                 LoginFiles &files, ui::DialogService &dialogs, Hooks hooks, QObject *parent)
    : QObject(parent), m_module(module), m_environment(environment), m_state(state), m_files(files),
      m_dialogs(dialogs), m_hooks(std::move(hooks))
{}

// The worker's callbacks hold this object, so its thread must have ended before the members go.
Session::~Session()
{
    stopKeepAlive();
}

bool Session::hostAnswers()
{
    return m_module.http().head(m_module.connection().rootUrl()).status == 200;
}

// Returns true once the role pages step has been passed, and false when the host does not answer,
// no usable credential is found or the user declines. Exceptions pass through to the caller after
// the splash is hidden.
bool Session::start()
{
    ui::WaitCursor wait;
    bool headAnswered = false;
    bool stoppedByUser = false;
    bool reachedPages = false;
    {
        // However the start ends, the splash goes and the cursor comes back.
        TWelcomeBild splash;
        splash.show();
        splash.step(texts::splashConnecting);
        // Lets the splash paint before the blocking host check, while clicks and keys are held
        // back.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        Q_EMIT splashShown();
        // Declared after the splash, so it runs while the splash still exists, on each return and
        // on an exception. The working folder moves to appdata only if the host answered and the
        // user did not stop: a missing login file still moves it, a declined account choice does
        // not.
        struct Finally {
            Session *self;
            TWelcomeBild &splash;
            bool &headAnswered, &stoppedByUser;
            ~Finally()
            {
                splash.hide();
                if (headAnswered && !stoppedByUser)
                    QDir::setCurrent(self->m_environment.appdata);
            }
        } finally{this, splash, headAnswered, stoppedByUser};

        if (!hostAnswers())
            return false;
        headAnswered = true;
        splash.step(texts::splashCredentials);

        if (!m_files.loginFileExists())
            return false;
        m_files.loadLoginFile();
        Dataset *logins = m_module.dataset(u"LoginCDS");
        if (logins->isEmpty())
            return false;
        splash.step(texts::splashLoggingIn);

        // With two or more accounts the hook must leave the cursor on the chosen row, since the
        // credential is read from the current record. A hook that is not set counts as a refusal.
        // A single account is taken without asking.
        if (logins->recordCount() >= 2) {
            if (!m_hooks.chooseAccount || !m_hooks.chooseAccount()) {
                stoppedByUser = true;
                return false;
            }
        } else {
            logins->first();
        }

        const Credential c{logins->text(u"loginid"),  logins->text(u"guid"),
                           logins->text(u"skapad"),   logins->text(u"skapadav"),
                           logins->text(u"mittnamn"), logins->text(u"chkkod")};
        if (!c.isValid()) {
            // The normal cursor has to be back before the message waits for the user.
            wait.restore();
            m_dialogs.notify(texts::credentialsInvalid, ui::DialogIcon::Information);
            stoppedByUser = true;
            return false;
        }
        // The password is derived from the guid; the guid itself is not passed on. This must come
        // before the first server method, GetLoginUppg.
        m_module.setAuthentication(c.loginid.trimmed(), derivedPasswordText(c.guid.trimmed()));

        // Cleared before the call, so if it throws, the state holds role -1 and no facts from an
        // earlier login.
        m_state.role = -1;
        m_state.markn.clear();
        m_state.markort.clear();
        m_state.azukonfigkey.clear();
        m_state.azuljudkey.clear();
        m_state.egencontainer.clear();
        m_state.upptstr.clear();
        const net::LoginFacts facts = m_module.serverMethods().GetLoginUppg(
            loginEnvironment(m_environment, m_environment.compname));
        takeFacts(m_state, facts);
        splash.step(texts::splashLoggingIn);

        // The account already has a connection. Yes closes that one and goes on; No closes the
        // main window and ends the start before this session is marked connected.
        if (facts.upptagen) {
            if (!m_dialogs.askYesNo(questionOf(facts.upptstr), ui::DialogIcon::Question)) {
                stoppedByUser = true;
                callIfSet(m_hooks.closeMainWindow);
                return false;
            }
            m_module.serverMethods().StangDubbConn();
        }

        if (!m_state.validRole()) {
            m_state.setConnected(false);
        } else {
            m_state.setConnected(true);
            // The worker is created once; a later start() finds it and leaves it alone.
            if (!m_keepAlive) {
                m_keepAlive =
                    std::make_unique<KeepAliveWorker>([this] { return m_state.connected(); }, this,
                                                      [this] { keepAlive(); }, m_keepAliveMs);
                m_keepAlive->start();
            }
        }

        callIfSet(m_hooks.showOrganisation, m_state.markn + QStringLiteral(", ") + m_state.markort);
        callIfSet(m_hooks.sessionStarted);
        splash.step(texts::splashPages);
        callIfSet(m_hooks.openRolePages, m_state.role,
                  std::function<void()>([&splash] { splash.step(); }));
        reachedPages = true;
    }
    return reachedPages;
}

void Session::keepAlive()
{
    // Queued from the worker: by now the connection may have gone.
    if (!m_state.connected())
        return;
    // Queued events run in a request's wait too; a request in flight keeps the session alive
    // by itself, and a second one inside it must not fail and reconnect under the first.
    if (m_module.http().requestInFlight())
        return;
    ++m_keepAliveCalls;
    m_module.serverMethods().EchoString(QStringLiteral("SQL Tid: "));
}

bool Session::keepAliveRunning() const
{
    return m_keepAlive && m_keepAlive->isRunning();
}

// Blocks until the thread has ended; does nothing if no worker was created.
void Session::stopKeepAlive()
{
    if (!m_keepAlive)
        return;
    m_keepAlive->stop();
    m_keepAlive->wait();
}

// If the host is silent or the connection does not open again, it returns early and leaves the
// login facts as they were.
void Session::reconnect()
{
    if (!hostAnswers())
        return;
    // The old connection and proxy must both go first, so that serverMethods() builds on a new
    // connection.
    m_module.closeConnection();
    m_module.destroyProxy();
    net::TServerMethods1Client &proxy = m_module.serverMethods(); // opens the connection again
    if (!m_module.connectionOpen())
        return;
    // Emptied so that the test at the end can tell whether this login brought facts: only a markn
    // from the new answer sets the state to connected and calls the hook.
    m_state.markn.clear();
    const net::LoginFacts facts = proxy.GetLoginUppg(
        loginEnvironment(m_environment, m_environment.compname + QStringLiteral("(RC)")));
    takeFacts(m_state, facts);
    // Unlike start(), this closes the other connection without asking.
    if (facts.upptagen)
        proxy.StangDubbConn();
    if (!m_state.markn.isEmpty()) {
        m_state.setConnected(true);
        callIfSet(m_hooks.reconnected);
    }
}

void Session::end()
{
    ui::WaitCursor wait;
    m_module.closeForEndOfSession();
    // Only after every pending edit is saved; else the next start would take this computer's
    // own session for a second connection.
    m_module.connection().endSession();
    callIfSet(m_hooks.releaseSoundStore);
}

} // namespace orvia

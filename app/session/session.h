#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orvia {

struct ClientEnvironment;
class KeepAliveWorker;
class LoginFiles;
class SessionState;
class TClientModule1;
namespace ui {
class DialogService;
}

// One login of one account against the server: its start from the login file, the keep-alive,
// the reconnection after a lost connection, and its end.
class Session : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The chooser of several activated accounts; true for OK (LoginCDS on the chosen row).
        std::function<bool()> chooseAccount;
        // Filled in by the main window.
        std::function<void(const QString &organisation)> showOrganisation;
        std::function<void()> sessionStarted; // Start page active, "Personliga inställningar" on
        std::function<void(int role, const std::function<void()> &step)> openRolePages;
        std::function<void()> closeMainWindow;
        std::function<void()> releaseSoundStore;
        std::function<void()> reconnected; // the session's keys are new
    };

    Session(TClientModule1 &module, ClientEnvironment &environment, SessionState &state,
            LoginFiles &files, ui::DialogService &dialogs, Hooks hooks, QObject *parent = nullptr);
    ~Session() override;

    void setKeepAliveInterval(int ms) { m_keepAliveMs = ms; }
    Hooks &hooks() { return m_hooks; }

    // The session start: returns true when it went as far as the role's pages.
    bool start();
    // Reconnects after a lost connection; pages and loaded data stay as they are.
    void reconnect();
    // Closes the datasets in order, saving pending edits, and releases the sound store.
    void end();
    void stopKeepAlive();

    bool keepAliveRunning() const;
    int keepAliveCalls() const { return m_keepAliveCalls; }

    // Answers 200 from the server host, through the connection's protocol, host and port.
    bool hostAnswers();

Q_SIGNALS:
    void splashShown();

private:
    bool startSteps(bool &headAnswered, bool &stoppedByUser);
    void keepAlive();

    TClientModule1 &m_module;
    ClientEnvironment &m_environment;
    SessionState &m_state;
    LoginFiles &m_files;
    ui::DialogService &m_dialogs;
    Hooks m_hooks;
    std::unique_ptr<KeepAliveWorker> m_keepAlive;
    int m_keepAliveMs = 30000;
    int m_keepAliveCalls = 0;
};

} // namespace orvia

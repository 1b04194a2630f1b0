#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace orvia {

class TClientModule1;
struct ClientEnvironment;
namespace ui {
class DialogService;
}

// The computer's login file and the activation of credential files into it.
class LoginFiles {
public:
    LoginFiles(TClientModule1 &module, const ClientEnvironment &environment,
               ui::DialogService &dialogs)
        : m_module(module), m_environment(environment), m_dialogs(dialogs)
    {}

    // Called after an activation when nobody is logged in yet.
    void setStartSession(std::function<void()> startSession)
    {
        m_startSession = std::move(startSession);
    }

    QString loginFilePath() const;
    bool loginFileExists() const;

    // Loads the login file into LoginCDS; a file that is no packet throws "Mismatch in datapacket".
    // LoginCDS then stands on the account this run activated last, else on the first.
    void loadLoginFile();
    // Folds LoginCDS's changes and writes it: atomically, readable by its owner only.
    void saveLoginFile();

    // Activates the credential file at `path`; false when its check code is wrong.
    bool activateFromFile(const QString &path);
    // Asks, then deletes the login file. The running session stays as it is.
    void deactivate();

private:
    TClientModule1 &m_module;
    const ClientEnvironment &m_environment;
    ui::DialogService &m_dialogs;
    std::function<void()> m_startSession;
    // Offered first by the chooser that the activation's session start may show.
    QString m_lastActivated;
};

} // namespace orvia

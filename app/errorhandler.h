#pragma once

#include <QString>

#include <functional>

namespace orvia {

class SessionState;
namespace ui {
class DialogService;
}

// How the application-wide handler reacts to an error, chosen by the beginning of its message.
enum class ErrorReaction {
    ConnectionLost,         // ask whether to reconnect
    AuthenticationRejected, // the credentials were refused
    ServerBusy,             // try again later
    LoginFileFaulty,        // a data packet that is not one
    CertificateRefused,     // no secure connection
    Cancelled,              // the user gave the request up: nothing to say
    Standard,               // the platform's error display
};

ErrorReaction classifyError(const QString &message);

// Every error nobody caught ends here: classified into a Swedish message and a reaction.
class ApplicationErrorHandler {
public:
    struct Actions {
        std::function<void()> reconnect;       // "Ja" on the reconnect question
        std::function<void()> closeConnection; // drop the server connection
        std::function<void()> closeMainWindow; // ends the program
        // Runs a step once no server request is in flight (at once when none is): a reaction
        // must not reconnect or close under a request that is still waiting for its answer.
        std::function<void(std::function<void()>)> whenIdle;
    };

    ApplicationErrorHandler(SessionState &session, ui::DialogService &dialogs, Actions actions)
        : m_session(session), m_dialogs(dialogs), m_actions(std::move(actions))
    {}

    void setActions(Actions actions) { m_actions = std::move(actions); }
    void handle(const QString &message);

    static QString reconnectQuestion();
    static QString authenticationText();
    static QString busyText();
    static QString loginFileText();
    static QString certificateText();

private:
    SessionState &m_session;
    ui::DialogService &m_dialogs;
    Actions m_actions;
    bool m_asking = false;
    bool m_deferred = false; // inside whenIdle: the step that runs now is this handling
};

} // namespace orvia

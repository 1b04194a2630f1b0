/*
 * Turns the text of an error nobody caught into a reaction: a message, a change of the session's
 * connected state, or a callback that reconnects, drops the connection or ends the program.
 * handle() first hands itself to whenIdle, so that a running request can finish, and then
 * classifies the message and acts on the result. Two flags steer this path: m_deferred lets the
 * handed-over step through to the reaction, and m_asking keeps a second reconnect question from
 * opening over the first.
 */
#include "app/errorhandler.h"

#include "app/sessionstate.h"
#include "platform/ui/dialogservice.h"

#include <QScopeGuard>

namespace orvia {
namespace {

// The comparison is case-sensitive, and length must be the exact character count of text: with 12,
// a literal of 11 or 13 characters could never match. A message shorter than length is compared
// whole and fails.
bool begins(const QString &message, int length, QLatin1String text)
{
    return message.left(length) == text;
}

// An action left unset is skipped, since calling an empty std::function throws
// std::bad_function_call.
template <typename F> void call(const F &f)
{
    if (f)
        f();
}

} // namespace

// The beginning alone decides, so wrapping an error in a text of one's own sends it to Standard.
ErrorReaction classifyError(const QString &m)
{
    // "Error receiving data" is cut to "Error receiv" and matches here.
    if (begins(m, 12, QLatin1String("Socket Error")) ||
        begins(m, 12, QLatin1String("HTTP/1.1 500")) ||
        begins(m, 12, QLatin1String("Error sendin")) ||
        begins(m, 12, QLatin1String("Error receiv")))
        return ErrorReaction::ConnectionLost;
    // Other errors also start with "Remote error:", so the prefix must reach the words that tell
    // them apart.
    if (begins(m, 45, QLatin1String("Remote error: Authentication manager rejected")))
        return ErrorReaction::AuthenticationRejected;
    if (begins(m, 85,
               QLatin1String("Remote error: [FireDAC][Phys][MSSQL]-326. Cannot perform the "
                             "action, because the prev")))
        return ErrorReaction::ServerBusy;
    if (begins(m, 22, QLatin1String("Mismatch in datapacket")))
        return ErrorReaction::LoginFileFaulty;
    if (begins(m, 22, QLatin1String("Server Certificate not")))
        return ErrorReaction::CertificateRefused;
    if (begins(m, 9, QLatin1String("Avbrutet:")))
        return ErrorReaction::Cancelled;
    return ErrorReaction::Standard;
}

QString ApplicationErrorHandler::reconnectQuestion()
{
    return QStringLiteral(
        "Orvia Programmet har ingen anslutning till sin server via Internet. \r\n\r\nDetta "
        "meddelande visas även om ditt inloggningskonto anslutit flera gånger, vilket då leder "
        "till att den första anslutningen kopplas ned.\r\n\r\nVill du göra ett försök att ansluta "
        "igen?");
}

QString ApplicationErrorHandler::authenticationText()
{
    return QStringLiteral(
        "Orvia Programmens server godkände inte inloggningsuppgifterna.\r\n\r\nDu behöver "
        "troligtvis en ny inloggningskod eller idf-fil till denna dator. Kontakta din lärare eller "
        "administratör!");
}

QString ApplicationErrorHandler::busyText()
{
    return QStringLiteral(
        "Orvia server är tillfälligt upptagen.\r\n\r\nKontakta support om problemet kvarstår!");
}

QString ApplicationErrorHandler::loginFileText()
{
    return QStringLiteral(
        "Om detta fel kommer vid start av programmet beror det på att filen med "
        "inloggningsuppgifter är felaktig. Du behöver då Deaktivera inloggning (under "
        "programmenyn) och därefter Aktivera med en inloggningsfil.\r\n\r\nOm felet kommer vid "
        "Aktivering behöver du en ny inloggningskod eller id-fil från din lärare eller "
        "administratör!");
}

QString ApplicationErrorHandler::certificateText()
{
    return QStringLiteral(
        "Det går inte att etablera en säker förbindelse till Orvia-programmets servrar.\r\n\r\n"
        "Kontakta support om felet kvarstår!");
}

void ApplicationErrorHandler::handle(const QString &message)
{
    if (m_actions.whenIdle && !m_deferred) {
        m_deferred = true;
        // Cleared when whenIdle returns. A step that whenIdle kept for later therefore finds the
        // flag false and asks for idleness once more before it reacts.
        const auto done = qScopeGuard([this] { m_deferred = false; });
        // The message is captured by value because the step may run after the caller's string is
        // gone.
        m_actions.whenIdle([this, message] { handle(message); });
        return;
    }
    switch (classifyError(message)) {
    case ErrorReaction::ConnectionLost: {
        m_session.setConnected(false);
        // A second failure while the question is open (a keep-alive, a timer) asks nothing more.
        if (m_asking)
            return;
        m_asking = true;
        bool yes = false;
        // Without the reset on an exception, m_asking would stay true and later connection losses
        // would never ask again.
        try {
            yes = m_dialogs.askYesNo(reconnectQuestion(), ui::DialogIcon::Error);
        } catch (...) {
            m_asking = false;
            throw;
        }
        m_asking = false;
        if (yes) {
            call(m_actions.reconnect);
        } else {
            call(m_actions.closeConnection);
            call(m_actions.closeMainWindow);
        }
        return;
    }
    case ErrorReaction::AuthenticationRejected:
        m_session.setConnected(false);
        m_dialogs.notify(authenticationText(), ui::DialogIcon::Error);
        return;
    case ErrorReaction::ServerBusy:
        // The connection still stands, so the connected state is left alone.
        m_dialogs.notify(busyText(), ui::DialogIcon::Error);
        return;
    case ErrorReaction::LoginFileFaulty:
        m_session.setConnected(false);
        m_dialogs.notify(loginFileText(), ui::DialogIcon::Error);
        return;
    case ErrorReaction::CertificateRefused:
        call(m_actions.closeConnection);
        m_session.setConnected(false);
        m_dialogs.notify(certificateText(), ui::DialogIcon::Error);
        return;
    case ErrorReaction::Cancelled:
        return;
    case ErrorReaction::Standard:
        m_dialogs.showError(message);
        return;
    }
}

} // namespace orvia

#include "app/errorhandler.h"
#include "app/orviaapplication.h"
#include "app/sessionstate.h"
#include "common/error.h"
#include "platform/ui/scripteddialogservice.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;

struct ClassifyCase {
    const char *message;
    ErrorReaction reaction;
};

// googletest finds this through the namespace of ClassifyCase, so it has to stay in the same one.
// Without it a failing case would be printed as raw bytes instead of its message.
void PrintTo(const ClassifyCase &c, std::ostream *os)
{
    *os << '"' << c.message << '"';
}

class Classifier : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classifier, ByTheBeginningOfTheMessage)
{
    EXPECT_EQ(classifyError(QString::fromUtf8(GetParam().message)), GetParam().reaction);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Classifier,
    ::testing::Values(
        ClassifyCase{"Socket Error # 10061\r\nConnection refused.", ErrorReaction::ConnectionLost},
        ClassifyCase{"HTTP/1.1 500 Internal Server Error", ErrorReaction::ConnectionLost},
        ClassifyCase{"Error sending data: (10065) No route", ErrorReaction::ConnectionLost},
        ClassifyCase{"Error receiving data: (10054) Connection reset by peer.",
                     ErrorReaction::ConnectionLost},
        ClassifyCase{"Remote error: Authentication manager rejected user credentials",
                     ErrorReaction::AuthenticationRejected},
        ClassifyCase{
            "Remote error: [FireDAC][Phys][MSSQL]-326. Cannot perform the action, because the "
            "previous action is in progress.",
            ErrorReaction::ServerBusy},
        ClassifyCase{"Mismatch in datapacket", ErrorReaction::LoginFileFaulty},
        ClassifyCase{"Server Certificate not accepted", ErrorReaction::CertificateRefused},
        ClassifyCase{"Avbrutet: du avbröt väntan på svar från orvia.example.se.",
                     ErrorReaction::Cancelled},
        // Near misses go to the standard display.
        ClassifyCase{"Error", ErrorReaction::Standard},
        ClassifyCase{"Socket Erro", ErrorReaction::Standard},
        ClassifyCase{"HTTP/1.1 501 Not Implemented", ErrorReaction::Standard},
        ClassifyCase{"Remote error: Authentication manager rejecte", ErrorReaction::Standard},
        ClassifyCase{"remote error: Authentication manager rejected", ErrorReaction::Standard},
        ClassifyCase{"Mismatch in datapacke", ErrorReaction::Standard},
        ClassifyCase{"Avbrutet", ErrorReaction::Standard},
        ClassifyCase{"", ErrorReaction::Standard}));

namespace {

// The handler is declared last because it is built from session and dialogs. Its callbacks capture
// this, so a fixture has to stay where it was constructed.
struct HandlerFixture {
    SessionState session;
    ui::ScriptedDialogService dialogs;
    QStringList actions;
    // The first three slots record which action ran. The fourth, which would receive the reaction
    // as a step to run later, is empty, and the reaction then takes place inside handle.
    ApplicationErrorHandler handler{session,
                                    dialogs,
                                    {[this] { actions << QStringLiteral("reconnect"); },
                                     [this] { actions << QStringLiteral("close connection"); },
                                     [this] { actions << QStringLiteral("close window"); },
                                     {}}};
    // Starting out connected lets a later false prove that the handler cleared the status.
    HandlerFixture() { session.setConnected(true); }
};

} // namespace

TEST(ErrorHandler, ConnectionLossAsksToReconnect)
{
    HandlerFixture yes;
    // The answer has to be queued first, because the question is asked during handle.
    yes.dialogs.answerNext(true);
    yes.handler.handle(QStringLiteral("Socket Error # 10061\r\nConnection refused."));
    EXPECT_FALSE(yes.session.connected());
    ASSERT_EQ(yes.dialogs.shown().size(), 1);
    EXPECT_EQ(yes.dialogs.shown()[0].text, ApplicationErrorHandler::reconnectQuestion());
    EXPECT_EQ(yes.dialogs.shown()[0].icon, ui::DialogIcon::Error);
    EXPECT_EQ(yes.actions, QStringList{QStringLiteral("reconnect")});

    HandlerFixture no;
    no.dialogs.answerNext(false);
    no.handler.handle(QStringLiteral("HTTP/1.1 500 Session ended"));
    // Comparing whole lists also fixes the order: the connection is closed before the window.
    EXPECT_EQ(no.actions,
              (QStringList{QStringLiteral("close connection"), QStringLiteral("close window")}));
}

TEST(ErrorHandler, WaitsForTheRequestInFlightBeforeItReacts)
{
    HandlerFixture f;
    QList<std::function<void()>> afterRequest;
    bool requestInFlight = true;
    auto actions =
        ApplicationErrorHandler::Actions{[&] { f.actions << QStringLiteral("reconnect"); },
                                         {},
                                         {},
                                         [&](std::function<void()> step) {
                                             // A step that arrives during a request is kept for
                                             // later; otherwise it runs at once.
                                             if (requestInFlight)
                                                 afterRequest.append(std::move(step));
                                             else
                                                 step();
                                         }};
    f.handler.setActions(actions);
    // This answer stays queued through handle and is used only when the postponed step asks its
    // question.
    f.dialogs.answerNext(true);
    f.handler.handle(QStringLiteral("Socket Error # 10061\r\nConnection refused."));
    EXPECT_TRUE(f.dialogs.shown().isEmpty());
    EXPECT_TRUE(f.actions.isEmpty());

    // Cleared before the step runs, so that anything it schedules in turn is executed directly and
    // not queued again.
    requestInFlight = false;
    ASSERT_EQ(afterRequest.size(), 1);
    afterRequest.takeFirst()();
    EXPECT_EQ(f.dialogs.shown().size(), 1);
    EXPECT_EQ(f.actions, QStringList{QStringLiteral("reconnect")});
}

TEST(ErrorHandler, NoticesAndTheirEffectOnTheStatus)
{
    // A busy server and an unrecognised text leave the session connected; the other three
    // reactions clear the status. Only the refused certificate also closes the connection.
    const struct {
        const char *message;
        QString text;
        bool connectedAfter;
        QStringList actions;
    } cases[] = {
        {"Remote error: Authentication manager rejected x",
         ApplicationErrorHandler::authenticationText(),
         false,
         {}},
        {"Remote error: [FireDAC][Phys][MSSQL]-326. Cannot perform the action, because the "
         "previous action is in progress.",
         ApplicationErrorHandler::busyText(),
         true,
         {}},
        {"Mismatch in datapacket", ApplicationErrorHandler::loginFileText(), false, {}},
        {"Server Certificate not accepted",
         ApplicationErrorHandler::certificateText(),
         false,
         {QStringLiteral("close connection")}},
        {"Error", QStringLiteral("Error"), true, {}},
    };
    for (const auto &c : cases) {
        HandlerFixture f;
        f.handler.handle(QString::fromUtf8(c.message));
        ASSERT_EQ(f.dialogs.shown().size(), 1) << c.message;
        EXPECT_EQ(f.dialogs.shown()[0].text, c.text) << c.message;
        // These are plain notices, which is why no answer is queued for them.
        EXPECT_NE(f.dialogs.shown()[0].kind, ui::ScriptedDialogService::Kind::Question);
        EXPECT_EQ(f.session.connected(), c.connectedAfter) << c.message;
        EXPECT_EQ(f.actions, c.actions) << c.message;
    }
}

TEST(ErrorHandler, ErrorsEscapingEventHandlersReachIt)
{
    auto *app = dynamic_cast<OrviaApplication *>(QCoreApplication::instance());
    // The test program must run with an OrviaApplication as its application object; the lines
    // below dereference the pointer, so the test stops here if it does not.
    ASSERT_NE(app, nullptr);
    QStringList seen;
    app->setErrorHandler([&](const QString &m) { seen << m; });
    // The throw happens while the event loop delivers the timer, outside this function's own
    // calls, so it can reach the list only by way of the application object.
    QTimer::singleShot(0, [] { throw Error(QStringLiteral("Error receiving data: (10054)")); });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The installed function refers to the local list, so it has to be removed before the test
    // returns.
    app->setErrorHandler({});
    EXPECT_EQ(seen, QStringList{QStringLiteral("Error receiving data: (10054)")});
}

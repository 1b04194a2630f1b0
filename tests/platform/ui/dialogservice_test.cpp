/*
 * Checks the scripted and the message box form of the dialog service, and the guard that shows the
 * wait cursor. The scripted form takes answers queued before the questions come and records what
 * it was asked to show. A message box blocks its caller, so the test inspects it from a timer set
 * beforehand. The cursor test relies on Qt's application-wide stack of override cursors, which has
 * to be empty at the start.
 */
#include "platform/ui/dialogservice.h"
#include "platform/ui/scripteddialogservice.h"
#include "platform/ui/waitcursor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::ui;

TEST(ScriptedDialogService, AnswersInOrderAndRecordsEveryDialog)
{
    ScriptedDialogService dialogs;
    dialogs.answerNext(true);
    dialogs.answerNext(false);
    EXPECT_TRUE(dialogs.askYesNo(QStringLiteral("first?"), DialogIcon::Question));
    // A notice is recorded but uses up no answer: the queued false is still there for the second
    // question.
    dialogs.notify(QStringLiteral("done"), DialogIcon::Information);
    EXPECT_FALSE(dialogs.askYesNo(QStringLiteral("second?"), DialogIcon::Error));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("first?"), QStringLiteral("done"),
                                            QStringLiteral("second?")}));
    EXPECT_EQ(dialogs.shown()[2].icon, DialogIcon::Error);
}

TEST(ScriptedDialogService, UnexpectedQuestionFails)
{
    ScriptedDialogService dialogs;
    EXPECT_THROW(dialogs.askYesNo(QStringLiteral("nobody expects this?"), DialogIcon::Question),
                 std::logic_error);
}

TEST(WaitCursor, RestoredHoweverTheBlockEnds)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        WaitCursor outer;
        {
            WaitCursor inner;
            inner.restore();
            inner.restore(); // idempotent: must not pop the outer cursor
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The outer guard is left by an exception, so its destructor alone has to take the cursor
        // off the stack.
        throw std::runtime_error("leaves the block");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MessageBoxDialogService, ShowsTextsFromOutsideAsPlainText)
{
    // A name from a credential file or a server message is shown as written, never as markup.
    MessageBoxDialogService boxes;
    DialogService &dialogs = boxes;
    const QString text = QStringLiteral("OK!  <b>x</b>@<a href=\"http://127.0.0.1/\">skolan</a>");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    const auto inspect = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->done(0);
    };
    // Must be set before notify, which blocks in the box's own event loop. The timer fires inside
    // that loop, and done(0) closes the box so that notify returns.
    QTimer::singleShot(0, inspect);
    dialogs.notify(text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
    // Reset, or the next check could pass on the value left by the first box.
    format = Qt::AutoText;
    QTimer::singleShot(0, inspect);
    dialogs.askYesNo(text);
    EXPECT_EQ(format, Qt::PlainText);
}

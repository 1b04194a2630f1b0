#include "platform/ui/scripteddialogservice.h"
#include "platform/ui/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvia::ui;

TEST(ScriptedDialogService, AnswersInOrderAndRecordsEveryDialog)
{
    ScriptedDialogService dialogs;
    dialogs.answerNext(true);
    dialogs.answerNext(false);
    EXPECT_TRUE(dialogs.askYesNo(QStringLiteral("first?"), DialogIcon::Question));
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
        throw std::runtime_error("leaves the block");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

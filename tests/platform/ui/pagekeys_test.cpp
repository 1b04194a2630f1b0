// Turning pages with the keyboard from any control on them.
#include "platform/ui/pagekeys.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(PageKeys, CtrlTabTurnsThePageFromAListBoxAsFromATextField)
{
    QTabWidget pages;
    auto *first = new QWidget;
    auto *layout = new QVBoxLayout(first);
    auto *students = new QComboBox(first);
    students->addItems({QStringLiteral("Ada"), QStringLiteral("Ture")});
    auto *message = new QPlainTextEdit(first);
    layout->addWidget(students);
    layout->addWidget(message);
    pages.addTab(first, QStringLiteral("Upplägg träning"));
    pages.addTab(new QWidget, QStringLiteral("Resultatloggar"));
    pages.addTab(new QWidget, QStringLiteral("Mina elever"));
    new orvia::ui::PageKeys(&pages);
    pages.show();

    // The key goes to the list box itself, as when the user stands in it, and not to the tab
    // widget.
    QTest::keyClick(students, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.currentIndex(), 1);
    pages.setCurrentIndex(0);
    // Qt reports Tab with Shift as Backtab. Going back from page 0 wraps round to the last page,
    // index 2.
    QTest::keyClick(students, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages.currentIndex(), 2);
    EXPECT_EQ(students->currentIndex(), 0) << "the tab searched the list";

    pages.setCurrentIndex(0);
    // A plain text field takes Tab as a character to type, so the page must turn and the text must
    // also stay empty.
    QTest::keyClick(message, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_TRUE(message->toPlainText().isEmpty());
}

/*
 * Exercises a grid of strings that copies and pastes blocks as tab-separated text, and that is
 * cleared and edited from the keyboard. Pasting starts at the current cell, tells by its result
 * whether it went ahead, and leaves the filled block selected. When the text does not fit, the
 * grid asks through the dialog service, which is scripted here so that a test can queue the answer
 * or see that no question came. Two helpers turn the contents and the selection into short strings
 * for the tables of cases.
 */
#include "platform/ui/scripteddialogservice.h"
#include "platform/ui/tstringclipgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using orvia::ui::ScriptedDialogService;
using orvia::ui::TStringClipGrid;

namespace {

// Joins the cells of a row with bars, so an empty row of three columns reads "||" and the position
// of each value can be seen.
QStringList rowTexts(const TStringClipGrid &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells.append(grid.cellText(r, c));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// Gives top,left-bottom,right counted from 0, as in "0,1-1,2". With no range or several the text
// is a count instead, so a wrong selection shows up in the failure message.
QString selectedBlock(const TStringClipGrid &grid)
{
    const auto ranges = grid.selectedRanges();
    if (ranges.size() != 1)
        return QStringLiteral("%1 ranges").arg(ranges.size());
    const auto &r = ranges.first();
    return QStringLiteral("%1,%2-%3,%4")
        .arg(r.topRow())
        .arg(r.leftColumn())
        .arg(r.bottomRow())
        .arg(r.rightColumn());
}

} // namespace

TEST(TStringClipGrid, CopiesTheSelectedBlockAsTabsAndLineBreaks)
{
    ScriptedDialogService dialogs;
    TStringClipGrid grid(dialogs, 3, 3);
    // A cell is named by its row letter and column number, so the block from 1,1 to 2,2 holds b1,
    // b2, c1 and c2.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid.setCellText(r, c, QStringLiteral("%1%2").arg(QChar(u'a' + r)).arg(c));
    grid.setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 2), true);
    EXPECT_EQ(grid.selectionText(), QStringLiteral("b1\tb2\r\nc1\tc2\r\n"));
    grid.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b1\tb2\r\nc1\tc2\r\n"));
}

TEST(TStringClipGrid, PastesTextAsTheUserMeantIt)
{
    struct Case {
        const char *name;
        QString text;
        QStringList rows; // the 3x3 grid after pasting at row 0, column 1
        QString selected;
    };
    // CR LF, LF and CR each end a row, and a break at the very end adds no empty row. The selected
    // block is as wide as the longest row: "a" followed by "b", tab, "c" selects two columns,
    // 0,1-1,2.
    const QList<Case> cases = {
        {"cr lf rows", "a\tb\r\nc\td\r\n", {"|a|b", "|c|d", "||"}, "0,1-1,2"},
        {"lf only", "a\tb\nc\td\n", {"|a|b", "|c|d", "||"}, "0,1-1,2"},
        {"old mac cr", "a\rc\r", {"|a|", "|c|", "||"}, "0,1-1,1"},
        {"one word without a break", "bil", {"|bil|", "||", "||"}, "0,1-0,1"},
        {"last cell without a break", "a\tb\r\nc\td", {"|a|b", "|c|d", "||"}, "0,1-1,2"},
        {"ragged rows", "a\r\nb\tc\r\n", {"|a|", "|b|c", "||"}, "0,1-1,2"},
        {"empty cells", "\tx\r\n", {"||x", "||", "||"}, "0,1-0,2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogService dialogs;
        TStringClipGrid grid(dialogs, 3, 3);
        grid.setCurrentCell(0, 1);
        EXPECT_TRUE(grid.pasteText(c.text));
        EXPECT_EQ(rowTexts(grid), c.rows);
        EXPECT_EQ(selectedBlock(grid), c.selected);
        EXPECT_TRUE(dialogs.shown().isEmpty());
    }
}

TEST(TStringClipGrid, AClipboardWithNothingButALineBreakChangesNoCell)
{
    // A lone break holds no cell and must not be taken as one empty cell, which would wipe the
    // current one.
    for (const char *text : {"", "\r\n", "\n", "\r"}) {
        SCOPED_TRACE(text);
        ScriptedDialogService dialogs;
        TStringClipGrid grid(dialogs, 2, 2);
        grid.setCellText(0, 0, QStringLiteral("kvar"));
        grid.setCurrentCell(0, 0);
        EXPECT_FALSE(grid.pasteText(QString::fromLatin1(text)));
        EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("kvar"));
    }
}

TEST(TStringClipGrid, AsksBeforePastingBeyondTheGrid)
{
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        ScriptedDialogService dialogs;
        TStringClipGrid grid(dialogs, 2, 3);
        grid.setCurrentCell(1, 1);
        dialogs.answerNext(goOn);
        // From cell 1,1 of a 2 by 3 grid there is room for one row of two cells, but the text has
        // two rows of three. After yes, a and b are kept and the rest is dropped; after no,
        // nothing is pasted.
        EXPECT_EQ(grid.pasteText(QStringLiteral("a\tb\tc\r\nd\te\tf\r\n")), goOn);
        EXPECT_EQ(dialogs.texts(), QStringList{TStringClipGrid::notEnoughSpaceQuestion()});
        EXPECT_EQ(rowTexts(grid), goOn ? QStringList({"||", "|a|b"}) : QStringList({"||", "||"}));
        if (goOn)
            EXPECT_EQ(selectedBlock(grid), QStringLiteral("1,1-1,2"));
    }
}

TEST(TStringClipGrid, DeleteEmptiesTheBlockAndEnterStartsEditingWithLiveText)
{
    ScriptedDialogService dialogs;
    TStringClipGrid grid(dialogs, 3, 2);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int r = 0; r < 3; ++r)
        grid.setCellText(r, 1, QStringLiteral("x"));
    // Comes before the range is marked, since moving the current cell replaces the selection.
    grid.setCurrentCell(1, 0);
    grid.setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    QSignalSpy cleared(&grid, &TStringClipGrid::cellsCleared);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // Rows 1 and 2 are emptied while row 0, outside the block, keeps its x. The whole block gives
    // one signal that lists its rows.
    EXPECT_EQ(rowTexts(grid), QStringList({"|x", "|", "|"}));
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_EQ(cleared.first().first().value<QList<int>>(), QList<int>({1, 2}));

    QSignalSpy typed(&grid, &TStringClipGrid::cellTyped);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_TRUE(grid.isCellEditing());
    // Return shrinks the marked block to the current cell, the one being edited.
    EXPECT_EQ(selectedBlock(grid), QStringLiteral("1,0-1,0"));
    auto *editor = grid.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("ab"));
    // Two keys give two signals, and the text reaches the cell while the editor is still open.
    EXPECT_EQ(typed.size(), 2);
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("ab")) << "the cell follows every keystroke";

    grid.setCellEditing(false);
    QTest::keyClick(&grid, Qt::Key_Delete); // back in block marking: Delete clears again
    EXPECT_EQ(grid.cellText(1, 0), QString());
}

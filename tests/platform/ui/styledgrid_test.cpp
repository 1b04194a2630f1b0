// The program's data grid: what it paints from its own settings and what it copies.
#include "platform/ui/styledgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

using orvia::ui::StyledGrid;

namespace {

// Three rows: a label column, a program number shown as a picture, a title and a hidden key.
struct Grid {
    // Declared before the grid, so it is destroyed after the view that shows it.
    QStandardItemModel model{3, 4};
    StyledGrid grid;

    Grid()
    {
        const QStringList titles{QStringLiteral("Katt"), QStringLiteral("Hund"),
                                 QStringLiteral("Glass")};
        for (int r = 0; r < 3; ++r) {
            // The rows hold the numbers 1, 1 and 3. The picture list below has entries 0 to 3, of
            // which the first is an empty icon.
            model.setData(model.index(r, 1), r == 2 ? 3 : 1);
            model.setData(model.index(r, 2), titles[r]);
            model.setData(model.index(r, 3), 100 + r);
        }
        grid.setModel(&model);
        grid.setLabelColumn(0);
        QPixmap blank(8, 8);
        blank.fill(Qt::blue);
        grid.setPictureColumn(1, {QIcon(), QIcon(blank), QIcon(blank), QIcon(blank)});
        grid.setColumnHidden(3, true);
        grid.resize(400, 200);
    }
};

} // namespace

TEST(StyledGrid, PaintsTintsStylesAndLabelsFromItsOwnSettings)
{
    Grid g;
    const QColor odd(223, 235, 255), even(244, 247, 252);
    // The last argument is the number of rows needed before tints are used. With three rows, 2
    // gives tints and 4 gives none. The first row, index 0, takes the odd colour.
    g.grid.setRowTints(odd, even, 2);
    EXPECT_EQ(g.grid.cellStyle(g.model.index(0, 2)).background, odd);
    EXPECT_EQ(g.grid.cellStyle(g.model.index(1, 2)).background, even);
    g.grid.setRowTints(odd, even, 4); // fewer rows than asked for: plain
    EXPECT_FALSE(g.grid.cellStyle(g.model.index(0, 2)).background.isValid());

    g.grid.setColumnStyle(0, true, Qt::AlignCenter);
    // The hook sees the cell's index and can change its style. Here it matches row 1 alone, so row
    // 0 in the same column must keep upright text.
    g.grid.setStyleHook([](const QModelIndex &i, StyledGrid::CellStyle &s) {
        if (i.column() == 2 && i.data().toString() == QStringLiteral("Hund")) {
            s.text = Qt::red;
            s.italic = true;
        }
    });
    EXPECT_TRUE(g.grid.cellStyle(g.model.index(2, 0)).bold);
    EXPECT_EQ(g.grid.cellStyle(g.model.index(1, 2)).text, QColor(Qt::red));
    EXPECT_TRUE(g.grid.cellStyle(g.model.index(1, 2)).italic);
    EXPECT_FALSE(g.grid.cellStyle(g.model.index(0, 2)).italic);

    // Without a function of its own the label column shows the row number counted from 1, so index
    // 2 reads "3".
    EXPECT_EQ(g.grid.cellText(g.model.index(2, 0)), QStringLiteral("3"));
    // Rows 0 and 1 become T1 and T2, and the count starts again after them: row 2 gives 2 - 1 =
    // "1".
    g.grid.setLabelColumn(0, [](int row) {
        return row < 2 ? QStringLiteral("T%1").arg(row + 1) : QString::number(row - 1);
    });
    EXPECT_EQ(g.grid.cellText(g.model.index(1, 0)), QStringLiteral("T2"));
    EXPECT_EQ(g.grid.cellText(g.model.index(2, 0)), QStringLiteral("1"));

    // Label and picture columns, and columns marked so, open no editor.
    g.grid.setColumnReadOnly(2);
    for (int column : {0, 1, 2}) {
        g.grid.edit(g.model.index(0, column));
        EXPECT_EQ(g.grid.indexWidget(g.model.index(0, column)), nullptr);
        EXPECT_FALSE(g.grid.isPersistentEditorOpen(g.model.index(0, column)));
    }
    g.grid.show();
    // Grabbing the widget renders it, so the painting code runs here with all the settings above;
    // the look of the picture is not compared.
    EXPECT_FALSE(g.grid.grab().isNull());
}

TEST(StyledGrid, AHeaderClickSortsThroughTheHandlerAndMarksTheColumn)
{
    Grid g;
    QList<int> asked;
    // The handler's answer decides whether the column is marked as sorted. Column 1 is asked about
    // but refused, and sortedColumn stays at -1.
    g.grid.setSortHandler([&](int column) {
        asked << column;
        return column == 2; // only the title sorts
    });
    g.grid.show();
    const QHeaderView *header = g.grid.horizontalHeader();
    const auto click = [&](int column) {
        // The click goes to the header's viewport, which is the widget that receives the mouse, 5
        // pixels inside the section to keep off the resize handle at its edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    click(1);
    EXPECT_EQ(g.grid.sortedColumn(), -1);
    click(2);
    EXPECT_EQ(g.grid.sortedColumn(), 2);
    EXPECT_EQ(asked, (QList<int>{1, 2}));
}

TEST(StyledGrid, CopiesSelectedRowsWithTabsAndCrLfAndReportsTheSelectionOnRelease)
{
    Grid g;
    g.grid.setMultiRowSelection(true);
    g.grid.show();
    QSignalSpy released(&g.grid, &StyledGrid::selectionReleased);
    const auto rowPoint = [&](int row) {
        return QPoint(g.grid.columnViewportPosition(2) + 5, g.grid.rowViewportPosition(row) + 5);
    };
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, rowPoint(0));
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    // One signal for each mouse release. The second carries the whole selection, rows 0 and 2, and
    // not just the row that Ctrl added.
    ASSERT_EQ(released.size(), 2);
    EXPECT_EQ(released.last().at(0).value<QList<int>>(), (QList<int>{0, 2}));

    // The hidden key stays out; the picture column copies its value.
    EXPECT_EQ(g.grid.selectionText(), QStringLiteral("1\t1\tKatt\r\n3\t3\tGlass\r\n"));
    // Found by object name, which is the same word as the visible text checked below.
    QAction *copy = g.grid.findChild<QAction *>(QStringLiteral("Kopiera"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), QStringLiteral("Kopiera"));
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), g.grid.selectionText());
}

#pragma once

#include <QTableWidget>

namespace orvia::ui {

class DialogService;

// Clipboard text as rows of cells: a TAB between cells, CR LF, CR or LF after each row, the
// last break optional. Empty when there is nothing to paste.
QList<QStringList> clipboardRows(const QString &text);

// The book windows' string grid: text cells under a header row, row labels on the left, and the
// clipboard as a block of cells (a TAB between cells, a line break after each row). Two modes:
// block marking, where the mouse selects blocks and no editor opens, and cell editing, where the
// current cell takes typing; a double click or Enter in block marking starts editing.
// Coordinates are those of the data cells; the header row and the label column are Qt headers.
class TStringClipGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringClipGrid(DialogService &dialogs, int rows, int columns, QWidget *parent = nullptr);

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString &text);

    // Typing stops at this many characters in the column; 0 for no limit.
    void setColumnMaxLength(int column, int length) { m_maxLengths[column] = length; }
    int columnMaxLength(int column) const { return m_maxLengths.value(column); }

    bool isCellEditing() const { return m_cellEditing; }
    // Off reduces the selection to the current cell and closes an open editor.
    void setCellEditing(bool on);

    // The selected cells: for every row with a selected cell, top to bottom, its selected cells
    // left to right separated by TAB, then CR LF.
    QString selectionText() const;
    void copySelection() const;

    // Pastes text from the current cell: TAB moves right, a line break (CR LF, CR or LF) moves to
    // the first pasted column of the next row, and text after the last break is a cell too.
    // When the block does not fit, asks whether to go on; cells outside the grid are dropped.
    // The pasted block ends up selected. False when nothing was pasted.
    bool pasteText(const QString &text);
    bool pasteClipboard();

    // Empties every selected cell.
    void clearSelectedCells();
    // Rows holding a selected cell, ascending.
    QList<int> selectedRowList() const;

    static QString notEnoughSpaceQuestion();

Q_SIGNALS:
    // The text of a cell changed by typing, keystroke by keystroke.
    void cellTyped(int row, int column);
    // Delete in block marking emptied these rows' selected cells.
    void cellsCleared(const QList<int> &rows);
    void cellEditingChanged(bool on);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void startEditing();

    DialogService &m_dialogs;
    bool m_cellEditing = false;
    QHash<int, int> m_maxLengths;
};

} // namespace orvia::ui

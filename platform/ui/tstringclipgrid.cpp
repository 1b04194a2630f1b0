/*
 * Keeps a table of text cells that can be selected as a block, copied, pasted over, cleared and
 * typed in. Typing, pasting and clearing all go through setCellText, so the cells hold the current
 * text even while an editor is open. Editing starts switched off; Enter or a double click goes
 * through startEditing, which switches it on until setCellEditing(false). Copied text has the form
 * that clipboardRows reads back.
 */
#include "platform/ui/tstringclipgrid.h"

#include "platform/ui/dialogservice.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>

namespace orvia::ui {
namespace {

// Hands every keystroke to the model, so whoever reads the grid sees what is being typed.
class LiveTextDelegate final : public QStyledItemDelegate {
public:
    LiveTextDelegate(TStringClipGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (const int limit = m_grid->columnMaxLength(index.column()); limit > 0)
            editor->setMaxLength(limit);
        // Rows may come or go while the editor is open; a persistent index follows its cell and
        // turns invalid when the cell is gone.
        const QPersistentModelIndex at(index);
        // textEdited comes from typing, not from setText, so setEditorData cannot set it off
        // again. The cell is written before cellTyped is sent, so listeners read the new text.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [this, at](const QString &text) {
            if (!at.isValid())
                return;
            m_grid->setCellText(at.row(), at.column(), text);
            Q_EMIT m_grid->cellTyped(at.row(), at.column());
        });
        Q_UNUSED(option);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The model follows the editor; writing the same text back would move the cursor.
        auto *line = static_cast<QLineEdit *>(editor);
        const QString text = index.data().toString();
        if (line->text() != text)
            line->setText(text);
    }

private:
    TStringClipGrid *m_grid;
};

} // namespace

namespace {

// A cell a screen reader says as "tom" while it holds nothing.
class SpokenCell final : public QTableWidgetItem {
public:
    QVariant data(int role) const override
    {
        // text() asks data() for the display role, which skips this branch, so the call does not
        // recurse. Blanks alone count as nothing.
        if (role == Qt::AccessibleTextRole && text().trimmed().isEmpty())
            return QStringLiteral("tom");
        return QTableWidgetItem::data(role);
    }
};

} // namespace

TStringClipGrid::TStringClipGrid(DialogService &dialogs, int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent), m_dialogs(dialogs)
{
    setItemDelegate(new LiveTextDelegate(this));
    setAlternatingRowColors(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(0xDF, 0xEB, 0xFF));
    p.setColor(QPalette::AlternateBase, QColor(0xF4, 0xF7, 0xFC));
    p.setColor(QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(p);
    // A selection is then one rectangle, which lines and tabs can express when it is copied.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid as it leaves every other control; a cell being typed in still hands
    // Tab on to the next cell.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    // A cell without an item could not say "tom"; setCellText makes one where it is missing.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            setItem(r, c, new SpokenCell);
}

QString TStringClipGrid::cellText(int row, int column) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TStringClipGrid::setCellText(int row, int column, const QString &text)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new SpokenCell;
        setItem(row, column, cell);
    }
    if (cell->text() != text)
        cell->setText(text);
}

void TStringClipGrid::setCellEditing(bool on)
{
    // Closing the editor without a commit loses nothing, since each keystroke has already reached
    // the cell.
    if (!on && state() == QAbstractItemView::EditingState) {
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    if (on)
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A block selection shrinks to the current cell on each call, even when the mode was already
    // the one asked for; the signal below is sent only on a real change.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    if (on != m_cellEditing) {
        m_cellEditing = on;
        Q_EMIT cellEditingChanged(on);
    }
}

QList<int> TStringClipGrid::selectedRowList() const
{
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString TStringClipGrid::selectionText() const
{
    QString text;
    for (int row : selectedRowList()) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            if (selectionModel()->isSelected(model()->index(row, c)))
                cells.append(cellText(row, c));
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

void TStringClipGrid::copySelection() const
{
    QApplication::clipboard()->setText(selectionText());
}

QString TStringClipGrid::notEnoughSpaceQuestion()
{
    return QStringLiteral("Not enough space to paste! Do you want to continue?");
}

QList<QStringList> clipboardRows(const QString &text)
{
    QString normal = text;
    // CR LF goes first: replacing single CRs before it would make two line ends of each and put
    // empty rows between the others. One final line end is then dropped, so "a", tab, "b", CR LF
    // is one row of two cells, not two rows.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n')))
        normal.chop(1);
    QList<QStringList> rows;
    if (normal.isEmpty())
        return rows;
    for (const QString &line : normal.split(QLatin1Char('\n')))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

bool TStringClipGrid::pasteText(const QString &text)
{
    const QList<QStringList> lines = clipboardRows(text);
    if (lines.isEmpty())
        return false;
    qsizetype width = 0;
    for (const QStringList &cells : lines)
        width = std::max(width, cells.size());

    // Without a current cell both numbers are -1, and the paste starts at the top left.
    const int top = std::max(currentRow(), 0);
    const int left = std::max(currentColumn(), 0);
    // In a grid of 3 columns, two cells pasted at column 2 need 2 + 2 = 4, so the question comes.
    // Yes pastes what fits and drops the rest; no leaves the cells as they were.
    if (left + width > columnCount() || top + lines.size() > rowCount()) {
        if (!m_dialogs.askYesNo(notEnoughSpaceQuestion()))
            return false;
    }
    for (qsizetype r = 0; r < lines.size() && top + r < rowCount(); ++r) {
        const QStringList &cells = lines[r];
        // A line shorter than the widest leaves the cells to its right untouched.
        for (qsizetype c = 0; c < cells.size() && left + c < columnCount(); ++c)
            setCellText(int(top + r), int(left + c), cells[c]);
    }
    // The block's last row and column, held inside the grid: 3 lines from row 2 in a grid of 4
    // rows end at min(5, 4) - 1 = 3.
    const int bottom = int(std::min<qsizetype>(top + lines.size(), rowCount())) - 1;
    const int right = int(std::min<qsizetype>(left + width, columnCount())) - 1;
    // NoUpdate moves only the current cell; the next call then selects the pasted block.
    setCurrentCell(top, left, QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        QItemSelection(model()->index(top, left), model()->index(bottom, right)),
        QItemSelectionModel::ClearAndSelect);
    return true;
}

bool TStringClipGrid::pasteClipboard()
{
    return pasteText(QApplication::clipboard()->text());
}

void TStringClipGrid::clearSelectedCells()
{
    for (const QModelIndex &i : selectionModel()->selectedIndexes())
        setCellText(i.row(), i.column(), QString());
}

void TStringClipGrid::startEditing()
{
    setCellEditing(true);
    // With no current cell the mode is on but no editor opens.
    if (currentIndex().isValid())
        edit(currentIndex());
}

void TStringClipGrid::keyPressEvent(QKeyEvent *event)
{
    // While an editor is open, these keys are left to the base class. Otherwise Delete works on
    // the whole selection, and cellsCleared is sent once the cells are empty.
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            startEditing();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            const QList<int> rows = selectedRowList();
            clearSelectedCells();
            Q_EMIT cellsCleared(rows);
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void TStringClipGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_cellEditing) {
        // The base class's press handling makes the cell under the pointer current, and
        // startEditing then opens that one. With editing already on, the DoubleClicked trigger
        // opens the editor instead.
        QTableWidget::mousePressEvent(event);
        startEditing();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

} // namespace orvia::ui

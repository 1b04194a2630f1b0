/*
 * Paints a table model with styling that the view itself holds, keyed by column number, so it
 * stays when another model is set. The delegate and the header ask the grid about every cell and
 * section they draw: cellStyle layers row tint, column style and hook, and cellText chooses
 * between label and model value. Copied text and spoken text go through cellText too, so a change
 * there reaches all three.
 */
#include "platform/ui/styledgrid.h"

#include "platform/dataset/tablemodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <map>

namespace orvia::ui {

namespace {

const QString kCopy = QStringLiteral("Kopiera");

// Draws the sorted column's header bold; the model knows nothing of the sort.
class StyledHeader : public QHeaderView {
public:
    StyledHeader(StyledGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        // A header made by hand is not clickable by default, and without this sectionClicked would
        // never set off a sort.
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // The bold font and the pen must not carry over to the next section, which is drawn with
        // the same painter.
        painter->save();
        if (logicalIndex == m_grid->sortedColumn()) {
            QFont f = painter->font();
            f.setBold(true);
            painter->setFont(f);
        }
        // A section with a colour of its own is painted here in full: background, right and bottom
        // edge, then the text, inset 4 pixels at each side. Nothing else the style would draw,
        // such as a sort arrow, appears on it.
        const QColor colour = m_grid->headerColour(logicalIndex);
        if (!colour.isValid()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
        } else {
            painter->fillRect(rect, colour);
            painter->setPen(palette().color(QPalette::Mid));
            painter->drawLine(rect.topRight(), rect.bottomRight());
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                              model()->headerData(logicalIndex, Qt::Horizontal).toString());
        }
        painter->restore();
    }

private:
    StyledGrid *m_grid;
};

} // namespace

// Stands outside the unnamed namespace because the friend declaration in StyledGrid names this
// class in orvia::ui; the picture and label tables it reads are private.
class StyledGridDelegate : public QStyledItemDelegate {
public:
    explicit StyledGridDelegate(StyledGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // A null editor keeps the view from editing the cell; the model's flags are unchanged, so
        // code can still write to it.
        if (m_grid->isColumnReadOnly(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // Has to come first: it fills the option from the model, and the steps below override
        // parts of that.
        QStyledItemDelegate::initStyleOption(option, index);
        const StyledGrid::CellStyle style = m_grid->cellStyle(index);
        const int column = index.column();
        if (m_grid->m_pictures.contains(column)) {
            const QList<QIcon> &pictures = m_grid->m_pictures[column];
            bool ok = false;
            const int n = index.data().toInt(&ok);
            option->text.clear();
            option->features &= ~QStyleOptionViewItem::HasDisplay;
            // With two pictures, 0 and 1 pick one; 2, -1 or a text that is no number leave the
            // cell blank, since its own text was removed above.
            if (ok && n >= 0 && n < pictures.size()) {
                // The same picture when selected: the style would otherwise dim it.
                const QSize size = m_grid->m_pictureSizes.value(column, QSize(20, 20));
                const QPixmap pixmap = pictures[n].pixmap(size);
                option->icon = QIcon(pixmap);
                option->icon.addPixmap(pixmap, QIcon::Selected);
                option->features |= QStyleOptionViewItem::HasDecoration;
                option->decorationSize = size;
                option->decorationAlignment = Qt::AlignCenter;
                option->decorationPosition = QStyleOptionViewItem::Top;
                option->displayAlignment = Qt::AlignCenter;
            }
        } else if (m_grid->m_labels.contains(column)) {
            option->text = m_grid->cellText(index);
            // The model may have no text for this column; the base class then leaves the flag off
            // and the label would not be drawn.
            option->features |= QStyleOptionViewItem::HasDisplay;
        }
        if (style.background.isValid())
            option->backgroundBrush = style.background;
        // Only the Text role is changed, so a selected cell keeps the palette's HighlightedText
        // whatever the style says.
        if (style.text.isValid())
            option->palette.setColor(QPalette::Text, style.text);
        option->font.setBold(style.bold);
        option->font.setItalic(style.italic);
        option->displayAlignment = style.alignment;
        option->state &= ~QStyle::State_HasFocus;
    }

private:
    StyledGrid *m_grid;
};

StyledGrid::StyledGrid(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new StyledGridDelegate(this));
    setHorizontalHeader(new StyledHeader(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab goes on to the next control, as everywhere else; the arrows move between cells.
    setTabKeyNavigation(false);
    QPalette p = palette();
    p.setColor(QPalette::Highlight, QColor(0xC0, 0xC0, 0xC0)); // silver
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(p);
    setRowTints(Qt::white, QColor(0xF4, 0xF7, 0xFC));
    // Connected after setHorizontalHeader, since the header that call replaced is gone together
    // with its connections.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            &StyledGrid::sortByColumnHeader);

    auto *copy = new QAction(kCopy, this);
    copy->setObjectName(QStringLiteral("Kopiera"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the grid itself has the focus, so an open cell editor keeps
    // its own copying and two grids in a window do not compete.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &StyledGrid::copySelection);
    addAction(copy);
}

void StyledGrid::setHeaderColour(int column, const QColor &colour)
{
    // With the entry removed, headerColour returns an invalid colour, which paintSection takes as
    // the style's own look.
    if (colour.isValid())
        m_headerColours.insert(column, colour);
    else
        m_headerColours.remove(column);
    horizontalHeader()->viewport()->update();
}

void StyledGrid::setRowTints(const QColor &odd, const QColor &even, int minimumRows)
{
    m_oddTint = odd;
    m_evenTint = even;
    m_tintMinimumRows = minimumRows;
    viewport()->update();
}

QColor StyledGrid::rowTint(int row) const
{
    // An invalid tint tells the delegate to leave the background alone. With a minimum of 5, a
    // list of 4 rows stays plain and one of 5 is tinted.
    if (!model() || model()->rowCount() < m_tintMinimumRows)
        return {};
    return row % 2 == 0 ? m_oddTint : m_evenTint; // row 0 is the first, an odd line
}

void StyledGrid::setLabelColumn(int column, LabelFunction label)
{
    m_labels.insert(column, std::move(label));
    // The text does not come from the model, so there is nothing to edit. A later
    // setColumnReadOnly(column, false) would lift this.
    m_readOnly.insert(column);
    viewport()->update();
}

void StyledGrid::setPictureColumn(int column, QList<QIcon> pictures, QSize size, QStringList names)
{
    m_pictureNames.insert(column, std::move(names));
    m_pictures.insert(column, std::move(pictures));
    m_pictureSizes.insert(column, size);
    m_readOnly.insert(column);
    viewport()->update();
}

QList<QIcon> StyledGrid::yesNoPictures()
{
    // Built on the first call, because a pixmap needs the application object to exist, and shared
    // after that. The order matters: index 0 is the red cross, 1 the green tick.
    static const QList<QIcon> pictures = [] {
        QList<QIcon> list;
        for (bool yes : {false, true}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(yes ? QColor(0x1e, 0x8c, 0x3c) : QColor(0xc8, 0x28, 0x28), 2.5,
                          Qt::SolidLine, Qt::RoundCap));
            if (yes) {
                p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
                p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
            } else {
                p.drawLine(QPointF(4, 4), QPointF(12, 12));
                p.drawLine(QPointF(12, 4), QPointF(4, 12));
            }
            p.end();
            list.append(QIcon(pixmap));
        }
        return list;
    }();
    return pictures;
}

void StyledGrid::setColumnReadOnly(int column, bool readOnly)
{
    if (readOnly)
        m_readOnly.insert(column);
    else
        m_readOnly.remove(column);
}

bool StyledGrid::isColumnReadOnly(int column) const
{
    return m_readOnly.contains(column);
}

void StyledGrid::setColumnStyle(int column, bool bold, Qt::Alignment alignment)
{
    m_columnStyles.insert(column, {bold, alignment});
    viewport()->update();
}

void StyledGrid::setStyleHook(StyleHook hook)
{
    m_styleHook = std::move(hook);
    viewport()->update();
}

StyledGrid::CellStyle StyledGrid::cellStyle(const QModelIndex &index) const
{
    // Each step may overwrite the one before, so the hook sees tint and column style filled in and
    // has the last word. It runs for each cell painted, so a slow hook slows scrolling.
    CellStyle style;
    style.background = rowTint(index.row());
    if (const auto it = m_columnStyles.find(index.column()); it != m_columnStyles.end()) {
        style.bold = it->first;
        style.alignment = it->second;
    }
    if (m_styleHook)
        m_styleHook(index, style);
    return style;
}

QString StyledGrid::cellText(const QModelIndex &index) const
{
    // An entry may hold an empty function, which must not be called; row 0 then reads "1".
    if (const auto it = m_labels.find(index.column()); it != m_labels.end())
        return *it ? (*it)(index.row()) : QString::number(index.row() + 1);
    return index.data(Qt::DisplayRole).toString();
}

QString StyledGrid::spokenText(const QModelIndex &index) const
{
    QString text;
    // With two names, value 1 speaks the second. A value outside the list, or one that is no
    // number, gives an empty text and ends as "tom" below.
    if (const auto it = m_pictureNames.find(index.column()); it != m_pictureNames.end()) {
        bool isNumber = false;
        const int value = index.data(Qt::DisplayRole).toInt(&isNumber);
        text = isNumber ? it->value(value) : QString();
    } else {
        text = cellText(index);
    }
    return text.trimmed().isEmpty() ? QStringLiteral("tom") : text;
}

void StyledGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (auto *rows = qobject_cast<dataset::DatasetTableModel *>(model)) {
        // The model is handed this function and may outlive the grid, hence the QPointer and the
        // check on each call. A role other than AccessibleTextRole is answered with the cell's
        // meaning, or an empty variant where the style gives none.
        rows->setAccessibleText(
            [grid = QPointer<StyledGrid>(this)](const QModelIndex &index, int role) -> QVariant {
                if (!grid)
                    return {};
                if (role == Qt::AccessibleTextRole)
                    return grid->spokenText(index);
                const QString meaning = grid->cellStyle(index).meaning;
                return meaning.isEmpty() ? QVariant() : QVariant(meaning);
            });
    }
}

void StyledGrid::setSortHandler(SortHandler handler)
{
    m_sortHandler = std::move(handler);
}

void StyledGrid::sortByColumnHeader(int column)
{
    // The header is marked only after the handler returns true, so a refused sort leaves the old
    // mark in place.
    if (!m_sortHandler || !m_sortHandler(column))
        return;
    markSortedColumn(column);
}

void StyledGrid::markSortedColumn(int column)
{
    m_sortedColumn = column;
    horizontalHeader()->viewport()->update();
}

void StyledGrid::setMultiRowSelection(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

QList<int> StyledGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // The list holds one index per selected cell, in no set order, so a row of five columns turns
    // up five times; hence the check here and the sort below.
    for (const QModelIndex &i : selectionModel()->selectedIndexes()) {
        if (!rows.contains(i.row()))
            rows.append(i.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString StyledGrid::selectionText() const
{
    if (!selectionModel())
        return {};
    // The nested maps put rows and columns in ascending order however the selection was made.
    // Columns go by their number in the model, not by where a header has been dragged.
    std::map<int, std::map<int, QString>> cells;
    for (const QModelIndex &i : selectionModel()->selectedIndexes()) {
        if (!isColumnHidden(i.column()))
            cells[i.row()][i.column()] = cellText(i);
    }
    QString text;
    for (const auto &[row, columns] : cells) {
        QStringList line;
        for (const auto &[column, value] : columns)
            line.append(value);
        text += line.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

void StyledGrid::copySelection() const
{
    QApplication::clipboard()->setText(selectionText());
}

void StyledGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class settles the selection first, so the signal carries the final rows. It is sent
    // even when the release changed nothing.
    QTableView::mouseReleaseEvent(event);
    Q_EMIT selectionReleased(selectedRowNumbers());
}

void StyledGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter on the numeric keypad carries KeypadModifier, so the test below masks that out; with
    // Shift, Ctrl or Alt held the key goes to the base class.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enterAction && state() != EditingState && currentIndex().isValid() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        m_enterAction();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StyledGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // Lists every action added to the grid, so a caller extends the menu with addAction.
    QMenu menu(this);
    menu.addActions(actions());
    menu.exec(event->globalPos());
}

} // namespace orvia::ui

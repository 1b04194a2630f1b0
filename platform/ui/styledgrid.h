#pragma once

#include <QColor>
#include <QIcon>
#include <QTableView>

#include <functional>

namespace orvia::ui {

// The program's data grid over any table model: rows in two alternating tints, the selection
// silver, per-cell text colour and style, picture columns, label columns filled by code,
// read-only and hidden columns, sorting by a click on a header (that header turns bold),
// multi-row selection with a signal when the mouse is released, and "Kopiera" in the context
// menu. Everything it adds is painted; the model stays untouched.
class StyledGrid : public QTableView {
    Q_OBJECT
public:
    // The tints the program's lists share: every other row pale, and light blue between.
    static inline const QColor kPaleRow{0xF4, 0xF7, 0xFC};
    static inline const QColor kBlueRow{0xDF, 0xEB, 0xFF};

    // How a cell is drawn; the style hook may change any of it.
    struct CellStyle {
        QColor text;       // invalid: the palette's text colour
        QColor background; // invalid: the row tint
        bool bold = false;
        bool italic = false;
        Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignLeft;
        // What the colour or style says, for those who cannot see it ("felstavat", "under 70 %
        // rätt"): a screen reader adds it to the cell's text.
        QString meaning;
    };
    using StyleHook = std::function<void(const QModelIndex &index, CellStyle &style)>;
    using LabelFunction = std::function<QString(int row)>;
    using SortHandler = std::function<bool(int column)>;

    explicit StyledGrid(QWidget *parent = nullptr);

    // Tints of the 1st, 3rd, ... and of the 2nd, 4th, ... row; with fewer than `minimumRows`
    // rows the grid draws them plain.
    void setRowTints(const QColor &odd, const QColor &even, int minimumRows = 0);
    QColor rowTint(int row) const;

    // The column's text comes from `label(row)`; without a function it is the row number 1..n.
    void setLabelColumn(int column, LabelFunction label = {});
    // The cell shows pictures[value] for its integer value; other values show nothing. A screen
    // reader says names[value] for the picture.
    void setPictureColumn(int column, QList<QIcon> pictures, QSize size = QSize(20, 20),
                          QStringList names = {});
    // The no and yes pictures, for a picture column over a true/false or 0/1 field.
    static QList<QIcon> yesNoPictures();
    void setColumnReadOnly(int column, bool readOnly = true);
    bool isColumnReadOnly(int column) const;
    // Bold and alignment of a whole column, before the style hook runs.
    void setColumnStyle(int column, bool bold, Qt::Alignment alignment);
    void setStyleHook(StyleHook hook);
    // The style a cell is drawn with.
    CellStyle cellStyle(const QModelIndex &index) const;
    // Text a cell shows (the label of a label column, the value otherwise).
    QString cellText(const QModelIndex &index) const;
    // What a screen reader says of a cell: its text, the name of its picture, or "tom".
    QString spokenText(const QModelIndex &index) const;

    // A dataset model's cells are read to screen readers as they are drawn here.
    void setModel(QAbstractItemModel *model) override;

    // A header drawn on a colour of its own (invalid: the style's again).
    void setHeaderColour(int column, const QColor &colour);
    QColor headerColour(int column) const { return m_headerColours.value(column); }

    // A click on a header asks the handler to sort by that column; when it says it did, that
    // header is drawn bold until another one is.
    void setSortHandler(SortHandler handler);
    int sortedColumn() const { return m_sortedColumn; }
    void sortByColumnHeader(int column);
    // Marks the column the list is sorted by (its header bold; -1 for none) without sorting.
    void markSortedColumn(int column);

    // Several whole rows at once (ctrl and shift); selectionReleased follows each mouse release.
    void setMultiRowSelection(bool on);
    QList<int> selectedRowNumbers() const; // 0-based, ascending

    // Enter or Return on a row (while no cell is being edited) runs the action instead of going
    // on to the window's default button.
    void setEnterAction(std::function<void()> action) { m_enterAction = std::move(action); }

    // The selected cells as text: a tab between cells, CR LF after every row.
    QString selectionText() const;
    void copySelection() const;

Q_SIGNALS:
    void selectionReleased(const QList<int> &rows);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class StyledGridDelegate;
    QColor m_oddTint;
    QColor m_evenTint;
    int m_tintMinimumRows = 0;
    QHash<int, LabelFunction> m_labels;
    QHash<int, QList<QIcon>> m_pictures;
    QHash<int, QSize> m_pictureSizes;
    QHash<int, QStringList> m_pictureNames;
    QSet<int> m_readOnly;
    QHash<int, QPair<bool, Qt::Alignment>> m_columnStyles;
    QHash<int, QColor> m_headerColours;
    StyleHook m_styleHook;
    SortHandler m_sortHandler;
    std::function<void()> m_enterAction;
    int m_sortedColumn = -1;
};

} // namespace orvia::ui

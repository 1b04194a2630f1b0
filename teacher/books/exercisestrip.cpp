/*
 * Shows a book's exercises as one scrolling row of equally wide cells, over a list model that
 * builds each label from its row number on request. setExerciseCount changes the model at its end
 * and, through fitLabels, the cell size that both size hints are computed from. Clicks and
 * setCurrentExercise meet in currentChanged, which passes the new row on counted from 0, while
 * labels count from 1.
 */
#include "teacher/books/exercisestrip.h"

#include "teacher/books/booktexts.h"

#include <QAbstractListModel>
#include <QScrollBar>

namespace orvia::books {

class ExerciseStrip::Labels : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return m_count; }
    void setCount(int count)
    {
        // Rows come and go at the end, so lower rows keep their indexes: going from 3 to 5 inserts
        // rows 3 and 4. If the current row is among those removed, the view moves to a remaining
        // one during beginRemoveRows, so currentExerciseChanged can fire while count() still gives
        // the old number.
        if (count > m_count) {
            beginInsertRows({}, m_count, count - 1);
            m_count = count;
            endInsertRows();
        } else if (count < m_count) {
            beginRemoveRows({}, count, m_count - 1);
            m_count = count;
            endRemoveRows();
        }
    }
    static QString label(int index)
    {
        return texts::exerciseTab + QLatin1Char(' ') + QString::number(index + 1);
    }

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : m_count;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_count)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return label(index.row());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

private:
    int m_count = 0;
};

ExerciseStrip::ExerciseStrip(QWidget *parent) : QListView(parent), m_labels(new Labels(this))
{
    setModel(m_labels);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Övningar"));
    fitLabels();
}

int ExerciseStrip::exerciseCount() const
{
    return m_labels->count();
}

void ExerciseStrip::setExerciseCount(int count)
{
    // Cells are refitted when the longest number gains or loses a digit, as from 9 to 10 but not
    // from 10 to 99. A count of 0 is measured as 1.
    const bool digitsChanged = QString::number(std::max(count, 1)).size() !=
                               QString::number(std::max(m_labels->count(), 1)).size();
    m_labels->setCount(std::max(count, 0));
    if (digitsChanged)
        fitLabels();
}

QString ExerciseStrip::label(int index) const
{
    return index >= 0 && index < exerciseCount() ? Labels::label(index) : QString();
}

int ExerciseStrip::currentExercise() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ExerciseStrip::setCurrentExercise(int index)
{
    if (index < 0 || index >= exerciseCount())
        return;
    const QModelIndex i = m_labels->index(index);
    setCurrentIndex(i);
    scrollTo(i);
}

void ExerciseStrip::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // An invalid previous index has row -1, so the first choice is announced even when it is row
    // 0. Losing the current index emits nothing.
    if (current.isValid() && current.row() != previous.row())
        Q_EMIT currentExerciseChanged(current.row());
}

void ExerciseStrip::fitLabels()
{
    // As wide as the longest label of the count, with a tab's margins.
    const int digits = int(QString::number(std::max(exerciseCount(), 1)).size());
    // Eights stand in for the digits: 120 exercises are measured with 888.
    const QString widest =
        texts::exerciseTab + QLatin1Char(' ') + QString(digits, QLatin1Char('8'));
    const QFontMetrics metrics(font());
    setGridSize(QSize(metrics.horizontalAdvance(widest) + 3 * metrics.averageCharWidth(),
                      metrics.height() + metrics.height() / 2));
    updateGeometry();
}

QSize ExerciseStrip::sizeHint() const
{
    // Room for the scroll bar is reserved even while it is hidden, so the strip keeps its height
    // when the bar appears.
    const int scrollBar = horizontalScrollBar()->sizeHint().height();
    return {gridSize().width() * 8, gridSize().height() + scrollBar + 2 * frameWidth()};
}

QSize ExerciseStrip::minimumSizeHint() const
{
    return {gridSize().width() * 2, sizeHint().height()};
}

} // namespace orvia::books

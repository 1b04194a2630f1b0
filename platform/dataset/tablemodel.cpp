/*
 * Adapts a dataset's rows to Qt's item views. Dataset signals are translated into the model's
 * reset, insert, remove and data-changed notifications, while cell values are read from the
 * dataset on request through a column-to-field table. The row count is a separate copy that moves
 * only between the begin and end calls. Once a selection model is attached, its current row and
 * the dataset's follow each other, with one shared flag stopping either side from answering its
 * own change.
 */
#include "platform/dataset/tablemodel.h"

#include "common/error.h"

#include <QItemSelectionModel>

namespace orvia::dataset {

DatasetTableModel::DatasetTableModel(Dataset *dataset, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns))
{
    resolveColumns();
    m_rows = dataset->recordCount();
    // A reset looks the fields up again as well as recounting, because positions found under the
    // earlier layout may no longer match.
    connect(dataset, &Dataset::viewReset, this, [this] {
        beginResetModel();
        resolveColumns();
        m_rows = m_dataset->recordCount();
        endResetModel();
    });
    connect(dataset, &Dataset::viewRowInserting, this,
            [this](int row) { beginInsertRows({}, row, row); });
    // The count rises only here, so during beginInsertRows views still see the old total: with 3
    // rows and an insert at 3, rowCount() is 3 until this step makes it 4.
    connect(dataset, &Dataset::viewRowInserted, this, [this] {
        ++m_rows;
        endInsertRows();
    });
    connect(dataset, &Dataset::viewRowRemoving, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataset, &Dataset::viewRowRemoved, this, [this] {
        --m_rows;
        endRemoveRows();
    });
    // Without columns the last index would be column -1, so nothing is announced.
    connect(dataset, &Dataset::viewRowChanged, this, [this](int row) {
        if (row >= 0 && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataset, &Dataset::currentChanged, this, &DatasetTableModel::selectCurrent);
}

void DatasetTableModel::resolveColumns()
{
    m_fieldOf.clear();
    for (const Column &c : m_columns)
        m_fieldOf.append(fieldIndex(m_dataset->fields(), c.field));
}

void DatasetTableModel::followSelection(QItemSelectionModel *selection)
{
    m_selection = selection;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // An invalid index comes when the selection is cleared; it must not move the
                // dataset. An equal row needs no move either.
                if (m_syncing || !current.isValid() || current.row() == m_dataset->currentRow())
                    return;
                m_syncing = true;
                bool moved = true;
                try {
                    // Model rows start at 0 and record numbers at 1, so clicking row 4 asks for
                    // record 5.
                    m_dataset->moveTo(current.row() + 1);
                } catch (const Error &) {
                    moved = false; // a pending post failed: the dataset stays where it is
                }
                m_syncing = false;
                // The view has already moved its highlight, so it is put back on the dataset's
                // row. This must follow the release of m_syncing, or selectCurrent would return at
                // once.
                if (!moved)
                    selectCurrent();
            });
    selectCurrent();
}

void DatasetTableModel::selectCurrent()
{
    if (!m_selection || m_syncing || m_columns.isEmpty())
        return;
    m_syncing = true;
    const int row = m_dataset->currentRow();
    // currentRow() is -1 without a current row, which clears the selection.
    if (row >= 0 && row < rowCount())
        m_selection->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    else
        m_selection->clear();
    m_syncing = false;
}

int DatasetTableModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rows;
}

int DatasetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetTableModel::data(const QModelIndex &index, int role) const
{
    if (m_accessibleText && index.isValid() &&
        (role == Qt::AccessibleTextRole || role == Qt::AccessibleDescriptionRole))
        return m_accessibleText(index, role);
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The default of -1 covers a column outside the table as well as an unresolved field.
    const int field = m_fieldOf.value(index.column(), -1);
    if (field < 0)
        return {};
    const QVariant v = m_dataset->valueAt(index.row(), field);
    // Only the displayed text is formatted; the edit role gets the raw value, so editors receive a
    // real date and time.
    if (role == Qt::DisplayRole && m_dataset->fields()[field].type == FieldType::DateTime &&
        v.isValid())
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return v;
}

void DatasetTableModel::setHeader(int column, const QString &text)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].header == text)
        return;
    m_columns[column].header = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int field = m_fieldOf.value(index.column(), -1);
    if (field >= 0 && !m_dataset->fields()[field].readOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = m_fieldOf.value(index.column(), -1);
    if (role != Qt::EditRole || field < 0)
        return false;
    try {
        // Writes reach only the current row, so the dataset has to move before it enters edit.
        // Nothing is posted here: the value stays in the edit buffer.
        if (index.row() != m_dataset->currentRow())
            m_dataset->moveTo(index.row() + 1);
        m_dataset->edit();
        m_dataset->setValue(m_dataset->fields()[field].name, value);
    } catch (const Error &) {
        return false;
    }
    return true;
}

} // namespace orvia::dataset

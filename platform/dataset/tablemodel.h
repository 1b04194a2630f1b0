#pragma once

#include "platform/dataset/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

class QItemSelectionModel;

namespace orvia::dataset {

// A table model over chosen fields of a dataset, in the dataset's view order (index and filter),
// kept in step with its rows. Edits through the model go to the dataset's current row.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString header;
    };

    DatasetTableModel(Dataset *dataset, QList<Column> columns, QObject *parent = nullptr);

    // Keeps the view's current row and the dataset's current row the same, both ways.
    void followSelection(QItemSelectionModel *selection);

    // A column's header text, for grids whose headings follow the data.
    void setHeader(int column, const QString &text);

    // What a screen reader says of a cell (Qt::AccessibleTextRole) and adds to it
    // (Qt::AccessibleDescriptionRole); the view that draws the cells knows (row numbers,
    // pictures, colours). Without one the reader says the cell's text.
    using AccessibleText = std::function<QVariant(const QModelIndex &index, int role)>;
    void setAccessibleText(AccessibleText text) { m_accessibleText = std::move(text); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void resolveColumns();
    void selectCurrent();

    Dataset *m_dataset;
    QList<Column> m_columns;
    QList<int> m_fieldOf; // dataset column per model column, -1 while unknown
    QPointer<QItemSelectionModel> m_selection;
    bool m_syncing = false;
    AccessibleText m_accessibleText;
    int m_rows = 0; // as last announced, so views hear of every change before it counts
};

} // namespace orvia::dataset

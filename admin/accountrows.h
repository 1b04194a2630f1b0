#pragma once

#include "platform/dataset/tablemodel.h"

#include <QString>

#include <optional>

namespace orvia {
namespace ui {
class StyledGrid;
}

namespace admin {

// A read-only grid of whole rows over chosen fields of a dataset, following its current row.
void showRowsIn(ui::StyledGrid *grid, dataset::Dataset *rows,
                QList<dataset::DatasetTableModel::Column> columns);

// Empties the secret of the current login account, so the server sets a new one, and reads the
// account back. The new secret, or nothing when the server refused or gave none; a refused
// change is not left waiting to be sent again.
std::optional<QString> renewSecret(dataset::Dataset *accounts);

} // namespace admin
} // namespace orvia

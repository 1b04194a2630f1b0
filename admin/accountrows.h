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
// account back. A refused change is not left waiting to be sent again.
struct Renewal {
    bool applied = false;          // the server took the change: the old secret is gone
    std::optional<QString> secret; // the new one, when it could be read back
    // The teacher's message when there is no new secret to hand out.
    QString failure() const;
};
Renewal renewSecret(dataset::Dataset *accounts);

} // namespace admin
} // namespace orvia

#pragma once

#include "common/dataset/field.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace orvia::dataset {

// A row's place in the change log.
enum class RowState : std::uint8_t { Unchanged, Inserted, Modified, Deleted };

// One row with its change-log state. Modified rows keep the values they had before the first
// change in `original`; deleted rows carry their last values in `values`.
struct Record {
    RowState state = RowState::Unchanged;
    RowValues values;
    RowValues original;

    friend bool operator==(const Record &, const Record &) = default;
};

// A whole table: what a provider answers on open and what a data packet holds.
struct Table {
    FieldDefs fields;
    QList<Record> records;

    friend bool operator==(const Table &, const Table &) = default;
};

// A dataset parameter; a parameter the client leaves unset travels as null.
struct Param {
    QString name;
    QVariant value;

    friend bool operator==(const Param &, const Param &) = default;
};
using Params = QList<Param>;

// What apply sends: the pending changes in the order they were made (states Inserted, Modified,
// Deleted; modified and deleted changes carry the original values that locate the row).
struct Delta {
    FieldDefs fields;
    QList<Record> changes;
};

// A provider's answer to a delta. Either every change was saved (`saved` holds, per change, the
// row as written, with real keys in place of temporary ones; empty for deletions), or the batch
// was refused at `refusedIndex` with `message` and nothing of it was kept.
struct ApplyResult {
    QList<RowValues> saved;
    int refusedIndex = -1;
    QString message;

    bool refused() const { return refusedIndex >= 0; }
    static ApplyResult refuse(int index, const QString &message)
    {
        ApplyResult r;
        r.refusedIndex = index;
        r.message = message;
        return r;
    }
};

} // namespace orvia::dataset

#pragma once

#include "common/dataset/table.h"

#include <QMetaType>

namespace orvia::dataset {

// What to do with a change the server refused.
enum class ReconcileAction {
    Skip,    // keep the change pending, go on with the others
    Abort,   // stop the apply; everything unsent stays pending
    Merge,   // keep the client's values as they are and drop the change from the log
    Correct, // keep the change pending with the values the handler put into `values`
    Cancel,  // undo the change of this row
    Refresh, // undo the change and fetch the row again from the provider
};

// Handed to the dataset's reconcileError signal; the slot sets `action` (and may correct
// `values`). A dataset with no slot connected stops the apply and throws the server's message.
struct ReconcileError {
    QString message;
    RowState kind = RowState::Modified;
    FieldDefs fields;
    RowValues values;
    RowValues original;
    ReconcileAction action = ReconcileAction::Abort;
};

} // namespace orvia::dataset

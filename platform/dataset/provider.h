#pragma once

#include "common/dataset/table.h"

#include <optional>

namespace orvia::dataset {

// Where a remote dataset's rows come from and its changes go. Failures (server unreachable, the
// server's own error) are thrown as orvia::Error with the server's message.
class DatasetProvider {
public:
    virtual ~DatasetProvider() = default;

    // Every row matching the parameters, as plain rows, with the provider's field layout.
    virtual Table open(const Params &params) = 0;

    // All or nothing: either every change is saved, or the first refused one is reported and
    // nothing of the batch is kept.
    virtual ApplyResult apply(const Delta &delta) = 0;

    // One row fetched again by the key values in keyRow (fields laid out as `fields`); no value
    // when the row no longer exists. The default reopens and searches.
    virtual std::optional<RowValues> fetchRow(const Params &params, const FieldDefs &fields,
                                              const RowValues &keyRow);
};

} // namespace orvia::dataset

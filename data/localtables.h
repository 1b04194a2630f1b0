#pragma once

#include "common/dataset/field.h"

namespace orvia {

// The training table: one row per word of the exercise being trained.
const dataset::FieldDefs &trainingTableFields();

} // namespace orvia

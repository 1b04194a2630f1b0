#pragma once

#include <QColor>
#include <QFont>
#include <QVariant>

namespace orvia {
namespace dataset {
class Dataset;
}

// A stored colour (red in the low byte); the fallback for null.
QColor colorOf(const QVariant &value, const QColor &fallback);
// A stored font of the current row of a display settings dataset (name, points, style bits:
// bold 1, italic 2, underline 4, strike-out 8); what is null or missing keeps the fallback's.
QFont fontOf(const dataset::Dataset *ds, const char16_t *name, const char16_t *size,
             const char16_t *style, const QFont &fallback);

// After a change of the press bounds (mintid, maxtid) on the display settings row being edited,
// pulls its display time (vistid) inside them; a row not in editing is left alone (the change was
// not a person's).
void pullDisplayTimeInside(dataset::Dataset *settings, bool minimumChanged);

} // namespace orvia

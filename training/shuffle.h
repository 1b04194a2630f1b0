#pragma once

#include <QList>

class QRandomGenerator;

namespace orvia {

// New display orders for rows given in ascending word id: numbers 1 and 2 (the test words) stay,
// the rows numbered 3..n draw the numbers 3..n from a pool, each with equal probability.
// Two rows or fewer are never shuffled.
QList<int> shuffledDisplayOrder(const QList<int> &displayOrders, QRandomGenerator &random);

} // namespace orvia

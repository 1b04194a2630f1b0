/*
 * Deals new display orders by drawing without replacement, so no number above 2 is given out
 * twice.
 */
#include "training/shuffle.h"

#include <QRandomGenerator>

namespace orvia {

QList<int> shuffledDisplayOrder(const QList<int> &displayOrders, QRandomGenerator &random)
{
    if (displayOrders.size() <= 2)
        return displayOrders;
    // Five rows give the pool 3, 4, 5. Numbers 1 and 2 must each occur once in the input, or the
    // pool and the rows drawing from it do not match.
    QList<int> pool;
    for (int n = 3; n <= displayOrders.size(); ++n)
        pool.append(n);
    QList<int> result = displayOrders;
    for (int &order : result) {
        if (order <= 2)
            continue;
        order = pool.takeAt(random.bounded(int(pool.size())));
    }
    return result;
}

} // namespace orvia

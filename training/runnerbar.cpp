/*
 * Stacks two empty rows in the bar for the caller to fill; the leading stretch pushes buttons
 * added later to the right edge.
 */
#include "training/runnerbar.h"

#include <QBoxLayout>
#include <QWidget>

namespace orvia {

RunnerBarRows layOutRunnerBar(QWidget *bar)
{
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    RunnerBarRows out{new QHBoxLayout, new QHBoxLayout};
    out.buttons->addStretch();
    rows->addLayout(out.info);
    rows->addLayout(out.buttons);
    return out;
}

} // namespace orvia

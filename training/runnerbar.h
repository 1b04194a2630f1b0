#pragma once

class QHBoxLayout;
class QWidget;

namespace orvia {

// The runners' bottom bar in two rows: the labels and the speech controls in one, the buttons
// right-aligned in the other. In one row they hold a runner wider than a 1024-pixel screen, with
// "Nästa" out of reach.
struct RunnerBarRows {
    QHBoxLayout *info = nullptr;
    QHBoxLayout *buttons = nullptr;
};
RunnerBarRows layOutRunnerBar(QWidget *bar);

} // namespace orvia

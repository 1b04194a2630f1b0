#pragma once

class QHBoxLayout;
class QSlider;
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

// "Talsyntes  Hastighet - [slider] +  Volym [slider]" for the moment's speech, the sliders named
// for screen readers as the labels beside them read.
struct SpeechControls {
    QWidget *box = nullptr;
    QSlider *rate = nullptr;   // "RateBar", -10..10
    QSlider *volume = nullptr; // "VolymBar", 0..100
};
SpeechControls buildSpeechControls(QWidget *parent);

} // namespace orvia

#pragma once

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QString;
class QSlider;
class QWidget;

namespace orvia {

class SpeechOutput;
class TClientModule1;
struct RunnerSettings;

// "Talsyntes  Hastighet - [slider] +  Volym [slider]" for the moment's speech, the sliders named
// for screen readers as the labels beside them read.
struct SpeechControls {
    QWidget *box = nullptr;
    QSlider *rate = nullptr;   // "RateBar", -10..10
    QSlider *volume = nullptr; // "VolymBar", 0..100
};

// The bar's first row: "Label1" (test word or word number) and "Label5" (its count),
// "LTidsval" (the display time), "LTidstyr" (time pressure), "LBokOvn" (the exercise), then the
// speech controls, which set the moment's speech while `speechOn` says so.
struct RunnerInfo {
    QLabel *heading = nullptr;
    QLabel *count = nullptr;
    QLabel *displayTime = nullptr;
    QLabel *pressure = nullptr;
    QLabel *exercise = nullptr;
    SpeechControls speech;
};
// At a training's start: the exercise's heading (the window's title too), time pressure and the
// display time (not for words only heard), the speech controls as the settings say.
void fillRunnerInfo(const RunnerInfo &info, QWidget *window, TClientModule1 &module,
                    const RunnerSettings &settings, bool auditoryOnly);

// The runner's bottom bar in two rows: the info row, and the buttons right-aligned in the order
// added. In one row they hold a runner wider than a 1024-pixel screen, with "Nästa" out of
// reach.
struct RunnerBottomBar {
    QWidget *widget = nullptr;
    RunnerInfo info;
    QHBoxLayout *buttons = nullptr;
    QPushButton *addButton(const QString &text, const char *name, std::function<void()> clicked);
};
RunnerBottomBar buildRunnerBar(QWidget *window, bool exerciseFirst, SpeechOutput *speech,
                               std::function<bool()> speechOn);

// A runner takes the whole screen, also where no window manager maximises for it.
void showOnWholeScreen(QWidget *window);

} // namespace orvia

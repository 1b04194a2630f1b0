/*
 * Builds the bottom bar of a runner window and fills its info row. buildRunnerBar stacks two rows
 * in one widget, puts the labels and speech sliders in the first and hands back plain pointers,
 * through which addButton appends to the second. fillRunnerInfo writes one training's values into
 * those same labels and sliders, so the bar has to be built first. The widgets belong to their Qt
 * parents, so the pointers dangle once the bar is destroyed.
 */
#include "training/runnerbar.h"

#include "data/tclientmodule1.h"
#include "training/runnerdata.h"
#include "training/runnertexts.h"
#include "training/wordvoice.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QWidget>

namespace orvia {
namespace {

struct RunnerBarRows {
    QHBoxLayout *info = nullptr;
    QHBoxLayout *buttons = nullptr;
};

RunnerBarRows layOutRunnerBar(QWidget *bar)
{
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    RunnerBarRows out{new QHBoxLayout, new QHBoxLayout};
    // The stretch goes in ahead of the buttons, so it takes the spare width on the left and those
    // added later stay against the right edge.
    out.buttons->addStretch();
    rows->addLayout(out.info);
    rows->addLayout(out.buttons);
    return out;
}

SpeechControls buildSpeechControls(QWidget *parent)
{
    namespace rt = texts::runner;
    SpeechControls c;
    c.box = new QWidget(parent);
    c.box->setObjectName(QStringLiteral("SpeechControls"));
    auto *row = new QHBoxLayout(c.box);
    row->setContentsMargins(0, 0, 0, 0);
    c.rate = new QSlider(Qt::Horizontal, c.box);
    c.rate->setObjectName(QStringLiteral("RateBar"));
    c.rate->setRange(-10, 10);
    c.rate->setMinimumWidth(100);
    c.rate->setAccessibleName(rt::synthesis + QLatin1Char(' ') + rt::rate.toLower());
    c.volume = new QSlider(Qt::Horizontal, c.box);
    c.volume->setObjectName(QStringLiteral("VolymBar"));
    c.volume->setRange(0, 100);
    c.volume->setMinimumWidth(100);
    c.volume->setAccessibleName(rt::synthesis + QLatin1Char(' ') + rt::volume.toLower());
    row->addWidget(new QLabel(rt::synthesis, c.box));
    row->addWidget(new QLabel(rt::rate, c.box));
    row->addWidget(new QLabel(QStringLiteral("-"), c.box));
    row->addWidget(c.rate);
    row->addWidget(new QLabel(QStringLiteral("+"), c.box));
    row->addWidget(new QLabel(rt::volume, c.box));
    row->addWidget(c.volume);
    return c;
}

RunnerInfo buildRunnerInfo(QWidget *bar, QHBoxLayout *row, bool exerciseFirst, SpeechOutput *speech,
                           std::function<bool()> speechOn)
{
    const auto label = [bar](const char *name) {
        auto *l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    RunnerInfo info;
    info.heading = label("Label1");
    info.count = label("Label5");
    info.displayTime = label("LTidsval");
    info.pressure = label("LTidstyr");
    info.exercise = label("LBokOvn");
    // The exercise label is made in either case; the flag only decides whether it stands before
    // the other four or after them.
    if (exerciseFirst)
        row->addWidget(info.exercise);
    for (QLabel *l : {info.heading, info.count, info.displayTime, info.pressure})
        row->addWidget(l);
    if (!exerciseFirst)
        row->addWidget(info.exercise);
    row->addStretch();
    info.speech = buildSpeechControls(bar);
    row->addWidget(info.speech.box);
    // speechOn is asked at each change of the slider, not once here, so the answer may differ
    // during a training. With a null speech it is not called; otherwise it must hold a callable,
    // since an empty std::function throws.
    QObject::connect(info.speech.rate, &QSlider::valueChanged, bar, [speech, speechOn](int v) {
        if (speech && speechOn())
            speech->setRate(v);
    });
    QObject::connect(info.speech.volume, &QSlider::valueChanged, bar, [speech, speechOn](int v) {
        if (speech && speechOn())
            speech->setVolume(v);
    });
    return info;
}

} // namespace

void fillRunnerInfo(const RunnerInfo &info, QWidget *window, TClientModule1 &module,
                    const RunnerSettings &settings, bool auditoryOnly)
{
    namespace rt = texts::runner;
    const QString rubrik = module.dataset(u"AttGoraCDS")->text(u"rubrik");
    window->setWindowTitle(rt::captionPrefix + rubrik);
    info.exercise->setText(rt::exercise + rt::colon + rubrik);
    info.pressure->setText(rt::pressure(settings.pressFactor));
    info.displayTime->setText(rt::displayTimeText(settings.startTime));
    info.displayTime->setVisible(!auditoryOnly);
    info.pressure->setVisible(!auditoryOnly);
    info.speech.box->setVisible(settings.speechSwitchedOn);
    if (settings.speechSwitchedOn) {
        dataset::Dataset *speech = module.dataset(u"LjudIniCDS");
        // Both blockers last to the end of this block. Without them setValue would emit
        // valueChanged, and the handlers from buildRunnerInfo could set the speech while the
        // sliders are only being filled. A slider clamps to its range: a stored ttshast of 15
        // would show as 10.
        const QSignalBlocker rate(info.speech.rate), volume(info.speech.volume);
        info.speech.rate->setValue(speech->integer(u"ttshast"));
        info.speech.volume->setValue(speech->integer(u"ttsvolym"));
    }
}

// Buttons run left to right in the order of the calls, the last one at the right edge.
QPushButton *RunnerBottomBar::addButton(const QString &text, const char *name,
                                        std::function<void()> clicked)
{
    auto *b = new QPushButton(text, widget);
    b->setObjectName(QString::fromLatin1(name));
    QObject::connect(b, &QPushButton::clicked, widget, std::move(clicked));
    buttons->addWidget(b);
    return b;
}

RunnerBottomBar buildRunnerBar(QWidget *window, bool exerciseFirst, SpeechOutput *speech,
                               std::function<bool()> speechOn)
{
    RunnerBottomBar bar;
    bar.widget = new QWidget(window);
    bar.widget->setObjectName(QStringLiteral("BottomBar"));
    const RunnerBarRows rows = layOutRunnerBar(bar.widget);
    bar.info = buildRunnerInfo(bar.widget, rows.info, exerciseFirst, speech, std::move(speechOn));
    bar.buttons = rows.buttons;
    return bar;
}

void showOnWholeScreen(QWidget *window)
{
    // The geometry is set before maximising, so a window whose maximised state is ignored still
    // covers the available area. The state is or-ed in to keep the flags already set.
    if (const QScreen *display = window->screen())
        window->setGeometry(display->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->show();
}

} // namespace orvia

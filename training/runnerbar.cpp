#include "training/runnerbar.h"

#include "training/runnertexts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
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

} // namespace orvia

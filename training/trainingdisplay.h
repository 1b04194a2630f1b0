#pragma once

#include "training/wordpanellook.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace orvia {

class TClientModule1;

// What a runner shows its words in: the program's display settings, read once at a training's
// start, with the student's readability choices applied.
struct TrainingDisplay {
    WordPanelLook look;
    QColor background;
    QFont wordFont;      // the target's ("of…"), the school's font or Verdana 36 when none
    QFont secondFont;    // the spelling runner's even parts ("ef…"); else the word font
    QColor wordColour;   // "ofcolor", black when none
    QColor secondColour; // "efcolor"; else the word colour

    static TrainingDisplay read(TClientModule1 &module, int program, const QString &schoolFont);
    // The window's background, and a focus frame twice as thick in high contrast.
    void paintWindow(QWidget *window) const;
};

} // namespace orvia

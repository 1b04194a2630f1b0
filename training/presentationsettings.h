#pragma once

#include <QString>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace orvia {

namespace dataset {
class Dataset;
}

// What a page says in its presentation settings where the pages differ.
struct PresentationSettingsTexts {
    QString shuffle;
    QString partsPerStep;
    QString displayTime;
    QString testTime;
    QString pressQuestion;
};

// How a page names and steps its controls where the pages differ.
struct PresentationSettingsLook {
    const char *presentationGroup; // the object name of the "Presentation" group
    const char *timesGroup;        // and of the times group
    int displayTimeStep;
    bool partsTyped; // the number of parts can be typed as well as stepped
};

// Builds the controls of a program's presentation settings, bound to the settings row of
// `settings` (OberPlatIniCDS), as the student's "Till träning" and the teacher's "Mina
// elever" show them: the presentation's three choices, random order, parts shown at once, and
// in the times group the display time, its test, time pressure and its bounds (a bound moved
// past the display time pulls it inside). Each part is made when asked for, so a page's order
// of asking is its keyboard's order; each page lays the parts out and connects
// "presentation chosen" and the test itself.
class PresentationSettingsBuilder {
public:
    PresentationSettingsBuilder(dataset::Dataset *settings, PresentationSettingsTexts texts,
                                PresentationSettingsLook look);

    // "Presentation": ids 0 visual, 1 auditory, 2 both.
    QGroupBox *presentation(QWidget *parent, QButtonGroup **choice) const;
    QCheckBox *shuffle(QWidget *parent) const;
    // The parts' spin box and its label in a row.
    QWidget *partsRow(QWidget *parent, QSpinBox **parts, QLabel **label) const;
    // The times group with its grid, empty: the parts below go into it.
    QGroupBox *times(QWidget *parent, QGridLayout **grid) const;
    // The grid's first row: the display time with its label, and its test in `testColumn`.
    void displayTimeRow(QGroupBox *times, QGridLayout *grid, int testColumn, QSpinBox **time,
                        QPushButton **test) const;
    // The question, and "0% >", the slider, "< 100%" in a row.
    QHBoxLayout *pressRow(QGroupBox *times, QLabel **question, QSlider **press) const;
    QLabel *pressBetween(QGroupBox *times) const;
    // The shortest and the longest display time under time pressure.
    void pressBounds(QGroupBox *times, QSpinBox **shortest, QSpinBox **longest) const;

private:
    dataset::Dataset *m_settings;
    PresentationSettingsTexts m_texts;
    PresentationSettingsLook m_look;
};

} // namespace orvia

/*
 * Creates the Qt controls for the presentation settings one part at a time and binds the input
 * controls to fields of a single dataset. The page's widget tree owns them through their Qt
 * parents, and the ones a page needs come back by return value or out-pointer, which must not be
 * null. times() comes first among the time controls, since its group and grid are passed to the
 * others. The builder keeps no widget, so the page can outlive it, but not the dataset.
 */
#include "training/presentationsettings.h"

#include "platform/dataset/fieldbinding.h"
#include "platform/ui/accessiblenames.h"
#include "training/displaysettings.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace orvia {
namespace {

const QString kPresentation = QStringLiteral("Presentation");
// A choice's position here becomes its button id and the digit in its object name, so reordering
// the list changes which choice an id bound to "pres" stands for.
const QStringList kChoices{QStringLiteral("Visuell - Ord visas på skärmen"),
                           QStringLiteral("Auditiv - Ord läses av dator"),
                           QStringLiteral("Auditiv / Visuell")};
const QString kTimesGroup = QStringLiteral("Visningstider och tidspress - msek");
const QString kPressRange = QStringLiteral("Från 0 % till 100 %");
const QString kPressLow = QStringLiteral("0% >");
const QString kPressHigh = QStringLiteral("< 100%");
const QString kPressBetween = QStringLiteral("Tidspress mellan dessa värden:");
const QString kPressShortest = QStringLiteral("Tidspress: kortaste visningstid i msek");
const QString kPressLongest = QStringLiteral("Tidspress: längsta visningstid i msek");

// Sets the range before the caller binds the box: a QSpinBox starts at 0 to 99 and clamps what
// lies outside, so 1000 msek would turn into 99.
QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int step, bool typed)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setSingleStep(step);
    // Only the inner line edit becomes read-only, since setReadOnly on the spin box itself would
    // stop the arrows too; findChild reaches it because lineEdit() is protected.
    if (!typed)
        s->findChild<QLineEdit *>()->setReadOnly(true); // the arrows still step
    return s;
}

} // namespace

PresentationSettingsBuilder::PresentationSettingsBuilder(dataset::Dataset *settings,
                                                         PresentationSettingsTexts texts,
                                                         PresentationSettingsLook look)
    : m_settings(settings), m_texts(std::move(texts)), m_look(look)
{}

QGroupBox *PresentationSettingsBuilder::presentation(QWidget *parent, QButtonGroup **choice) const
{
    auto *group = new QGroupBox(kPresentation, parent);
    group->setObjectName(QString::fromLatin1(m_look.presentationGroup));
    auto *presLayout = new QVBoxLayout(group);
    // The binding enables its own control by the settings row; the page enables the group.
    auto *presInner = new QWidget(group);
    auto *innerLayout = new QVBoxLayout(presInner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QButtonGroup(group);
    for (int i = 0; i < kChoices.size(); ++i) {
        auto *radio = new QRadioButton(kChoices[i], presInner);
        radio->setObjectName(QStringLiteral("PresRadio%1").arg(i));
        // The explicit id matters: without one QButtonGroup hands out negative ids from -2
        // downwards, and the choices would no longer be 0, 1 and 2.
        buttons->addButton(radio, i);
        innerLayout->addWidget(radio);
    }
    presLayout->addWidget(presInner);
    dataset::bindRadioGroup(buttons, presInner, m_settings, QStringLiteral("pres"));
    *choice = buttons;
    return group;
}

QCheckBox *PresentationSettingsBuilder::shuffle(QWidget *parent) const
{
    auto *box = new QCheckBox(m_texts.shuffle, parent);
    box->setObjectName(QStringLiteral("SlumpCheckBox"));
    dataset::bindCheckBox(box, m_settings, QStringLiteral("slump"), 1, 0);
    return box;
}

QWidget *PresentationSettingsBuilder::partsRow(QWidget *parent, QSpinBox **parts,
                                               QLabel **label) const
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    *parts = spin(row, "AntSegSpinEdit", 1, 8, 1, m_look.partsTyped);
    dataset::bindSpinBox(*parts, m_settings, QStringLiteral("antalrimeseg"));
    *label = new QLabel(m_texts.partsPerStep, row);
    (*label)->setObjectName(QStringLiteral("AntSegLab"));
    ui::labelFor(*label, *parts);
    layout->addWidget(*parts);
    layout->addWidget(*label, 1);
    return row;
}

QGroupBox *PresentationSettingsBuilder::times(QWidget *parent, QGridLayout **grid) const
{
    auto *group = new QGroupBox(kTimesGroup, parent);
    group->setObjectName(QString::fromLatin1(m_look.timesGroup));
    *grid = new QGridLayout(group);
    return group;
}

// The range 50 to 10000 runs from the lowest shortest time to the highest longest time in
// pressBounds, so no bound lies outside what this box can show.
void PresentationSettingsBuilder::displayTimeRow(QGroupBox *times, QGridLayout *grid,
                                                 int testColumn, QSpinBox **time,
                                                 QPushButton **test) const
{
    *time = spin(times, "VisTidSpinEdit", 50, 10000, m_look.displayTimeStep, false);
    dataset::bindSpinBox(*time, m_settings, QStringLiteral("vistid"));
    auto *label = new QLabel(m_texts.displayTime, times);
    ui::labelFor(label, *time);
    grid->addWidget(label, 0, 0);
    grid->addWidget(*time, 0, 1);
    *test = new QPushButton(m_texts.testTime, times);
    (*test)->setObjectName(QStringLiteral("Button1"));
    grid->addWidget(*test, 0, testColumn);
}

// The returned row has no parent until the caller adds it to a layout, and the question is not
// part of it, so the page places both.
QHBoxLayout *PresentationSettingsBuilder::pressRow(QGroupBox *times, QLabel **question,
                                                   QSlider **press) const
{
    *question = new QLabel(m_texts.pressQuestion, times);
    auto *slider = new QSlider(Qt::Horizontal, times);
    slider->setObjectName(QStringLiteral("PressDBTrackBar"));
    slider->setRange(0, 100);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(10);
    dataset::bindSlider(slider, m_settings, QStringLiteral("pressfactor"));
    ui::labelFor(*question, slider);
    // The two end labels are separate widgets not tied to the slider, so the range is also given
    // as its description for screen readers.
    slider->setAccessibleDescription(kPressRange);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(kPressLow, times));
    row->addWidget(slider, 1);
    row->addWidget(new QLabel(kPressHigh, times));
    *press = slider;
    return row;
}

QLabel *PresentationSettingsBuilder::pressBetween(QGroupBox *times) const
{
    return new QLabel(kPressBetween, times);
}

// The two ranges meet at 1000, so the shortest time can never be set above the longest.
void PresentationSettingsBuilder::pressBounds(QGroupBox *times, QSpinBox **shortest,
                                              QSpinBox **longest) const
{
    *shortest = spin(times, "MinPressTidSpinEdit", 50, 1000, 50, false);
    *longest = spin(times, "MaxPressTidSpinEdit", 1000, 10000, 100, false);
    dataset::bindSpinBox(*shortest, m_settings, QStringLiteral("mintid"));
    dataset::bindSpinBox(*longest, m_settings, QStringLiteral("maxtid"));
    // The lambdas capture the dataset and not the builder, which may be gone when a bound moves;
    // with the group as context they are disconnected when it is destroyed. Connecting after the
    // binding keeps values set during the bind calls from pulling the display time.
    dataset::Dataset *settings = m_settings;
    QObject::connect(*shortest, &QSpinBox::valueChanged, times,
                     [settings] { pullDisplayTimeInside(settings, true); });
    QObject::connect(*longest, &QSpinBox::valueChanged, times,
                     [settings] { pullDisplayTimeInside(settings, false); });
    ui::nameFor(*shortest, kPressShortest);
    ui::nameFor(*longest, kPressLongest);
}

} // namespace orvia

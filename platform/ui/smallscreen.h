#pragma once

#include <QCheckBox>
#include <QComboBox>

namespace orvia::ui {

// A list box that takes the width its layout gives it and shows at least `characters`
// characters, instead of holding the window as wide as its longest entry (a small screen then
// cuts the page instead).
inline void letShrink(QComboBox *box, int characters = 12)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
}

// The check box beside its text on as many lines as the width needs. The box keeps the text as
// its name for screen readers, and a click on the text ticks it as a click on the box does.
QWidget *withWrappingText(QCheckBox *box, const QString &text);

} // namespace orvia::ui

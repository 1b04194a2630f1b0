/*
 * Turns a program's stored settings row into the fonts and colours a runner paints with. read()
 * finds the row, builds the look from it and passes each font and colour through that look.
 * paintWindow() then puts the resulting background on a window.
 */
#include "training/trainingdisplay.h"

#include "data/tclientmodule1.h"
#include "platform/ui/focusframe.h"
#include "training/displaysettings.h"

#include <QWidget>

namespace orvia {

TrainingDisplay TrainingDisplay::read(TClientModule1 &module, int program,
                                      const QString &schoolFont)
{
    dataset::Dataset *settings = module.dataset(u"PlatBerIniCDS");
    // Null when the dataset is closed or has no row for the program, and the defaults below then
    // apply. A match moves the dataset's cursor, and the values are read from that position.
    const dataset::Dataset *row =
        settings->isOpen() && settings->locate(u"program", program) ? settings : nullptr;
    const auto stored = [row](const char16_t *field) {
        return row ? row->value(field) : QVariant();
    };
    TrainingDisplay d;
    d.look = WordPanelLook::of(row);
    d.background = d.look.background(colorOf(stored(u"backcolor"), Qt::white));
    d.wordFont = d.look.spaced(
        fontOf(row, u"ofname", u"ofsize", u"ofstyle",
               QFont(schoolFont.isEmpty() ? QStringLiteral("Verdana") : schoolFont, 36)));
    // wordFont, and below it wordColour, must be set first because they are the fallbacks for the
    // second set.
    d.secondFont = d.look.spaced(fontOf(row, u"efname", u"efsize", u"efstyle", d.wordFont));
    d.wordColour = d.look.text(colorOf(stored(u"ofcolor"), Qt::black));
    d.secondColour = d.look.text(colorOf(stored(u"efcolor"), d.wordColour));
    return d;
}

void TrainingDisplay::paintWindow(QWidget *window) const
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setProperty(ui::FocusFrame::kThickProperty, look.highContrast());
}

} // namespace orvia

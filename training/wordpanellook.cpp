/*
 * Reads the word panel's spacing and contrast from a display settings row, writes them back, and
 * applies them to fonts, line gaps and colours. Values that of() cannot use leave the normal look
 * in place, and store() writes the same three fields that of() reads.
 */
#include "training/wordpanellook.h"

#include "platform/dataset/dataset.h"

#include <algorithm>

namespace orvia {

namespace {

// A value out of range is dropped, not clamped: with 200 as the widest, 250 gives 100.
int percent(const dataset::Dataset *ds, const char16_t *field, int widest)
{
    if (!ds->hasField(field) || ds->isNull(field))
        return WordPanelLook::kNormal;
    const int value = ds->integer(field);
    return value < WordPanelLook::kNormal || value > widest ? WordPanelLook::kNormal : value;
}

} // namespace

WordPanelLook WordPanelLook::of(const dataset::Dataset *display)
{
    WordPanelLook look;
    if (!display || !display->isOpen() || display->currentRow() < 0)
        return look;
    look.letterSpacing = percent(display, u"bokstavsavst", kWidestLetters);
    look.lineSpacing = percent(display, u"radavst", kWidestLines);
    if (display->hasField(u"kontrast") && !display->isNull(u"kontrast")) {
        // Checked before the cast, so that an unknown number never becomes a Contrast; it leaves
        // the panel's own colours.
        const int c = display->integer(u"kontrast");
        if (c == int(Contrast::BlackOnWhite) || c == int(Contrast::WhiteOnBlack))
            look.contrast = Contrast(c);
    }
    return look;
}

void WordPanelLook::store(dataset::Dataset *display) const
{
    // Normal is stored as null, as rows from before these settings hold it.
    const auto put = [display](const char16_t *field, int value, int normal) {
        if (value == normal)
            display->setNull(field);
        else
            display->setInteger(field, value);
    };
    put(u"bokstavsavst", letterSpacing, kNormal);
    put(u"radavst", lineSpacing, kNormal);
    put(u"kontrast", int(contrast), int(Contrast::OwnColours));
}

QFont WordPanelLook::spaced(QFont font) const
{
    // 100 % is the font's own spacing: set always, so that a sample can go back to it.
    font.setLetterSpacing(QFont::PercentageSpacing, letterSpacing);
    return font;
}

int WordPanelLook::lineGap(int lineHeight, int normalGap) const
{
    // Only the part above 100 % adds room: a height of 20 at 150 % adds 20 * 50 / 100 = 10 to the
    // normal gap. Multiplying first keeps the integer division from cutting 50 / 100 to 0.
    return normalGap + std::max(0, lineHeight * (lineSpacing - kNormal) / kNormal);
}

QColor WordPanelLook::background(const QColor &own) const
{
    switch (contrast) {
    case Contrast::BlackOnWhite:
        return Qt::white;
    case Contrast::WhiteOnBlack:
        return Qt::black;
    case Contrast::OwnColours:
        break;
    }
    return own;
}

QColor WordPanelLook::text(const QColor &own) const
{
    // Mirrors background(); the two must change together, or text and panel could get the same
    // colour.
    switch (contrast) {
    case Contrast::BlackOnWhite:
        return Qt::black;
    case Contrast::WhiteOnBlack:
        return Qt::white;
    case Contrast::OwnColours:
        break;
    }
    return own;
}

} // namespace orvia

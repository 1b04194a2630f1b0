/*
 * Turns stored settings into Qt colours and fonts, and moves the display time when a bound passes
 * it. Font name, size and style fall back separately, so a half-filled row still gives a usable
 * font.
 */
#include "training/displaysettings.h"

#include "platform/dataset/dataset.h"

namespace orvia {

QColor colorOf(const QVariant &value, const QColor &fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    // Cut to 32 bits, with the top byte ignored: 0x00FF8000 gives red 0, green 128 and blue 255.
    const quint32 c = static_cast<quint32>(value.toLongLong());
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QFont fontOf(const dataset::Dataset *ds, const char16_t *name, const char16_t *size,
             const char16_t *style, const QFont &fallback)
{
    QFont f = fallback;
    if (!ds || !ds->isOpen() || ds->isEmpty())
        return f;
    if (!ds->isNull(name))
        f.setFamily(ds->text(name));
    // Qt wants a point size above zero.
    if (!ds->isNull(size) && ds->integer(size) > 0)
        f.setPointSize(ds->integer(size));
    if (!ds->isNull(style)) {
        // Style 5 gives bold and underline; a stored 0 clears all four, while null keeps the
        // fallback's.
        const int bits = ds->integer(style);
        f.setBold(bits & 1);
        f.setItalic(bits & 2);
        f.setUnderline(bits & 4);
        f.setStrikeOut(bits & 8);
    }
    return f;
}

void pullDisplayTimeInside(dataset::Dataset *settings, bool minimumChanged)
{
    if (!settings->isOpen() || settings->state() != dataset::Dataset::State::Edit)
        return;
    // With vistid 300, raising mintid to 400 lifts it to 400. The bound that did not change is not
    // looked at.
    const int display = settings->integer(u"vistid");
    if (minimumChanged) {
        const int minimum = settings->integer(u"mintid");
        if (display < minimum)
            settings->setInteger(u"vistid", minimum);
    } else {
        const int maximum = settings->integer(u"maxtid");
        if (maximum < display)
            settings->setInteger(u"vistid", maximum);
    }
}

} // namespace orvia

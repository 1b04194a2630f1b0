#pragma once

#include <QColor>
#include <QFont>

#include <optional>
#include <utility>

class QWidget;

namespace orvia::ui {

// The font for dyslexic readers the font dialog offers where it is installed.
inline const QString kDyslexiaFont = QStringLiteral("OpenDyslexic");

// Colours are stored as 0x00BBGGRR (red in the low byte); font styles as bits: bold 1,
// italic 2, underline 4, strike-out 8.
QColor colorFromStored(qint64 value);
int storedColor(const QColor &color);
int styleBits(const QFont &font);
void applyStyleBits(QFont &font, int bits);

// The font and colour choices of the settings pages; tests answer them without a dialog.
class FontColourDialogs {
public:
    virtual ~FontColourDialogs() = default;
    // A font together with its text colour; nothing when the user cancels.
    virtual std::optional<std::pair<QFont, QColor>>
    chooseFont(const QFont &font, const QColor &color, QWidget *parent) = 0;
    virtual std::optional<QColor> chooseColour(const QColor &color, QWidget *parent) = 0;
};

// Qt's font dialog with a colour button beside it, and Qt's colour dialog.
class StandardFontColourDialogs final : public FontColourDialogs {
public:
    std::optional<std::pair<QFont, QColor>> chooseFont(const QFont &font, const QColor &color,
                                                       QWidget *parent) override;
    std::optional<QColor> chooseColour(const QColor &color, QWidget *parent) override;
};

} // namespace orvia::ui

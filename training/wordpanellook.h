#pragma once

#include <QColor>
#include <QFont>

namespace orvia {
namespace dataset {
class Dataset;
}

// How the runners' word panel reads beyond the stored font and colours: the letter and line
// spacing a dyslexic reader may need, and a high contrast that sets the colours aside.
struct WordPanelLook {
    enum class Contrast { OwnColours = 0, BlackOnWhite = 1, WhiteOnBlack = 2 };

    static constexpr int kNormal = 100; // percent of the font's own spacing
    static constexpr int kWidestLetters = 200;
    static constexpr int kWidestLines = 300;

    int letterSpacing = kNormal;
    int lineSpacing = kNormal;
    Contrast contrast = Contrast::OwnColours;

    // The current row of a display settings dataset; what is null or out of range is normal.
    static WordPanelLook of(const dataset::Dataset *display);
    void store(dataset::Dataset *display) const; // the row must be in editing

    QFont spaced(QFont font) const;
    // The room between two lines of the panel, for lines of this height.
    int lineGap(int lineHeight, int normalGap) const;
    QColor background(const QColor &own) const;
    QColor text(const QColor &own) const;
    bool highContrast() const { return contrast != Contrast::OwnColours; }

    bool operator==(const WordPanelLook &) const = default;
};

} // namespace orvia

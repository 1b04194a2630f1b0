#pragma once

#include <QLabel>

namespace orvia {

// A sample of a training font: holds the font at the size the student chose, and draws it
// smaller where its panel is too small to show it whole (a large font on a small screen).
class FontSample final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvia

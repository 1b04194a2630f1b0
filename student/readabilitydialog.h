#pragma once

#include "training/wordpanellook.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;

namespace orvia {

// "Läsbarhet": the letter and line spacing of the word panel and its high contrast, beside the
// colour settings; a sample shows the choice in the student's own font and colours.
class ReadabilityDialog final : public QDialog {
    Q_OBJECT
public:
    ReadabilityDialog(const WordPanelLook &look, const QFont &font, const QColor &text,
                      const QColor &background, QWidget *parent = nullptr);

    WordPanelLook look() const;

private:
    void showSample();

    QFont m_font;
    QColor m_text;
    QColor m_background;
    QSpinBox *m_letters = nullptr;
    QSpinBox *m_lines = nullptr;
    QComboBox *m_contrast = nullptr;
    QLabel *m_sample = nullptr;
};

} // namespace orvia

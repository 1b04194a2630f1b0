/*
 * Packs colours and font styles into the integers the settings hold, unpacks them, and runs the
 * dialogs in which a person picks them. Each conversion stands beside its inverse, and the two
 * must change together or values already stored are read wrongly. The dialogs deal in QFont and
 * QColor alone; packing is left to their callers.
 */
#include "platform/ui/storedfont.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::ui {

QColor colorFromStored(qint64 value)
{
    // Only the low three bytes count, whatever the sign or size of the stored number: 0xFF8000
    // gives red 0, green 128, blue 255.
    const quint32 c = static_cast<quint32>(value);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int storedColor(const QColor &color)
{
    // Alpha is dropped, so the result stays within 0 to 0xFFFFFF; red 0, green 128, blue 255 packs
    // to 0xFF8000.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int styleBits(const QFont &font)
{
    return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
           (font.strikeOut() ? 8 : 0);
}

// Each of the four styles is set or cleared, so one the font already had goes when its bit is 0; 5
// leaves bold and underline.
void applyStyleBits(QFont &font, int bits)
{
    font.setBold(bits & 1);
    font.setItalic(bits & 2);
    font.setUnderline(bits & 4);
    font.setStrikeOut(bits & 8);
}

std::optional<std::pair<QFont, QColor>>
StandardFontColourDialogs::chooseFont(const QFont &font, const QColor &color, QWidget *parent)
{
    // Qt's font dialog has no colour, which the stored settings carry with the font.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Typsnitt"));
    auto *fonts = new QFontDialog(font, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QFontDialog is a window by default; as a plain widget it can sit in this dialog's layout.
    fonts->setWindowFlags(Qt::Widget);
    QColor chosen = color;
    auto *sample = new QLabel(&dialog);
    sample->setFixedSize(48, 20);
    const auto showColour = [&] {
        sample->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid gray;").arg(chosen.name()));
    };
    showColour();
    auto *colourButton = new QPushButton(QStringLiteral("Färg..."), &dialog);
    // This lambda and showColour refer to locals, so they may run only while exec() below keeps
    // this function going.
    QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(chosen, &dialog);
        if (c.isValid()) {
            chosen = c;
            showColour();
        }
    });
    // A font made for dyslexic readers, one press away where it is installed.
    QPushButton *readable = nullptr;
    if (QFontDatabase::families().contains(kDyslexiaFont)) {
        readable = new QPushButton(QStringLiteral("Lättläst: ") + kDyslexiaFont, &dialog);
        readable->setObjectName(QStringLiteral("LattlastBtn"));
        QObject::connect(readable, &QPushButton::clicked, &dialog, [fonts] {
            QFont f(kDyslexiaFont);
            // The size picked so far is carried over; bold, italic and the rest start afresh.
            f.setPointSizeF(fonts->currentFont().pointSizeF());
            fonts->setCurrentFont(f);
        });
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(colourButton);
    row->addWidget(sample);
    row->addStretch();
    if (readable)
        row->addWidget(readable);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::make_pair(fonts->currentFont(), chosen);
}

std::optional<QColor> StandardFontColourDialogs::chooseColour(const QColor &color, QWidget *parent)
{
    const QColor c = QColorDialog::getColor(color, parent);
    // getColor answers a cancelled dialog with an invalid colour.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

} // namespace orvia::ui

/*
 * Lets the student set letter spacing, line spacing and contrast while a sample label follows each
 * change. The widgets hold the state: look() reads them into a WordPanelLook, and showSample()
 * applies that to the given font and colours. The dialog saves nothing, so the caller reads look()
 * once it is accepted.
 */
#include "student/readabilitydialog.h"

#include "platform/ui/accessiblenames.h"
#include "student/studenttexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvia {

namespace t = texts::student;

ReadabilityDialog::ReadabilityDialog(const WordPanelLook &look, const QFont &font,
                                     const QColor &text, const QColor &background, QWidget *parent)
    : QDialog(parent), m_font(font), m_text(text), m_background(background)
{
    setObjectName(QStringLiteral("ReadabilityDialog"));
    setWindowTitle(t::readability);
    // The signal is connected after the value is set. Connected earlier, it would run showSample()
    // while the other widgets are still null.
    const auto percent = [this](const char *name, int widest, int value) {
        auto *spin = new QSpinBox(this);
        spin->setObjectName(QString::fromLatin1(name));
        // The range must be set before the value, as setValue() clamps to the current range and a
        // spin box starts with 0 to 99. A stored value outside the limits is brought to the
        // nearest one.
        spin->setRange(WordPanelLook::kNormal, widest);
        spin->setSingleStep(10);
        spin->setSuffix(QStringLiteral(" %"));
        spin->setValue(value);
        connect(spin, &QSpinBox::valueChanged, this, &ReadabilityDialog::showSample);
        return spin;
    };
    m_letters = percent("BokstavsavstSpin", WordPanelLook::kWidestLetters, look.letterSpacing);
    m_lines = percent("RadavstSpin", WordPanelLook::kWidestLines, look.lineSpacing);
    m_contrast = new QComboBox(this);
    m_contrast->setObjectName(QStringLiteral("KontrastCombo"));
    m_contrast->addItems(t::contrastChoices);
    // The index is the enum's number, so the choices must be listed in the order of
    // WordPanelLook::Contrast.
    m_contrast->setCurrentIndex(int(look.contrast));
    connect(m_contrast, &QComboBox::currentIndexChanged, this, &ReadabilityDialog::showSample);

    auto *form = new QFormLayout;
    const auto row = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        ui::labelFor(label, field);
        form->addRow(label, field);
    };
    row(t::letterSpacing, m_letters);
    row(t::lineSpacing, m_lines);
    row(t::contrast, m_contrast);

    m_sample = new QLabel(this);
    m_sample->setObjectName(QStringLiteral("LasbarhetExempel"));
    // Without this the label wouldn't paint the Window colour that showSample() puts in its
    // palette.
    m_sample->setAutoFillBackground(true);
    m_sample->setTextFormat(Qt::RichText);
    m_sample->setMargin(8);
    // Measured once from the unspaced font; wider line spacing doesn't raise this minimum.
    m_sample->setMinimumHeight(QFontMetrics(m_font).height() * 3);
    ui::nameFor(m_sample, t::readabilitySample);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sample, 1);
    layout->addWidget(buttons);
    // Comes last because showSample() uses all the input widgets and the sample.
    showSample();
}

WordPanelLook ReadabilityDialog::look() const
{
    WordPanelLook look;
    look.letterSpacing = m_letters->value();
    look.lineSpacing = m_lines->value();
    look.contrast = WordPanelLook::Contrast(m_contrast->currentIndex());
    return look;
}

// Letter spacing travels in the font, but line spacing is given as a percentage in the HTML, which
// is why the label is set to rich text. The sample words are escaped so that they can't be read as
// markup.
void ReadabilityDialog::showSample()
{
    const WordPanelLook chosen = look();
    m_sample->setFont(chosen.spaced(m_font));
    QPalette p = m_sample->palette();
    p.setColor(QPalette::Window, chosen.background(m_background));
    p.setColor(QPalette::WindowText, chosen.text(m_text));
    m_sample->setPalette(p);
    // Two lines, so that the line spacing shows.
    m_sample->setText(QStringLiteral("<p style=\"line-height: %1%\">%2<br>%3</p>")
                          .arg(chosen.lineSpacing)
                          .arg(t::readabilityLines.first().toHtmlEscaped(),
                               t::readabilityLines.last().toHtmlEscaped()));
}

} // namespace orvia

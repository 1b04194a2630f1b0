/*
 * Builds the dialog that asks the student to get ready and reports the choice as accepted or
 * rejected. setWordCount() fills the body text through textFor(), while the heading stays fixed. A
 * caller that can speak passes a function to setReadAloud(), which also reveals the extra button;
 * a click then hands that function the string from spokenText().
 */
#include "training/tinfodlgform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

TInfoDlgForm::TInfoDlgForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TInfoDlgForm"));
    setWindowTitle(QStringLiteral("Info"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Är du beredd ?"), this);
    m_heading = heading;
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("InfoText"));
    m_text->setWordWrap(true);
    auto *yes = new QPushButton(QStringLiteral("Ja"), this);
    yes->setObjectName(QStringLiteral("JaBtn"));
    yes->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Our addition: the instructions read aloud for a student who reads with difficulty.
    m_readAloud = new QPushButton(QStringLiteral("Läs &upp"), this);
    m_readAloud->setObjectName(QStringLiteral("LasUppBtn"));
    // Auto-default would let this button take over Enter while it has the focus; without it Enter
    // still goes to "Ja".
    m_readAloud->setAutoDefault(false);
    m_readAloud->hide();
    connect(m_readAloud, &QPushButton::clicked, this, [this] {
        if (!m_say)
            return;
        // Off while the callback runs, so if the callback processes events a second click cannot
        // start it again.
        m_readAloud->setEnabled(false);
        m_say(spokenText());
        m_readAloud->setEnabled(true);
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_readAloud);
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(cancel);
    layout->addWidget(heading);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

QString TInfoDlgForm::textFor(int words)
{
    return QStringLiteral("Övningen består av %1 ord. De två första är testord som inte räknas med "
                          "i resultatet.")
        .arg(words);
}

void TInfoDlgForm::setReadAloud(std::function<void(const QString &)> readAloud)
{
    m_say = std::move(readAloud);
    m_readAloud->setVisible(bool(m_say));
}

QString TInfoDlgForm::spokenText() const
{
    // The heading's " ?" becomes "? " to join the two texts: "Är du beredd ?" gives "Är du beredd?
    // Övningen består av ...". text() returns a copy, so the label keeps its own spacing.
    return m_heading->text().remove(QStringLiteral(" ?")) + QStringLiteral("? ") + m_text->text();
}

void TInfoDlgForm::setWordCount(int words)
{
    m_text->setText(textFor(words));
}

} // namespace orvia

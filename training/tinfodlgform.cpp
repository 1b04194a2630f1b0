/*
 * Asks whether the student is ready before an exercise and tells how many words it has. The answer
 * comes back as the dialog's result: accepted for "Ja", rejected otherwise. The text stays empty
 * until setWordCount is called, so that has to happen before the dialog is shown.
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
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("InfoText"));
    m_text->setWordWrap(true);
    auto *yes = new QPushButton(QStringLiteral("Ja"), this);
    yes->setObjectName(QStringLiteral("JaBtn"));
    // Enter answers "Ja".
    yes->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(cancel);
    layout->addWidget(heading);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// The number must include the two test words: 22 announces 22 words, of which 20 count towards the
// result. Being static, the text can be had without a dialog.
QString TInfoDlgForm::textFor(int words)
{
    return QStringLiteral("Övningen består av %1 ord. De två första är testord som inte räknas med "
                          "i resultatet.")
        .arg(words);
}

void TInfoDlgForm::setWordCount(int words)
{
    m_text->setText(textFor(words));
}

} // namespace orvia

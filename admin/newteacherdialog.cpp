/*
 * Builds a modal form for a new teacher and returns its fields as a plain value. ask() runs the
 * dialog and calls teacher() only after an accept. The add button is enabled by the trimmed name
 * alone, and teacher() trims in the same way, so the length that was checked is the length handed
 * back.
 */
#include "admin/newteacherdialog.h"

#include "admin/admintexts.h"
#include "platform/ui/accessiblenames.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::admin {

namespace t = texts::admin;

NewTeacherDialog::NewTeacherDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NyLarareDlg"));
    setWindowTitle(t::newTeacherCaption);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Makes one labelled row and returns its edit. The length caps what can be typed or pasted.
    const auto field = [&](const QString &label, const char *name, int length) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        auto *caption = new QLabel(label, this);
        ui::labelFor(caption, edit);
        form->addRow(caption, edit);
        return edit;
    };
    m_name = field(t::newTeacherName, "NamnEdit", 50);
    m_unit = field(t::newTeacherUnit, "OrgavdEdit", 25);
    m_email = field(t::newTeacherMail, "EpostEdit", 100);
    layout->addLayout(form);
    layout->addWidget(new QLabel(t::userNameNote, this));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_add = new QPushButton(t::addTeacherButton, this);
    m_add->setObjectName(QStringLiteral("LaggUppBtn"));
    m_add->setDefault(true);
    // An empty field sends no textChanged at the start, so the button has to begin disabled here.
    m_add->setEnabled(false);
    auto *cancel = new QPushButton(t::cancelButton, this);
    cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    buttons->addWidget(m_add);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Blanks around the name do not count: " ab " trims to two characters and keeps the button
    // off, "abc" turns it on.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_add->setEnabled(text.trimmed().size() >= 3); });
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, sizeHint().height());
}

NewTeacher NewTeacherDialog::teacher() const
{
    return {m_name->text().trimmed(), m_unit->text().trimmed(), m_email->text().trimmed()};
}

std::optional<NewTeacher> NewTeacherDialog::ask(QWidget *parent)
{
    NewTeacherDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.teacher();
}

} // namespace orvia::admin

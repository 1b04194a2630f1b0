/*
 * Lets the user edit the name of the current package row in a small modal dialog with a single OK
 * button.
 */
#include "teacher/classroom/tpaketnamndlg.h"

#include "platform/dataset/fieldbinding.h"
#include "platform/ui/accessiblenames.h"
#include "teacher/classroom/classroomtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

namespace t = texts::classroom;

TPaketNamnDlg::TPaketNamnDlg(dataset::Dataset *packages, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPaketNamnDlg"));
    setWindowTitle(t::packageNameCaption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(t::packageNameLabel, this);
    layout->addWidget(label);
    m_name = new QLineEdit(this);
    ui::labelFor(label, m_name);
    m_name->setObjectName(QStringLiteral("PaketNamnEdit"));
    m_name->setMinimumWidth(320);
    // The box is tied to the current row's paketnamn, so the dialog returns no text. The caller
    // puts the row into insert or edit state before opening it and posts the row afterwards, as
    // both package handlers in TUpplaggFrame do.
    dataset::bindLineEdit(m_name, packages, QStringLiteral("paketnamn"));
    layout->addWidget(m_name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(t::ok, this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
}

} // namespace orvia

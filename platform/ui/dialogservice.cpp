/*
 * Shows questions and notices as message boxes with a mapped icon, a common title and plain text.
 * askYesNo and notify run the box with exec() and return once it is closed, and showError goes
 * through notify. inform returns at once and leaves its box open.
 */
#include "platform/ui/dialogservice.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace orvia::ui {
namespace {

QMessageBox::Icon toMessageBoxIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Error:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the enum.
    return QMessageBox::NoIcon;
}

// Texts come from files, the store and the server as well: never taken as markup.
void showAsPlainText(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
}

} // namespace

QString MessageBoxDialogService::title() const
{
    return m_title.isEmpty() ? QApplication::applicationDisplayName() : m_title;
}

bool MessageBoxDialogService::askYesNo(const QString &text, DialogIcon icon)
{
    QMessageBox box(toMessageBoxIcon(icon), title(), text, QMessageBox::NoButton, m_parent);
    showAsPlainText(box);
    QPushButton *yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Nej"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // The clicked button is compared because exec() returns an opaque value for custom buttons.
    // Closing the box without "Ja" gives false.
    return box.clickedButton() == yes;
}

void MessageBoxDialogService::notify(const QString &text, DialogIcon icon)
{
    QMessageBox box(toMessageBoxIcon(icon), title(), text, QMessageBox::Ok, m_parent);
    showAsPlainText(box);
    box.exec();
}

void MessageBoxDialogService::inform(const QString &text, DialogIcon icon)
{
    auto *box = new QMessageBox(toMessageBoxIcon(icon), title(), text, QMessageBox::Ok, m_parent);
    showAsPlainText(*box);
    // Nobody keeps a pointer to this box, so it must delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void MessageBoxDialogService::showError(const QString &message)
{
    notify(message, DialogIcon::Error);
}

} // namespace orvia::ui

/*
 * Asks for book paths with Qt's file dialog, where an empty string means that nothing was chosen.
 */
#include "teacher/books/bookfiledialogs.h"

#include "platform/ui/filedialoglook.h"
#include "teacher/books/booktexts.h"

#include <QDir>
#include <QFileDialog>

namespace orvia::books {

QString QtBookFileDialogs::chooseBookToOpen(const QString &folder)
{
    QFileDialog dialog(m_parent, texts::openTitle, folder, texts::openFilter);
    ui::fitFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("bok"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtBookFileDialogs::chooseBookToSave(const QString &folder, const QString &fileName)
{
    // Folder and name are joined so that the dialog opens there with the name filled in; an empty
    // name gives just the folder.
    QFileDialog dialog(m_parent, texts::saveTitle, QDir(folder).filePath(fileName),
                       texts::saveFilter);
    ui::fitFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets this one, so "ett" becomes "ett.bok".
    dialog.setDefaultSuffix(QStringLiteral("bok"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace orvia::books

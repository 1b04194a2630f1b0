/*
 * Runs three modal dialogs, for opening, for saving and for picking a folder, and reduces each
 * outcome to one path string. A cancelled dialog and an accepted one with nothing selected both
 * give an empty string, so a caller has one test to make. The start folder comes from
 * initialFolder and is read at each call.
 */
#include "app/loginfiledialogs.h"

#include "app/login/logintexts.h"
#include "app/mainwindowtexts.h"
#include "platform/ui/filedialoglook.h"

#include <QDir>
#include <QFileDialog>

namespace orvia {

QString LoginFileDialogs::chooseFileToOpen(QWidget *parent)
{
    QFileDialog dialog(parent, QString(), m_folder, texts::idfFilter);
    ui::fitFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("idf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString LoginFileDialogs::chooseFileToSave(QWidget *parent, const QString &suggestedName)
{
    // Joining the folder and the suggested name opens the dialog in that folder with the name
    // filled in; with the default suffix, a typed "anna" comes back as "anna.idf".
    QFileDialog dialog(parent, texts::saveLoginFileTitle, QDir(m_folder).filePath(suggestedName),
                       texts::idfFilter);
    ui::fitFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("idf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString LoginFileDialogs::chooseFolder(QWidget *parent, const QString &title)
{
    QFileDialog dialog(parent, title, m_folder);
    ui::fitFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace orvia

#pragma once

#include <QString>

class QWidget;

namespace orvia {

// The shared open and save dialogs for credential files, and the folder a student's data is
// exported into; all start in the home folder.
class LoginFileDialogs {
public:
    virtual ~LoginFileDialogs() = default;
    void setInitialFolder(const QString &folder) { m_folder = folder; }
    const QString &initialFolder() const { return m_folder; }
    // An existing .idf file, or empty when cancelled.
    virtual QString chooseFileToOpen(QWidget *parent);
    // Where to save a credential file, or empty when cancelled.
    virtual QString chooseFileToSave(QWidget *parent, const QString &suggestedName);
    // An existing folder, or empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title);

private:
    QString m_folder;
};

} // namespace orvia

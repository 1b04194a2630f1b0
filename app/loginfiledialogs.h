#pragma once

#include <QString>

class QWidget;

namespace orvia {

// The shared open and save dialogs for credential files; both start in the home folder.
class LoginFileDialogs {
public:
    virtual ~LoginFileDialogs() = default;
    void setInitialFolder(const QString &folder) { m_folder = folder; }
    const QString &initialFolder() const { return m_folder; }
    // An existing .idf file, or empty when cancelled.
    virtual QString chooseFileToOpen(QWidget *parent);
    // Where to save a credential file, or empty when cancelled.
    virtual QString chooseFileToSave(QWidget *parent, const QString &suggestedName);

private:
    QString m_folder;
};

} // namespace orvia

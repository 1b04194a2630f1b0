#pragma once

#include <QString>

namespace orvia::ui {

// The folder each kind of file dialog last opened or saved in, kept across runs in a small ini
// file of the program's own, so a dialog starts where the person left off.
class RememberedFolders {
public:
    explicit RememberedFolders(QString iniPath) : m_iniPath(std::move(iniPath)) {}

    // The remembered folder of `kind` while it still exists, else `fallback`.
    QString folder(const QString &kind, const QString &fallback) const;
    // Remembers the folder that holds `filePath`.
    void remember(const QString &kind, const QString &filePath);

    // Where a dialog starts with nothing remembered: the configured folder when it exists, else
    // the person's documents folder, else home.
    static QString startFolder(const QString &configured);

private:
    QString m_iniPath;
};

} // namespace orvia::ui

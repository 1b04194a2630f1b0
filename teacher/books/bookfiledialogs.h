#pragma once

#include <QString>

class QWidget;

namespace orvia::books {

// The book windows' file choices; tests answer them without a dialog.
class BookFileDialogs {
public:
    virtual ~BookFileDialogs() = default;
    // "Välj en bokfil": an existing file, or empty when cancelled.
    virtual QString chooseBookToOpen(const QString &folder) = 0;
    // "Spara som", asking before overwriting: the chosen path, or empty when cancelled.
    virtual QString chooseBookToSave(const QString &folder, const QString &fileName) = 0;
};

class QtBookFileDialogs final : public BookFileDialogs {
public:
    explicit QtBookFileDialogs(QWidget *parent) : m_parent(parent) {}
    QString chooseBookToOpen(const QString &folder) override;
    QString chooseBookToSave(const QString &folder, const QString &fileName) override;

private:
    QWidget *m_parent;
};

} // namespace orvia::books

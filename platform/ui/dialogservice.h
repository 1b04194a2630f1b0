#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QWidget;

namespace orvia::ui {

enum class DialogIcon { Information, Question, Warning, Error };

// Modal questions and notices. Windows take one at construction so tests can answer them.
class DialogService {
public:
    virtual ~DialogService() = default;

    // A modal question with the buttons "Ja" and "Nej"; true for "Ja".
    virtual bool askYesNo(const QString &text, DialogIcon icon = DialogIcon::Question) = 0;
    // A notice with one OK button.
    virtual void notify(const QString &text, DialogIcon icon = DialogIcon::Information) = 0;
    // A notice that waits for nobody: the person goes on with what they do and closes it when
    // they like. By default the same as a notice (services that answer notices at once).
    virtual void inform(const QString &text, DialogIcon icon = DialogIcon::Information)
    {
        notify(text, icon);
    }
    // The standard display of an error nobody handled.
    virtual void showError(const QString &message) = 0;
};

// The production service: QMessageBox with the program's button texts.
class MessageBoxDialogService final : public DialogService {
public:
    explicit MessageBoxDialogService(QWidget *parent = nullptr) : m_parent(parent) {}

    // The boxes' window title; the application's display name when none is set.
    void setTitle(const QString &title) { m_title = title; }

    bool askYesNo(const QString &text, DialogIcon icon) override;
    void notify(const QString &text, DialogIcon icon) override;
    void inform(const QString &text, DialogIcon icon) override;
    void showError(const QString &message) override;

private:
    QString title() const;

    QPointer<QWidget> m_parent;
    QString m_title;
};

} // namespace orvia::ui

#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace orvia::ui {

// Tells a screen reader what a window has just shown. Qt 6.4 sends no announcement of its own
// over AT-SPI, but readers speak a changed description of the control in focus: the text is
// put there, ahead of the control's own description, until the next one replaces it.
class Announcer {
public:
    explicit Announcer(QWidget *window) : m_window(window) {}
    ~Announcer() { giveBack(); }
    Announcer(const Announcer &) = delete;
    Announcer &operator=(const Announcer &) = delete;

    void say(const QString &text);
    // What was said last, as the reader got it.
    QString said() const { return m_said; }

private:
    void giveBack();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    QString m_ownDescription;
    QString m_said;
};

} // namespace orvia::ui

#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace orvia::schoolday {

// How a person's hands reach the program. On an X display: the real pointer and keyboard
// (xdotool), through the window manager, so a click lands on whatever is on top at that point
// of the screen and keys go to the window that has the focus. Without a display: Qt's input
// events through the window that has the focus. Nothing calls a control directly.
class Hands {
public:
    // The hands for the platform the program runs on.
    static Hands &here();
    virtual ~Hands() = default;

    // Clicks at a point of a widget (its middle when none is given). Fails when the point is
    // off the screen or something else covers it there.
    virtual void click(QWidget *widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                       int times = 1) = 0;
    void click(QWidget *widget) { click(widget, centreOf(widget)); }
    void doubleClick(QWidget *widget, QPoint at) { click(widget, at, Qt::LeftButton, 2); }
    // Moves the pointer over a point of a widget (a submenu opens under it).
    virtual void hover(QWidget *widget, QPoint at) = 0;
    // A key, with modifiers, to the window that has the keyboard; fails when none has it.
    virtual void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) = 0;
    // Text typed into the window that has the keyboard.
    virtual void type(const QString &text) = 0;

    static QPoint centreOf(const QWidget *widget);
};

} // namespace orvia::schoolday

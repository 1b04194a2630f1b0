#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace orvia::ui {

class FocusRing;

// A plain, thick frame around whatever has the keyboard focus, in every window of the program.
// The styles mark the focus with a thin, pale line ("Starta" showed only a faint blue outline)
// that a student working with the keys alone cannot follow; this frame is dark blue on a white
// rim, so it shows on any background, the runners' included. Installed on the application once.
class FocusFrame final : public QObject {
    Q_OBJECT
public:
    // A window with this property true gets a frame twice as thick (high contrast).
    static constexpr const char *kThickProperty = "orviaThickFocus";
    // A widget with this property true gets the frame inside its edges (a panel as wide as its
    // window, whose frame outside would be cut off or cross its neighbours).
    static constexpr const char *kInsideProperty = "orviaFocusInside";

    explicit FocusFrame(QObject *parent = nullptr);
    ~FocusFrame() override;

    // The widget the frame is drawn around now (null: none).
    QWidget *target() const { return m_target; }
    // The frame itself, for tests: a child of the target's window.
    QWidget *ring() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_window; // the target's, whose resizing moves the target
    QPointer<FocusRing> m_ring;
};

} // namespace orvia::ui

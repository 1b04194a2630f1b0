#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvia::ui {

// Where a window's client area goes so that the window with its frame lies inside `available`:
// no larger than the area (but never below `minimum`), moved in as little as it takes. A window
// that cannot fit starts at the area's top left, so its title bar and menu stay reachable.
QRect fitInside(const QRect &client, const QMargins &frame, const QRect &available,
                const QSize &minimum = {});

// Where a window that nobody placed goes: its frame centred over `over` (the frame of the window
// it belongs to; an invalid rect: over the available area), then fitted inside the area.
QRect placeOver(const QSize &size, const QMargins &frame, const QRect &over, const QRect &available,
                const QSize &minimum = {});

// Keeps every window the program shows on the available area of its screen: a small screen
// shrinks a window to the screen rather than leaving its edges, menu button or buttons out of
// reach. A window the program did not place itself opens over the window it belongs to (its
// parent, else the active window, else the main window) instead of wherever the window manager
// would put it (openbox: the top left corner). Installed on the application once. The frame a
// window manager adds is known only after the window is mapped, so a window is fitted when it shows
// (with the frame the last framed window had) and once more when its own frame is known; after that
// the person may move it.
class ScreenKeeper final : public QObject {
    Q_OBJECT
public:
    explicit ScreenKeeper(QObject *parent = nullptr);
    ~ScreenKeeper() override;

    // Fits one window now.
    void keep(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepOnceFramed(QWidget *window);
    // Centres a window nobody placed over the window it belongs to.
    void centre(QWidget *window);

    // Until a window manager has framed one window, a frame of a usual size is assumed: a window
    // a little smaller than needed is better than one whose title bar is off the screen.
    QMargins m_lastFrame{4, 32, 4, 4};
};

} // namespace orvia::ui

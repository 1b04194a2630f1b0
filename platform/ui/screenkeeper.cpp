/*
 * Watches show, move and resize events of the whole application and moves or shrinks top-level
 * windows into their screen's available area. A shown window is marked as being placed and fitted
 * at once, then later events or timers fit it again as soon as its frame is known and clear the
 * mark. The last real frame seen is remembered and stands in for windows that have none yet.
 */
#include "platform/ui/screenkeeper.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace orvia::ui {

namespace {

// Set while a window waits for its frame to be known.
constexpr char kPlacing[] = "orviaScreenKeeperPlacing";

// Popups, tooltips and child widgets are left where their owners put them.
bool isPlacedWindow(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::SplashScreen;
}

QMargins frameOf(const QWidget *w)
{
    const QRect client = w->geometry();
    const QRect frame = w->frameGeometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// A start of 900 with length 300 in an area of 1000 from 0 becomes 700. The early return also
// keeps the upper bound of std::clamp from falling below the lower one.
int clampStart(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect fitInside(const QRect &client, const QMargins &frame, const QRect &available,
                const QSize &minimum)
{
    const QRect area = available.marginsRemoved(frame);
    // The minimum is applied last and so wins over the area. With 800x600 available and margins 4,
    // 32, 4, 4 the area is 792x564, and a 1000x500 client becomes 792x500.
    const QSize size = client.size().boundedTo(area.size()).expandedTo(minimum);
    return {clampStart(client.x(), size.width(), area.x(), area.width()),
            clampStart(client.y(), size.height(), area.y(), area.height()), size.width(),
            size.height()};
}

ScreenKeeper::ScreenKeeper(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ScreenKeeper::~ScreenKeeper()
{
    qApp->removeEventFilter(this);
}

void ScreenKeeper::keep(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    // Equal rectangles mean that no frame has been reported yet.
    const bool framed = window->frameGeometry() != window->geometry();
    if (framed)
        m_lastFrame = frameOf(window);
    const QRect wanted = fitInside(window->geometry(), framed ? frameOf(window) : m_lastFrame,
                                   screen->availableGeometry(), window->minimumSize());
    // Setting the geometry sends new move and resize events through the filter, so an unchanged
    // window is left alone.
    if (wanted != window->geometry())
        window->setGeometry(wanted);
}

bool ScreenKeeper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !isPlacedWindow(window))
        return false;
    if (type == QEvent::Show) {
        window->setProperty(kPlacing, true);
        keep(window);
        // The frame may become known without an event of the window's own.
        for (const int ms : {100, 400, 1500})
            QTimer::singleShot(ms, window, [this, window] { keepOnceFramed(window); });
    } else {
        keepOnceFramed(window);
    }
    // The event is only observed; the window still handles it.
    return false;
}

void ScreenKeeper::keepOnceFramed(QWidget *window)
{
    if (!window->property(kPlacing).toBool() || !window->isVisible() ||
        window->frameGeometry() == window->geometry())
        return;
    // The window manager has framed it: the last fit, with the real frame.
    window->setProperty(kPlacing, false);
    // The mark is cleared before this call, because the events it causes come back here through
    // the filter.
    keep(window);
}

} // namespace orvia::ui

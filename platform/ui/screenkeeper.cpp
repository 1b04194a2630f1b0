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
// Set on a window the keeper places itself, each time it shows; the size it was centred with.
constexpr char kCentredSize[] = "orviaScreenKeeperCentredSize";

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

// The window a new window belongs to, visible and not itself.
QWidget *anchorOf(QWidget *window)
{
    const auto usable = [window](QWidget *w) {
        return w && w != window && w->isVisible() && !w->isMinimized() &&
               w->windowType() != Qt::SplashScreen && isPlacedWindow(w);
    };
    if (QWidget *parent = window->parentWidget(); parent && usable(parent->window()))
        return parent->window();
    if (usable(QApplication::activeWindow()))
        return QApplication::activeWindow();
    QWidget *largest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (usable(w) &&
            (!largest || w->width() * w->height() > largest->width() * largest->height()))
            largest = w;
    }
    return largest;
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

QRect placeOver(const QSize &size, const QMargins &frame, const QRect &over, const QRect &available,
                const QSize &minimum)
{
    const QRect target = over.isValid() ? over : available;
    const QSize outer = size.grownBy(frame);
    const QPoint outerTopLeft(target.x() + (target.width() - outer.width()) / 2,
                              target.y() + (target.height() - outer.height()) / 2);
    const QRect client(outerTopLeft + QPoint(frame.left(), frame.top()), size);
    return fitInside(client, frame, available, minimum);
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
        // Placed by the program (moved before it showed): left where it was put. Placed by the
        // keeper before: placed again, over where its window is now.
        if (!window->testAttribute(Qt::WA_Moved) || window->property(kCentredSize).isValid())
            centre(window);
        keep(window);
        // The frame may become known without an event of the window's own.
        for (const int ms : {100, 400, 1500})
            QTimer::singleShot(ms, window, [this, window] { keepOnceFramed(window); });
    } else {
        keepOnceFramed(window);
    }
    return false;
}

void ScreenKeeper::keepOnceFramed(QWidget *window)
{
    if (!window->property(kPlacing).toBool() || !window->isVisible() ||
        window->frameGeometry() == window->geometry())
        return;
    // The window manager has framed it: the last fit, with the real frame. A window that sized
    // itself as it showed (a message box does) is centred again for its real size.
    window->setProperty(kPlacing, false);
    const QVariant centredSize = window->property(kCentredSize);
    if (centredSize.isValid() && centredSize.toSize() != window->size())
        centre(window);
    keep(window);
}

void ScreenKeeper::centre(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QWidget *anchor = anchorOf(window);
    const bool framed = window->frameGeometry() != window->geometry();
    const QRect wanted =
        placeOver(window->size(), framed ? frameOf(window) : m_lastFrame,
                  anchor ? anchor->frameGeometry() : QRect(),
                  (anchor ? anchor->screen() : screen)->availableGeometry(), window->minimumSize());
    window->setProperty(kCentredSize, wanted.size());
    if (wanted != window->geometry())
        window->setGeometry(wanted);
}

} // namespace orvia::ui

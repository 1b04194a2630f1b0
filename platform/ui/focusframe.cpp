#include "platform/ui/focusframe.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

namespace orvia::ui {

namespace {

constexpr int kWidth = 3; // the dark line
constexpr int kRim = 1;   // the white line outside it

int rimOf(const QWidget *window)
{
    return window->property(FocusFrame::kThickProperty).toBool() ? 2 * kRim : kRim;
}

int outsetOf(const QWidget *window)
{
    const int thick = window->property(FocusFrame::kThickProperty).toBool() ? 2 : 1;
    return thick * (kWidth + kRim);
}

} // namespace

// The frame's widget: a child of the focused widget's window, over its siblings, letting the
// mouse through.
class FocusRing final : public QWidget {
public:
    explicit FocusRing(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The inside is masked out: only the white rim and the dark line are drawn.
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const int rim = rimOf(parentWidget());
        p.fillRect(rect().adjusted(rim, rim, -rim, -rim), QColor(0x00, 0x4c, 0xbf));
    }
};

FocusFrame::FocusFrame(QObject *parent) : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
}

FocusFrame::~FocusFrame()
{
    if (m_ring)
        delete m_ring.data();
}

QWidget *FocusFrame::ring() const
{
    return m_ring;
}

void FocusFrame::follow(QWidget *focused)
{
    if (m_target)
        m_target->removeEventFilter(this);
    // A popup (a menu, a combo box's list) marks its own current entry.
    const bool framed =
        focused && !(focused->window()->windowType() == Qt::Popup) && focused->window() != focused;
    m_target = framed ? focused : nullptr;
    if (!m_target) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    m_target->installEventFilter(this);
    QWidget *window = m_target->window();
    if (m_window != window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        window->installEventFilter(this);
    }
    if (!m_ring || m_ring->parentWidget() != window) {
        if (m_ring) {
            // Hidden at once: a modal window's own event loop deletes nothing posted before it.
            m_ring->hide();
            m_ring->deleteLater();
        }
        m_ring = new FocusRing(window);
    }
    place();
}

void FocusFrame::place()
{
    if (!m_target || !m_ring)
        return;
    if (!m_target->isVisible()) {
        m_ring->hide();
        return;
    }
    QWidget *window = m_ring->parentWidget();
    QRect inside = m_target->rect();
    // A tab bar has the focus for the tab it shows: the frame goes round that tab.
    if (const auto *tabs = qobject_cast<const QTabBar *>(m_target.data());
        tabs && tabs->currentIndex() >= 0)
        inside = tabs->tabRect(tabs->currentIndex());
    const QRect around(m_target->mapTo(window, inside.topLeft()), inside.size());
    const int outset = outsetOf(window);
    const bool within = m_target->property(kInsideProperty).toBool();
    const QRect frame = within ? around : around.adjusted(-outset, -outset, outset, outset);
    // Each step only when it changes something: a change repaints what lies under the ring.
    if (m_ring->geometry() != frame) {
        m_ring->setGeometry(frame);
        // Only the rim is painted: the widget inside stays as it is, masked out of the ring.
        m_ring->setMask(
            QRegion(m_ring->rect())
                .subtracted(QRegion(m_ring->rect().adjusted(outset, outset, -outset, -outset))));
    }
    if (window->children().constLast() != m_ring)
        m_ring->raise();
    if (!m_ring->isVisible())
        m_ring->show();
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target || (watched == m_window && event->type() == QEvent::Resize)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // After the layout has settled.
            QTimer::singleShot(0, this, &FocusFrame::place);
            break;
        case QEvent::Paint: // a tab bar's current tab may have moved
            if (qobject_cast<QTabBar *>(watched))
                QTimer::singleShot(0, this, &FocusFrame::place);
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace orvia::ui

/*
 * Shows how far the start of a session has come and keeps out of the way of modal windows. The
 * caller drives the bar and the status text through step(), while painting draws a fixed picture
 * beneath them. While the splash is wanted, it filters the whole application's events: a modal
 * window that shows hides it, and the end of the last one brings it back. m_steppedAsideFor tells
 * the show and hide handlers whether a change is the filter's own or the caller's.
 */
#include "app/session/twelcomebild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace orvia {

TWelcomeBild::TWelcomeBild(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TWelcomeBild"));
    setFixedSize(641, 452);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(0, height() - 14, width(), 14);
    // Moves only while the program runs its events: a sign that it has not stopped.
    m_alive = new QProgressBar(this);
    m_alive->setObjectName(QStringLiteral("ActivityIndicator"));
    m_alive->setRange(0, 0);
    m_alive->setTextVisible(false);
    m_alive->setGeometry(width() / 2 - 80, height() - 62, 160, 8);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    m_status->setGeometry(0, height() - 48, width(), 28);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TWelcomeBild::~TWelcomeBild()
{
    qApp->removeEventFilter(this);
}

void TWelcomeBild::step()
{
    // Starting from 0, the tenth call reaches 100 and later calls leave the bar full.
    m_progress->setValue(std::min(100, m_progress->value() + 10));
}

void TWelcomeBild::step(const QString &waitingFor)
{
    step();
    m_status->setText(waitingFor);
}

int TWelcomeBild::progress() const
{
    return m_progress->value();
}

QString TWelcomeBild::waitingFor() const
{
    return m_status->text();
}

void TWelcomeBild::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_steppedAsideFor) {
        m_wanted = true;
        qApp->installEventFilter(this);
    }
}

void TWelcomeBild::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hide made by the filter must leave m_wanted and the filter in place, or the end of the
    // modal window would go unseen and the splash would not return.
    if (!m_steppedAsideFor) {
        m_wanted = false;
        qApp->removeEventFilter(this);
    }
}

bool TWelcomeBild::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w == this || !w->isWindow())
        return false;
    if (event->type() == QEvent::Show && w->isModal() && !m_steppedAsideFor) {
        // Set before hide(), because hideEvent() runs inside that call and reads it.
        m_steppedAsideFor = w;
        hide();
    } else if (event->type() == QEvent::Hide && w == m_steppedAsideFor) {
        // Another modal window may still be up (a notice after a question).
        QWidget *next = QApplication::activeModalWidget();
        // The window being hidden can still be reported as the active modal one, so it is ruled
        // out by name. If a notice is up when a question closes, the splash now waits for the
        // notice.
        m_steppedAsideFor = next && next != w && next->isVisible() ? next : nullptr;
        if (!m_steppedAsideFor && m_wanted)
            show();
    }
    return false;
}

void TWelcomeBild::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1e, 0x5a, 0x9c));
    sky.setColorAt(1, QColor(0x8c, 0xc8, 0xee));
    p.fillRect(rect(), sky);
    // An open book under the slogan.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    // The two pages mirror each other in the fixed width of 641: 150 pixels stay free on the left,
    // and 641 - (331 + 160) = 150 on the right.
    p.drawRoundedRect(QRectF(150, 230, 160, 110), 8, 8);
    p.drawRoundedRect(QRectF(331, 230, 160, 110), 8, 8);
    p.setPen(QPen(QColor(0x1e, 0x5a, 0x9c, 120), 3));
    for (int line = 0; line < 4; ++line) {
        p.drawLine(170, 255 + line * 20, 290, 255 + line * 20);
        p.drawLine(351, 255 + line * 20, 471, 255 + line * 20);
    }

    QFont font(QStringLiteral("Verdana"), 24, QFont::Bold);
    p.setFont(font);
    const QString slogan = QStringLiteral("Träna läsflyt med Orvia Program");
    const QRect textRect(0, 90, width(), 60);
    // The lettering with its reflection below.
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignCenter, slogan);
    p.save();
    // Together with the flip below, this maps y to 2 * 149 + 4 - y. The text's rows 90 to 149 land
    // on 212 to 153, just under the lettering and above the book at 230.
    p.translate(0, 2 * textRect.bottom() + 4);
    p.scale(1, -1);
    p.setPen(QColor(255, 255, 255, 70));
    p.drawText(textRect, Qt::AlignCenter, slogan);
    p.restore();
}

void TWelcomeBild::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

} // namespace orvia

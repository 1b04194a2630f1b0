/*
 * Shows a row of text pieces one at a time, each to the right of the one before, at a fixed
 * interval. showFor sets the interval, showEvent resets to the start text and starts the timer,
 * and each tick puts up the next piece until the dialog closes itself.
 */
#include "student/tvisatidform.h"

#include "student/studenttexts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace orvia {

namespace t = texts::student;

TVisaTidForm::TVisaTidForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TVisaTidForm"));
    setWindowTitle(t::timeTestCaption);
    setStyleSheet(QStringLiteral("#TVisaTidForm { background: #1e3cb4; }"
                                 "QLabel { color: white; }"));
    setFixedSize(520, 140);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont f = font();
    f.setPointSize(24);
    f.setBold(true);
    m_label->setFont(f);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TVisaTidForm::tick);
}

// A dialog that is already visible is hidden first, since show would otherwise cause no show event
// and the sequence would not start over.
void TVisaTidForm::showFor(int ms)
{
    m_timer->stop();
    m_timer->setInterval(ms);
    if (isVisible())
        hide();
    show();
}

void TVisaTidForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_piece = 0;
    m_label->setText(t::timeTestStart);
    m_label->adjustSize();
    m_label->move(40, (height() - m_label->height()) / 2);
    m_label->show();
    m_timer->start();
}

// With an interval of 200 ms and three pieces, the start text stands from 0, the pieces come at
// 200, 400 and 600, and the tick at 800 closes the dialog, so the last piece also gets its full
// time.
void TVisaTidForm::tick()
{
    if (m_piece >= t::timeTestPieces.size()) {
        m_timer->stop();
        close();
        return;
    }
    m_label->hide();
    // Moved before the text changes, because the step is the width of the old piece: a label at x
    // 40 that is 60 wide puts the next one at 100.
    m_label->move(m_label->x() + m_label->width(), m_label->y());
    m_label->setText(t::timeTestPieces[m_piece++]);
    m_label->adjustSize();
    m_label->show();
}

void TVisaTidForm::keyPressEvent(QKeyEvent *event)
{
    event->ignore(); // accepts no input, not even Escape
}

} // namespace orvia

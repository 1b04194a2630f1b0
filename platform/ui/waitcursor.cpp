/*
 * Pushes one override cursor and pops it once: the flag keeps the destructor from popping again
 * after an early restore().
 */
#include "platform/ui/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace orvia::ui {

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_active = true;
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (!m_active)
        return;
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace orvia::ui

/*
 * Passes a text to a screen reader through the accessible description of the window's focused
 * widget, or of the window itself, and restores the widget's own description once another target
 * is used or the announcer is destroyed.
 */
#include "platform/ui/announcer.h"

#include <QAccessible>
#include <QWidget>

namespace orvia::ui {

void Announcer::say(const QString &text)
{
    if (!m_window)
        return;
    QWidget *target = m_window->focusWidget();
    if (!target || target->window() != m_window->window())
        target = m_window;
    if (target != m_target) {
        giveBack();
        m_target = target;
        // Read only when the target changes: after that the description already holds an
        // announcement.
        m_ownDescription = target->accessibleDescription();
    }
    m_said = text;
    target->setAccessibleDescription(
        m_ownDescription.isEmpty() ? text : text + QStringLiteral(" – ") + m_ownDescription);
    // The same words twice are a change a reader would not hear without the event.
    QAccessibleEvent changed(target, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void Announcer::giveBack()
{
    if (m_target)
        m_target->setAccessibleDescription(m_ownDescription);
    m_target.clear();
}

} // namespace orvia::ui

/*
 * Catches Ctrl+Tab and Ctrl+Shift+Tab before a non-editable combo box inside the tab widget gets
 * them, and sends them to the tab widget instead.
 */
#include "platform/ui/pagekeys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabWidget>

namespace orvia::ui {

PageKeys::PageKeys(QTabWidget *pages) : QObject(pages), m_pages(pages)
{
    qApp->installEventFilter(this);
}

bool PageKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Shift is left out of the mask, so Ctrl+Shift+Tab, which arrives as Backtab, passes the test
    // below.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers != Qt::ControlModifier ||
        (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
        return false;
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (!combo || combo->isEditable() || !m_pages->isAncestorOf(combo))
        return false;
    QKeyEvent turn(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    // This event meets the filter again, but its receiver is no combo box, so it goes through.
    QCoreApplication::sendEvent(m_pages, &turn);
    return true;
}

} // namespace orvia::ui

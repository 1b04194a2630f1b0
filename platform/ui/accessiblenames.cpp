/*
 * Gives widgets the accessible names that a screen reader speaks, set by a page directly or
 * derived from a hint. An event filter on the application handles shows and tooltip changes, takes
 * a hint from hintOf and sets it as the name. It also records that name in a property, so a later
 * event can tell a derived name from one a page set. Label and hint texts pass through wordsOf
 * first.
 */
#include "platform/ui/accessiblenames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orvia::ui {

namespace {

// Turns "&Namn :" into "Namn": the mnemonic mark goes, then the colon, and the second trim takes
// the space that stood before it.
QString wordsOf(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

void nameFor(QWidget *control, const QString &name, const QString &description)
{
    control->setAccessibleName(name);
    // An empty description leaves an earlier one in place.
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

void labelFor(QLabel *label, QWidget *field)
{
    label->setBuddy(field);
    field->setAccessibleName(wordsOf(label->text()));
}

AccessibleNames::AccessibleNames(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

AccessibleNames::~AccessibleNames()
{
    qApp->removeEventFilter(this);
}

QString AccessibleNames::fallbackName(const QWidget *w)
{
    return w->accessibleName().isEmpty() ? hintOf(w) : QString();
}

QString AccessibleNames::hintOf(const QWidget *w)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        // One or two characters, such as "+", count as a picture. The raw text is measured, so a
        // mnemonic mark counts too.
        if (wordsOf(button->text()).isEmpty() || button->text().size() <= 2)
            return wordsOf(button->toolTip());
        return {};
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return wordsOf(line->placeholderText().isEmpty() ? line->toolTip()
                                                         : line->placeholderText());
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return wordsOf(plain->placeholderText().isEmpty() ? plain->toolTip()
                                                          : plain->placeholderText());
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return wordsOf(rich->placeholderText().isEmpty() ? rich->toolTip()
                                                         : rich->placeholderText());
    if (qobject_cast<const QAbstractItemView *>(w))
        return wordsOf(w->toolTip());
    return {};
}

bool AccessibleNames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::ToolTipChange)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    // A name taken from a hint follows the hint (the connection button's says how it stands).
    constexpr char kFromHint[] = "orviaNameFromHint";
    const QString current = w->accessibleName();
    // A name that differs from the recorded one came from a page and stays.
    if (!current.isEmpty() && w->property(kFromHint).toString() != current)
        return false;
    const QString name = hintOf(w);
    // An empty hint keeps the earlier derived name.
    if (!name.isEmpty() && name != current) {
        w->setAccessibleName(name);
        w->setProperty(kFromHint, name);
    }
    return false;
}

} // namespace orvia::ui

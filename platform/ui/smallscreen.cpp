/*
 * Puts a check box and a separate word-wrapping label side by side in a new row widget. The label
 * forwards clicks to the box and follows its enabled state through an event filter.
 */
#include "platform/ui/smallscreen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace orvia::ui {

namespace {

// The text of a check box: a click on it is a click on the box.
class BoxText final : public QLabel {
public:
    BoxText(const QString &text, QCheckBox *box, QWidget *parent) : QLabel(text, parent), m_box(box)
    {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setBuddy(box);
        setEnabled(box->isEnabled());
        box->installEventFilter(this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the label does nothing, so a press can be called off by dragging away,
        // as on a button.
        if (event->button() == Qt::LeftButton && m_box->isEnabled() &&
            rect().contains(event->pos()))
            m_box->click();
        QLabel::mouseReleaseEvent(event);
    }
    // The text greys with its box.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box && event->type() == QEvent::EnabledChange)
            setEnabled(m_box->isEnabled());
        return false;
    }

private:
    QCheckBox *m_box;
};

} // namespace

QWidget *withWrappingText(QCheckBox *box, const QString &text)
{
    // The row takes the box's old parent, which must be read before the box is moved into the row.
    auto *row = new QWidget(box->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    box->setParent(row);
    // Cleared so that the text is not drawn twice.
    box->setText(QString());
    box->setAccessibleName(text);
    layout->addWidget(box, 0, Qt::AlignTop);
    layout->addWidget(new BoxText(text, box, row), 1);
    return row;
}

} // namespace orvia::ui

/*
 * Shows the typed text as "X" through a style of its own and compares the whole text with the lock
 * code on every change, so one character too many locks again.
 */
#include "admin/lockfield.h"

#include <QProxyStyle>

namespace orvia::admin {

namespace {

class XMaskStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 'X';
        // With no delay the last typed character is masked at once, also where the platform's
        // style would show it for a moment.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

LockField::LockField(QString lockCode, const QString &hint, QWidget *parent)
    : QLineEdit(parent), m_lockCode(std::move(lockCode))
{
    auto *style = new XMaskStyle;
    // QWidget::setStyle takes no ownership; as a child the style is deleted together with the
    // field.
    style->setParent(this);
    setStyle(style);
    setEchoMode(QLineEdit::Password);
    setToolTip(hint);
    setAccessibleName(QStringLiteral("Låskod"));
    setAccessibleDescription(hint);
    setMaximumWidth(140);
    // An empty lock code in the settings never unlocks.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        Q_EMIT unlockedChanged(!m_lockCode.isEmpty() && text == m_lockCode);
    });
}

} // namespace orvia::admin

/*
 * Shows a modal window while a request runs and lets the user cancel it. begin() stores the cancel
 * callback and shows the window, progress() updates the bar and text, and end() drops the callback
 * and hides the window. The stored callback is also the state: while it is empty, reject() does
 * nothing.
 */
#include "app/requestwaitdialog.h"

#include "platform/ui/accessiblenames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

RequestWaitDialog::RequestWaitDialog(QWidget *parent)
    : QDialog(parent), m_status(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_cancelButton(new QPushButton(QStringLiteral("Avbryt"), this))
{
    setObjectName(QStringLiteral("RequestWaitDialog"));
    setWindowTitle(QStringLiteral("Orvia"));
    setWindowModality(Qt::ApplicationModal);
    // A wait has no size to change: a title and the close box, which cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Väntar på svar från servern …"), this);
    layout->addWidget(heading);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    ui::nameFor(m_bar, QStringLiteral("Hämtat"));
    layout->addWidget(m_bar);
    m_status->setObjectName(QStringLiteral("RequestWaitStatus"));
    layout->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancelButton->setObjectName(QStringLiteral("RequestWaitCancel"));
    m_cancelButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, &RequestWaitDialog::reject);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
}

// A total of zero or less counts as unknown and is left out. SI units step by 1000, so 1500000 of
// 3000000 bytes reads as 1.5 MB of 3.0 MB, in the locale's number format.
QString RequestWaitDialog::receivedText(qint64 received, qint64 total)
{
    const QLocale locale;
    const auto size = [&](qint64 bytes) {
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
    };
    if (received <= 0)
        return QStringLiteral("Servern arbetar med svaret.");
    if (total > 0)
        return QStringLiteral("Tagit emot %1 av %2.").arg(size(received), size(total));
    return QStringLiteral("Tagit emot %1.").arg(size(received));
}

void RequestWaitDialog::begin(std::function<void()> cancel)
{
    m_cancel = std::move(cancel);
    m_cancelButton->setEnabled(true);
    m_bar->setRange(0, 0); // busy until the answer's length is known
    // The total of -1 keeps the busy range and replaces the text of an earlier wait.
    progress(0, -1);
    show();
    raise();
    activateWindow();
    m_cancelButton->setFocus();
}

void RequestWaitDialog::progress(qint64 received, qint64 total)
{
    if (total > 0) {
        // In thousandths, so that answers past 2 GB fit the bar's int range.
        m_bar->setRange(0, 1000);
        // 500 of 2000 bytes gives 250; the cap holds the bar at full if more arrives than
        // announced.
        m_bar->setValue(int(std::min<qint64>(1000, received * 1000 / total)));
    }
    m_status->setText(receivedText(received, total));
}

void RequestWaitDialog::end()
{
    m_cancel = {};
    hide();
}

void RequestWaitDialog::reject()
{
    // The base reject() is not called, so the window stays up until end() hides it.
    if (!m_cancel)
        return;
    m_status->setText(QStringLiteral("Avbryter …"));
    m_cancelButton->setEnabled(false);
    // Emptied before the call, so a callback that leads back to reject() or end() finds nothing
    // left to cancel.
    std::exchange(m_cancel, {})();
}

} // namespace orvia

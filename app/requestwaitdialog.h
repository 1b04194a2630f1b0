#pragma once

#include "platform/net/httpclient.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvia {

// "Väntar på servern": shown for a request that has taken more than a second, with how much
// of the answer has come and "Avbryt". Modal, so nothing else can be clicked meanwhile.
class RequestWaitDialog final : public QDialog, public net::WaitIndicator {
public:
    explicit RequestWaitDialog(QWidget *parent);

    void begin(std::function<void()> cancel) override;
    void progress(qint64 received, qint64 total) override;
    void end() override;

    static QString receivedText(qint64 received, qint64 total);

protected:
    void reject() override; // Escape and the close box cancel, as "Avbryt" does

private:
    std::function<void()> m_cancel;
    QLabel *m_status;
    QProgressBar *m_bar;
    QPushButton *m_cancelButton;
};

} // namespace orvia

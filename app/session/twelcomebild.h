#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvia {

// The splash shown while a session starts: borderless, centred, a picture with the program's
// slogan, what the start is waiting for, a sign of life while it waits, and a progress bar
// along the bottom. The user cannot close it. It steps aside while any modal window shows (a
// question, the account chooser), so that window is never hidden behind it.
class TWelcomeBild : public QWidget {
    Q_OBJECT
public:
    explicit TWelcomeBild(QWidget *parent = nullptr);
    ~TWelcomeBild() override;

    void step(); // one step of 10 on 0..100
    // A step that says what comes next ("Loggar in …").
    void step(const QString &waitingFor);
    int progress() const;
    QString waitingFor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QProgressBar *m_progress = nullptr;
    QProgressBar *m_alive = nullptr;
    QLabel *m_status = nullptr;
    bool m_wanted = false;               // shown by the session start, whoever hid it since
    QPointer<QWidget> m_steppedAsideFor; // the modal window it makes way for
};

} // namespace orvia

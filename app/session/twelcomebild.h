#pragma once

#include <QWidget>

class QProgressBar;

namespace orvia {

// The splash shown while a session starts: borderless, centred, a picture with the program's
// slogan and a progress bar along the bottom. The user cannot close it.
class TWelcomeBild : public QWidget {
    Q_OBJECT
public:
    explicit TWelcomeBild(QWidget *parent = nullptr);

    void step(); // one step of 10 on 0..100
    int progress() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QProgressBar *m_progress = nullptr;
};

} // namespace orvia

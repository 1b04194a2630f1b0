#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace orvia {

// "Visa tidval": flashes "millisekunder" piece by piece, each piece for the chosen display
// time, so the student sees how long a time is. Takes no input and closes by itself.
class TVisaTidForm : public QDialog {
    Q_OBJECT
public:
    explicit TVisaTidForm(QWidget *parent = nullptr);

    // Shows the dialog without waiting for it; each piece stays `ms` milliseconds.
    void showFor(int ms);
    QLabel *label() const { return m_label; }
    QTimer *timer() const { return m_timer; }
    // One tick of the timer (tests step it by hand).
    void tick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label;
    QTimer *m_timer;
    int m_piece = 0;
};

} // namespace orvia

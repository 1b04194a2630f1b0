#pragma once

#include <QDialog>

class QLabel;

namespace orvia {

// "Är du beredd ?": the ready dialog before every session; "Ja" starts, anything else stops.
class TInfoDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlgForm(QWidget *parent = nullptr);
    void setWordCount(int words);
    QLabel *textLabel() const { return m_text; }
    static QString textFor(int words);

private:
    QLabel *m_text = nullptr;
};

} // namespace orvia

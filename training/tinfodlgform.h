#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace orvia {

// "Är du beredd ?": the ready dialog before every session; "Ja" starts, anything else stops.
class TInfoDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlgForm(QWidget *parent = nullptr);
    void setWordCount(int words);
    QLabel *textLabel() const { return m_text; }
    static QString textFor(int words);
    // "Läs upp" says the question and the text with this; without it the button is hidden.
    void setReadAloud(std::function<void(const QString &)> readAloud);
    // What "Läs upp" says.
    QString spokenText() const;

private:
    QLabel *m_heading = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_readAloud = nullptr;
    std::function<void(const QString &)> m_say;
};

} // namespace orvia

#pragma once

#include <QDialog>

class QLabel;

namespace orvia {

// "Programversion": the product name and the program's version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    void setVersionText(const QString &text);
    QLabel *versionLabel() const { return m_version; }

private:
    QLabel *m_version = nullptr;
};

} // namespace orvia

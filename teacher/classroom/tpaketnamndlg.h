#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orvia {

namespace dataset {
class Dataset;
}

// "Namn på övningspaket": the chosen package's name, edited in place. There is no cancel:
// whatever the box holds when the dialog closes stays in the row.
class TPaketNamnDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPaketNamnDlg(dataset::Dataset *packages, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QPushButton *okButton() const { return m_ok; }

private:
    QLineEdit *m_name;
    QPushButton *m_ok;
};

} // namespace orvia

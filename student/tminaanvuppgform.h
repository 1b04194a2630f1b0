#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace orvia {

namespace dataset {
class Dataset;
}
namespace speech {
class AlertSound;
}
namespace ui {
class DialogService;
}

// "Mina användaruppgifter": the logged-in user edits the own account record (MinaAnvUppgCDS).
// The close box and Escape act as "Avbryt", so an edit never waits to be sent at logout.
class TMinaAnvUppgForm : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        dataset::Dataset *account = nullptr; // MinaAnvUppgCDS
        ui::DialogService *dialogs = nullptr;
        speech::AlertSound *alert = nullptr;
        int role = 0;
    };

    explicit TMinaAnvUppgForm(Dependencies dependencies, QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_name; }
    QStatusBar *statusBar() const { return m_status; }

    void OKBtnClick();
    void AvbrytBtnClick();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void markName(bool wrong);

    Dependencies m_d;
    QLineEdit *m_name = nullptr;
    QLabel *m_teacherIdLabel = nullptr;
    QLabel *m_teacherId = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QStatusBar *m_status = nullptr;
};

} // namespace orvia

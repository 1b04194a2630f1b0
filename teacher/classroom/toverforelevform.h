#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvia {

class TClientModule1;
namespace ui {
class DialogService;
}

// "Överlämna elev till annan lärare": hands the chosen student of "Mina elever" over to another
// teacher of the organisation, named by that teacher's ID typed twice. Not modal.
class TOverforElevForm : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        ui::DialogService *dialogs = nullptr;
        // After the dialog closed: the lists that show the teacher's students load again.
        std::function<void()> closed;
    };

    explicit TOverforElevForm(Dependencies dependencies, QWidget *parent = nullptr);

    QLineEdit *idEdit() const { return m_id; }
    QLineEdit *repeatEdit() const { return m_repeat; }
    QLabel *studentLabel() const { return m_student; }

    void OverlamnaBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Dependencies m_d;
    QLabel *m_student = nullptr;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_repeat = nullptr;
    QPushButton *m_handOver = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace orvia

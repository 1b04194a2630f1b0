#pragma once

#include <QDialog>

class QTableView;

namespace orvia {

namespace dataset {
class Dataset;
class DatasetTableModel;
} // namespace dataset
namespace ui {
class DialogService;
}
class LoginFiles;

// The chooser shown when the login file holds several accounts; on OK, LoginCDS stands on the
// chosen row. Its list's context menu removes an account from the login file.
class TValjLoginForm : public QDialog {
    Q_OBJECT
public:
    TValjLoginForm(dataset::Dataset &logins, LoginFiles &files, ui::DialogService &dialogs,
                   QWidget *parent = nullptr);

    QTableView *list() const { return m_list; }
    // The context entry "Ta bort användare" for the current row.
    void removeCurrentUser();

private:
    dataset::Dataset &m_logins;
    LoginFiles &m_files;
    ui::DialogService &m_dialogs;
    QTableView *m_list = nullptr;
};

} // namespace orvia

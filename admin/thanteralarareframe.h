#pragma once

#include "admin/newteacherdialog.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvia {

class TClientModule1;
namespace speech {
class AlertSound;
}
namespace ui {
class DialogService;
class StyledGrid;
class WaitCursor;
} // namespace ui

namespace admin {

class CredentialIssuer;
class LockField;
struct AccountHolder;

// "Lärare och Inloggningskonton": the organisation's student accounts with their managing
// teachers on the left, the teachers with their own login accounts on the right.
class THanteraLarareFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        CredentialIssuer *issuer = nullptr;
        ui::DialogService *dialogs = nullptr;
        speech::AlertSound *alert = nullptr;
        QString lockCode;
        std::function<QString()> organisation;
        std::function<QString(QWidget *parent, const QString &suggestedName)> chooseSaveFile;
        // The new teacher's details, or nothing; NewTeacherDialog when not given.
        std::function<std::optional<NewTeacher>(QWidget *parent)> askNewTeacher;
        // Where a student's data goes, or empty.
        std::function<QString(QWidget *parent, const QString &title)> chooseFolder;
    };

    explicit THanteraLarareFrame(Dependencies dependencies, QWidget *parent = nullptr);

    void TillhorLarareComboChange();
    void ElevAktFilBtnClick();
    void BytNyckelBtnClick();
    void NollStallKontotBtnClick();
    void SparaCDSBtnClick();
    void LarareSparaFilBtnClick();
    void LarareBytaAktFilBtnClick();
    void NyLarareBtnClick();
    void AvslutaLarareBtnClick();
    void ElevExportBtnClick();

    ui::StyledGrid *studentGrid() const { return m_studentGrid; }
    ui::StyledGrid *teacherGrid() const { return m_teacherGrid; }
    // The teacher record is on the same teacher as the login-account row.
    bool teacherInStep() const;

private:
    // The teacher record's pending change sent; false, with the server's reason shown and the
    // change undone, when it was refused.
    bool applyTeacherChange(ui::WaitCursor &wait);
    void refreshTeacherLists();
    void buildStudentSide(QWidget *side);
    void buildTeacherSide(QWidget *side);
    void onStudentAccountScrolled();
    void onTeacherScrolled();
    // Saves a credential file for the holder after the save dialog; false when cancelled.
    bool saveCredentialFile(const AccountHolder &holder);
    bool requireTeacherInStep();

    Dependencies m_d;
    ui::StyledGrid *m_studentGrid = nullptr;
    QLabel *m_studentCount = nullptr;
    QLabel *m_accountDescription = nullptr;
    QLabel *m_accountStudent = nullptr;
    QComboBox *m_teachersCombo = nullptr;
    QPushButton *m_studentFile = nullptr;
    LockField *m_studentLock = nullptr;
    QPushButton *m_renewStudent = nullptr;
    QPushButton *m_freeStudent = nullptr;
    QPushButton *m_exportStudent = nullptr;

    ui::StyledGrid *m_teacherGrid = nullptr;
    QLabel *m_teacherCount = nullptr;
    QLabel *m_teacherName = nullptr;
    QWidget *m_teacherFields = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_saveTeacher = nullptr;
    QPushButton *m_teacherFile = nullptr;
    LockField *m_teacherLock = nullptr;
    QPushButton *m_renewTeacher = nullptr;
    QPushButton *m_retireTeacher = nullptr;
};

} // namespace admin
} // namespace orvia

#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orvia {

class TClientModule1;
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

namespace admin {

class CodeFileStore;
class CredentialIssuer;
class LockField;
class TSparaElevInloggForm;

// "Inloggningskonton": the login accounts a teacher hands out to his or her students.
class TElevKontonFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        CredentialIssuer *issuer = nullptr;
        CodeFileStore *codeFiles = nullptr; // null or not open without a sound store
        ui::DialogService *dialogs = nullptr;
        QString lockCode;
        std::function<QString()> organisation;
        std::function<QString(QWidget *parent, const QString &suggestedName)> chooseSaveFile;
        // A student lost the account: the training-setup page updates its student pick list.
        std::function<void()> studentFreed;
    };

    explicit TElevKontonFrame(Dependencies dependencies, QWidget *parent = nullptr);

    void KontoElevComboChange();
    void SparaInloggBtnClick();
    void NollStallKontotBtnClick();
    void BytNyckelBtnClick();

    TSparaElevInloggForm *issuingDialog() const { return m_issuing; }
    ui::StyledGrid *grid() const { return m_grid; }

private:
    void build();
    void onAccountScrolled();
    void lockButtons();
    void openIssuingDialog();

    Dependencies m_d;
    ui::StyledGrid *m_grid = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_chooseLabel = nullptr;
    QComboBox *m_students = nullptr;
    QPushButton *m_issue = nullptr;
    LockField *m_lock = nullptr;
    QPushButton *m_free = nullptr;
    QPushButton *m_renew = nullptr;
    TSparaElevInloggForm *m_issuing = nullptr;
};

} // namespace admin
} // namespace orvia

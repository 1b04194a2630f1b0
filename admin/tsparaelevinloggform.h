#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvia {

class TClientModule1;
namespace ui {
class DialogService;
}

namespace admin {

class CodeFileStore;
class CredentialIssuer;

// "Elevens inloggningsuppgifter": the credentials of the current account of MinaElevInloggCDS,
// handed out as a login code or as a credential file. Holds nothing between showings.
class TSparaElevInloggForm : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        CredentialIssuer *issuer = nullptr;
        CodeFileStore *codeFiles = nullptr; // null or not open: no sound store, no codes
        ui::DialogService *dialogs = nullptr;
        std::function<QString()> organisation; // markn
        // Where to save a credential file (the login-file save dialog); empty when cancelled.
        std::function<QString(QWidget *parent, const QString &suggestedName)> chooseSaveFile;
    };

    explicit TSparaElevInloggForm(Dependencies dependencies, QWidget *parent = nullptr);

    void SkapaKodBtnClick();
    void SparaFilBtnClick();
    void KopieraBtnClick();

    QPlainTextEdit *textBox() const { return m_text; }
    QPushButton *createCodeButton() const { return m_createCode; }
    QPushButton *saveFileButton() const { return m_saveFile; }
    QPushButton *copyButton() const { return m_copy; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString studentName() const;

    Dependencies m_d;
    QLabel *m_description = nullptr;
    QLabel *m_student = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_createCode = nullptr;
    QPushButton *m_saveFile = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace admin
} // namespace orvia

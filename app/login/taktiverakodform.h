#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orvia {

struct ClientEnvironment;
class LoginFiles;
namespace net {
class HttpClient;
}
namespace ui {
class DialogService;
}

// "Aktivera automatisk inloggning med kod": a pasted login code names a credential file in the
// sound store, which is fetched and activated.
class TAktiveraKodForm : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString codeKey;       // the installation's 15-character key
        QString soundStoreUrl; // base URL of the sound store
        const ClientEnvironment *environment = nullptr;
        net::HttpClient *http = nullptr;
        LoginFiles *files = nullptr;
        ui::DialogService *dialogs = nullptr;
    };

    explicit TAktiveraKodForm(Context context, QWidget *parent = nullptr);

    QPlainTextEdit *codeBox() const { return m_code; }
    QPushButton *activateButton() const { return m_activate; }
    QPushButton *pasteButton() const { return m_paste; }
    // Says what is wrong with the text in the box; hidden while nothing is.
    QLabel *problemLabel() const { return m_problem; }
    QProgressBar *busyIndicator() const { return m_busy; }

    void paste();
    void activate();

    // The private folders ("kod-XXXXXX") an activation keeps its download in. One left by a run
    // that was killed still holds an account's secret; the start removes them.
    static void removeLeftovers(const QString &tempFolder);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void textChanged();

    Context m_context;
    QPlainTextEdit *m_code = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_paste = nullptr;
    QPushButton *m_activate = nullptr;
    QPushButton *m_cancel = nullptr;
    QProgressBar *m_busy = nullptr;
};

} // namespace orvia

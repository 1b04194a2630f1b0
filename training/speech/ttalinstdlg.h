#pragma once

#include <QDialog>

#include <functional>

class QAbstractSlider;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QStatusBar;

namespace orvia {

class SpeechState;

namespace dataset {
class Dataset;
}

// "Talinställningar": the computer's speech settings row (LjudIniCDS) with the voice list, rate,
// volume, a test text and the priority between recorded speech and synthesis. Created once for
// the run: its voice list is the program's, filled by the speech start-up at login.
class TTalInstDlg : public QDialog {
    Q_OBJECT
public:
    struct Context {
        SpeechState *speech = nullptr;
        dataset::Dataset *settings = nullptr; // LjudIniCDS
        std::function<int()> role;            // 0 student, 1 teacher, 2 administrator
        std::function<int()> clientIdentifier;
    };

    explicit TTalInstDlg(Context context, QWidget *parent = nullptr);

    // Speech start-up at the login of a student or a teacher.
    void startSpeech();
    // The same beside the login, which goes on meanwhile: the voices are set up once the speech
    // service has listed them (a service that does not answer holds nothing up), and
    // `speechStarted` tells the outcome.
    void startSpeechInTheBackground();

    QComboBox *voiceList() const { return m_voices; }
    QStatusBar *statusBar() const { return m_status; }

Q_SIGNALS:
    // The background start-up is done: whether the synthesis is ready, and with which voice.
    void speechStarted(bool ready, const QString &voice);

public Q_SLOTS:
    void reject() override; // Escape and the close box act as "Avbryt"

protected:
    bool event(QEvent *event) override;

private:
    void formActivate();
    void ensureSettingsRow();
    void useSyntCheckClick(bool checked);
    void fillVoiceList();
    void setUpListedVoices();
    void selectVoice();
    void applyVoice();
    void sparaBtnClick();
    void avbrytBtnClick();
    void enablePriority(bool enabled);

    Context m_context;
    QGroupBox *m_priority = nullptr;
    QButtonGroup *m_priorityButtons = nullptr;
    QCheckBox *m_useSynt = nullptr;
    QComboBox *m_voices = nullptr;
    QSlider *m_rate = nullptr;
    QSlider *m_volume = nullptr;
    QLineEdit *m_testText = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QStatusBar *m_status = nullptr;
};

} // namespace orvia

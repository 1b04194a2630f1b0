#pragma once

#include "platform/audio/mediaplayer.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvia::ui {
class DialogService;
}

namespace orvia::recordings {

class TeacherSoundStore;

// "Ordinspelaren": records how a word of the exercise editor is pronounced and keeps the
// recording in the teacher's own sound container.
class TDigiRecDlg : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        TeacherSoundStore *store = nullptr;
        // Whether the own container holds a recording (HEAD of its public address).
        std::function<bool(const QString &container, const QString &fileName)> recordingExists;
        QString tempFolder;                   // the program's temporary folder, ending in "/"
        audio::AudioDevice *device = nullptr; // not owned
        ui::DialogService *dialogs = nullptr;
        bool manualTimer = false; // tests fire Timer1Timer() themselves
    };

    explicit TDigiRecDlg(Dependencies dependencies, QWidget *parent = nullptr);
    ~TDigiRecDlg() override;

    // The word whose recording the next activation works on.
    void setWord(const QString &word) { m_word = word; }
    QString soundFile() const { return m_soundFile; }
    audio::MediaPlayer &player() { return m_player; }
    bool timerRunning() const { return m_timerRunning; }

    // The handlers, named after their controls.
    void FormActivate();
    void Timer1Timer();
    void SparaBtnClick();
    void RaderaBtnClick();
    void AvslutaBtnClick();

    // Below this share of full scale a recording counts as silent (about -40 dBFS: a speaking
    // voice near the microphone peaks far above it, a dead microphone gives zeros).
    static constexpr double kHeardPeak = 0.01;
    // Whether the sound as it is now heard anything.
    bool recordingHeard() const;

    // Showing runs FormActivate first.
    void setVisible(bool visible) override;

protected:
    void done(int result) override;

private:
    enum Button { Play = 1, Stop = 2, Record = 4 };
    void setPlayerButtons(int buttons);
    void playClick();
    void stopClick();
    void recordClick();
    void playerNotify();
    void showLengthAndSize();
    void showLevel(double peak);
    void recordingEnded();
    void setWordColour(const QColor &colour);
    void startTimer();
    void stopTimer();
    QString localPath(const QString &name) const;

    Dependencies m_deps;
    audio::MediaPlayer m_player;
    QString m_word;
    QString m_soundFile;
    QTimer m_timer;
    bool m_timerRunning = false;

    QLabel *m_ord;
    QLabel *m_filNamn;
    QLabel *m_langd;
    QLabel *m_mode;
    QLabel *m_pos;
    QLabel *m_mono;
    QLabel *m_bitar;
    QLabel *m_herz;
    QLabel *m_filstorlek;
    QProgressBar *m_level;
    QLabel *m_nothingHeard;
    bool m_recorded = false; // a recording was made since the window opened
    QPushButton *m_play;
    QPushButton *m_stop;
    QPushButton *m_record;
    QPushButton *m_spara;
    QPushButton *m_avsluta;
    QPushButton *m_radera;
};

} // namespace orvia::recordings

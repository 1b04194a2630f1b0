#pragma once

#include "training/runnerwindow.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvia {

class TClientModule1;
struct TrainingSession;

// The spelling runner: presents each word of the training table part group by part group,
// spoken or both, takes the typed answer, judges it, and adapts the display time. Also runs
// the correction run of the result window's "Rätta fel".
class TVisaForm : public RunnerWindow {
    Q_OBJECT
public:
    using Dependencies = RunnerDependencies;

    TVisaForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
              QWidget *parent = nullptr);

    // The runner's entry points.
    void setUp();
    void startCorrectionRun();

    // Handlers, public so the state machine can be driven without a screen.
    void presentWord();
    void RattaBtnClick();
    void NastaBtnClick();
    void TaOmBtnClick();
    void DigiBtnClick();
    void DittSvarBtnClick();

    QLabel *part(int k) const { return m_parts[k - 1]; }
    QLineEdit *answerEdit() const { return m_edit; }

Q_SIGNALS:
    void groupShown(int firstPart, int lastPart);
    void groupHidden();
    void answerReady();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void present() override { presentWord(); }
    bool answerStillWrong() const override;
    bool answeredWrong() const override;

    void build();
    void layOut();
    // The word's phases: the fixation, the word said, a display time blank, then its part
    // groups with gaps between them, and the answer.
    QList<PresentationCore::Phase> phases();
    void showGroup(int first, int last);
    void hideParts();
    void placeParts();
    void goAnswerReady();
    void showVerdict(bool right);
    void showWholeWord();
    void onF4();
    void onF5();
    void onF6();

    QWidget *m_area = nullptr;
    std::array<QLabel *, 8> m_parts{};
    QLabel *m_punkt = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_skrivOrdet = nullptr;
    QLabel *m_rattFel = nullptr;
    QPushButton *m_dittSvar = nullptr;
    QPushButton *m_ratta = nullptr;

    int m_lineGap = 10; // between the shown word, the answer box and the verdict
    int m_lastPart = 0;
    QString m_answerGoneOn; // what was typed when "Nästa" was pressed
};

} // namespace orvia

#pragma once

#include "training/runnerwindow.h"
#include "training/wordpanellook.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace orvia {

class TClientModule1;
struct TrainingSession;

// The reading runner of programs 2 to 6: per word a fixation mark, the target flashed or
// spoken, then up to five alternatives in random slots; the student picks one by click or by
// its number. Also runs the correction run of the result window's "Rätta fel".
class TZeVisaForm : public RunnerWindow {
    Q_OBJECT
public:
    static constexpr int kSlots = 5;
    // Alternatives and the answers compared with them are cut to the training fields' width.
    static constexpr int kAlternativeLength = 60;

    struct Dependencies : RunnerDependencies {
        // Milliseconds of a monotonic clock; default: a QElapsedTimer of this window.
        std::function<qint64()> clock;
        // A number drawn uniformly from 1..n; default: a generator seeded from the clock
        // before each shuffle.
        std::function<int(int n)> random;
    };

    TZeVisaForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                QWidget *parent = nullptr);

    // The runner's entry points.
    void setUp();
    void startCorrectionRun();

    // Handlers, public so the state machine can be driven without a screen.
    void presentRow();
    void takeAnswer(int slot); // a click on slot 1..5 or its number label, or its number key
    void rightClicked(int slot);
    void NastaBtnClick();
    void TaOmBtnClick();
    void DigiBtnClick();

    int alternativesCount() const { return int(m_alternatives.size()); }
    // Which alternative field (1 = od1_ratt, 2..5 = od2..od5) the slot holds; 0 when free.
    int fieldInSlot(int slot) const { return m_slotField[slot - 1]; }
    QLabel *alternative(int slot) const { return m_aOrd[slot - 1]; }
    QLabel *numberLabel(int slot) const { return m_lNr[slot - 1]; }
    QLabel *wordLabel() const { return m_visOrd; }
    QWidget *wordPanel() const { return m_panel; }

Q_SIGNALS:
    void fixationShown();
    void wordShown();
    void wordHidden();
    void alternativesShown();
    void answered(int slot);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Alternative {
        QString text;
        int field; // 1 = od1_ratt, 2..5 = od2..od5
    };

    void present() override { presentRow(); }
    bool answerStillWrong() const override { return answeredWrong(); }
    bool answeredWrong() const override;

    void build();
    // The row's phases: the fixation, the word said, a gap, the word shown and a gap after it,
    // and the alternatives.
    QList<PresentationCore::Phase> phases();
    void layOutPanel();
    void placeLabels();
    int rowStep(int lineHeight) const; // from one row of the panel to the next
    void placeTarget(const QString &text);
    void resetPanelLabels();
    void showAlternatives();
    void layOutAlternatives();
    void paintVerdict(QLabel *label, bool right);
    bool shuffle();
    int draw(int n);
    qint64 now() const;
    QString target() const;
    void onF4();
    void onF5();

    std::function<qint64()> m_clock;
    std::function<int(int n)> m_draw;
    QElapsedTimer m_monotonic;
    QRandomGenerator m_random;

    QWidget *m_panel = nullptr;
    QLabel *m_punkt = nullptr;
    QLabel *m_visOrd = nullptr;
    std::array<QLabel *, kSlots> m_aOrd{};
    std::array<QLabel *, kSlots> m_lNr{};
    QWidget *m_bar = nullptr;
    WordPanelLook m_look;

    // Of the exercise being trained, read at the start.
    int m_program = 0;
    std::array<QVariant, 4> m_codes; // zefeltyp1..4

    QList<Alternative> m_alternatives; // the non-empty ones, in field order
    std::array<int, kSlots> m_slotField{};
    int m_textWidth = 0;
    bool m_answerGiven = false;
    qint64 m_decisionStart = 0;
};

} // namespace orvia

#pragma once

#include "training/resultwindow.h"

namespace orvia {

// The spelling result window: the answers of a session just trained (fresh), or of a stored
// log of the student's own or of a teacher's student. Computes the score, starts the correction
// run, prints, saves the log and its answers and may take the exercise off the to-do list.
class TResForm : public ResultWindowOf<TFelKatForm> {
    Q_OBJECT
public:
    TResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
             QWidget *parent = nullptr);

    report::Report buildReport() override;

protected:
    void fillAnswer(dataset::Dataset &answer, dataset::Dataset &row) override;
    int settleFresh(int displayTotal) override;
    void fillCounts() override;
    int score() override;
    void fillLog(dataset::Dataset &log) override;

private:
    bool answeredRow(int row) const { return row < m_shownAnswered; }

    QLabel *m_f6 = nullptr;

    int m_shownAnswered = 0;
};

} // namespace orvia

#pragma once

#include "training/resultwindow.h"

namespace orvia {

// The reading result window, programs 2 to 6: fresh from the reading runner, or a stored log
// of the student's own or of a teacher's student. Builds one answer per counted word from the
// training table (categorising wrong alternatives of programs 3 to 5 by the exercise's codes),
// scores, prints, saves, and may take the exercise off the to-do list.
class TZeResForm : public ResultWindowOf<TZeFelKatForm> {
    Q_OBJECT
public:
    TZeResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
               QWidget *parent = nullptr);

    report::Report buildReport() override;
    int decisionSecondsTotal() const { return m_decisionSeconds; }

protected:
    void fillAnswer(dataset::Dataset &answer, dataset::Dataset &row) override;
    int settleFresh(int displayTotal) override;
    void fillStored(dataset::Dataset &log) override;
    void fillCounts() override;
    int score() override;
    void fillLog(dataset::Dataset &log) override;

private:
    QLabel *m_decision = nullptr;

    int m_decisionSeconds = 0;
};

} // namespace orvia

#pragma once

#include "platform/report/report.h"
#include "training/tfelkatform.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace orvia {

class TClientModule1;

struct TrainingSession;
namespace dataset {
class DatasetTableModel;
}
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

// The reading result window, programs 2 to 6: fresh from the reading runner, or a stored log
// of the student's own or of a teacher's student. Builds one answer per counted word from the
// training table (categorising wrong alternatives of programs 3 to 5 by the exercise's codes),
// scores, prints, saves, and may take the exercise off the to-do list.
class TZeResForm : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        ui::DialogService *dialogs = nullptr;
        std::function<QString()> userName;
        std::function<QString()> organisation;
        std::function<void()> startCorrectionRun; // the reading runner's
        std::function<void(const report::Report &)> showReport;
        std::function<void(const QString &message)> reportError; // the application's handler
    };

    TZeResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
               QWidget *parent = nullptr);
    ~TZeResForm() override;

    void showResult();
    void correctionRunEnded();

    void PoangBtnClick();
    void RattaBtnClick();
    void SparaBtnClick();
    void UtskriftBtnClick();
    void StangBtnClick();
    void gridDoubleClicked(int row);

    report::Report buildReport();
    bool isFresh() const;
    ui::StyledGrid *grid() const { return m_grid; }
    TZeFelKatForm *categoryDialog() const { return m_categories; }
    int meanTime() const { return m_meanTime; }
    int decisionSecondsTotal() const { return m_decisionSeconds; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void fillFresh();
    void fillStored();
    void fillCounts();
    void save();
    void closeCategories();

    TClientModule1 &m_module;
    TrainingSession &m_session;
    Dependencies m_deps;

    QLabel *m_title = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_pres = nullptr;
    QLabel *m_allCorrected = nullptr;
    QLabel *m_answered = nullptr;
    QLabel *m_correct = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_decision = nullptr;
    QLabel *m_score = nullptr;
    QLabel *m_f4 = nullptr;
    QLabel *m_f5 = nullptr;
    QPushButton *m_poang = nullptr;
    QPushButton *m_ratta = nullptr;
    QPushButton *m_spara = nullptr;
    QPushButton *m_utskrift = nullptr;
    QPushButton *m_stang = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    dataset::DatasetTableModel *m_model = nullptr;
    QPointer<TZeFelKatForm> m_categories;

    int m_meanTime = 0;
    int m_decisionSeconds = 0;
    int m_savedLogId = 0;
    bool m_closingAfterSave = false;
};

} // namespace orvia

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

// The spelling result window: the answers of a session just trained (fresh), or of a stored
// log of the student's own or of a teacher's student. Computes the score, starts the correction
// run, prints, saves the log and its answers and may take the exercise off the to-do list.
class TResForm : public QDialog {
    Q_OBJECT
public:
    struct Dependencies {
        ui::DialogService *dialogs = nullptr;
        std::function<QString()> userName;     // the main window's name label
        std::function<QString()> organisation; // the main window's organisation label
        std::function<void()> startCorrectionRun;
        std::function<void(const report::Report &)> showReport;  // the preview
        std::function<void(const QString &message)> reportError; // the application's handler
    };

    TResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
             QWidget *parent = nullptr);
    ~TResForm() override;

    // Fills the window by the session's view flags and shows it without blocking.
    void showResult();
    // The runner's correction run is over.
    void correctionRunEnded();

    // Handlers, public so tests run them as the buttons do.
    void PoangBtnClick();
    void RattaBtnClick();
    void SparaBtnClick();
    void UtskriftBtnClick();
    void StangBtnClick();
    void gridDoubleClicked(int row);

    // The printout of what the window shows.
    report::Report buildReport();
    bool isFresh() const;
    ui::StyledGrid *grid() const { return m_grid; }
    TFelKatForm *categoryDialog() const { return m_categories; }
    // The score as computed, before rounding.
    double score() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void fillFresh();
    void fillStored();
    void fillCounts();
    bool save(); // false when the server did not take it
    void closeCategories();
    bool answeredRow(int row) const;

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
    QLabel *m_score = nullptr;
    QLabel *m_f4 = nullptr;
    QLabel *m_f5 = nullptr;
    QLabel *m_f6 = nullptr;
    QPushButton *m_poang = nullptr;
    QPushButton *m_ratta = nullptr;
    QPushButton *m_spara = nullptr;
    QPushButton *m_utskrift = nullptr;
    QPushButton *m_stang = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    dataset::DatasetTableModel *m_model = nullptr;
    QPointer<TFelKatForm> m_categories;

    int m_displayTotal = 0;
    int m_averageTime = 0;  // shown
    int m_savedAverage = 0; // stored with the log (the scoring time when only heard)
    int m_shownAnswered = 0;
    int m_savedLogId = 0; // a log already on the server whose answers are still to go
    bool m_closingAfterSave = false;
};

} // namespace orvia

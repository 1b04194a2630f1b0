#pragma once

#include "platform/dataset/tablemodel.h"
#include "platform/report/report.h"
#include "training/resultscoring.h"
#include "training/tfelkatform.h"
#include "training/trainingsession.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvia {

class TClientModule1;
struct TrainingSession;
class UnsentResults;
namespace dataset {
class Dataset;
}
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

// What the spelling and the reading result windows share: the header, the buttons, the three
// modes chosen by the session's view flags, saving (log, answers under its key, removal rule)
// with everything kept when the server does not take it, closing with its question, and
// categorising a stored result's wrong answers, which are sent whenever the window is hidden.
class ResultWindow : public QDialog {
    Q_OBJECT
public:
    // The text of an answer that is right, in the answers' grids.
    static inline const QColor kRightAnswerText{0x00, 0x80, 0x00};

    struct Dependencies {
        ui::DialogService *dialogs = nullptr;
        std::function<QString()> userName;     // the main window's name label
        std::function<QString()> organisation; // the main window's organisation label
        std::function<void()> startCorrectionRun;
        std::function<void(const report::Report &)> showReport;  // the preview
        std::function<void(const QString &message)> reportError; // the application's handler
        // Where a fresh result waits on disk until it is saved or let go (null: nowhere).
        UnsentResults *unsent = nullptr;
    };

    ~ResultWindow() override;

    // Fills the window by the session's view flags and shows it without blocking; during a
    // correction run only the counts are refreshed.
    void showResult();
    // The runner's correction run is over.
    void correctionRunEnded();
    // The connection is back: a "Spara och Stäng" that did not get through is done again, so one
    // "Ja" to reconnecting is all it takes.
    void connectionRestored();

    // Handlers, public so tests run them as the buttons do.
    void PoangBtnClick() { computeScore(); }
    void RattaBtnClick();
    void SparaBtnClick();
    void UtskriftBtnClick();
    void StangBtnClick() { close(); }
    void gridDoubleClicked(int row);

    // The printout of what the window shows.
    virtual report::Report buildReport() = 0;
    bool isFresh() const;
    ui::StyledGrid *grid() const { return m_grid; }

protected:
    ResultWindow(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                 const char16_t *answersDataset, QWidget *parent);

    // The header with the window's count labels in their order, then the buttons and the grid.
    void build(const QList<QLabel *> &counts, ui::StyledGrid *grid);
    QLabel *makeLabel(const char *name);
    // The count labels both windows show, in reading order, with the window's own one after
    // the display time when it has one (returned).
    QLabel *makeCounts(const char *afterTime = nullptr);
    // The answers' grid with these columns over the answers, its current row the dataset's,
    // named for screen readers; every other row tinted from the third on; the category column
    // (feltypid) shows the category's picture.
    ui::StyledGrid *makeGrid(const char *name, QList<dataset::DatasetTableModel::Column> columns,
                             const QColor &oddRows);
    // The cells of `columns` green when the row's answer is right and red italics when it is
    // wrong (`wrongMeaning` tells a screen reader), once there are two answers. `right` is empty
    // for a row with nothing to mark.
    void markAnswers(QList<int> columns, std::function<std::optional<bool>(int row)> right,
                     const QString &wrongMeaning);

    // Fresh: the answer of one counted row of the training table, appended with its log id set
    // and posted once filled.
    virtual void fillAnswer(dataset::Dataset &answer, dataset::Dataset &row) = 0;
    // Fresh, once the answers are made: the window's own totals, and the mean display time from
    // the counted rows' display times (0 when only heard).
    virtual int settleFresh(int displayTotal) = 0;
    // Stored: the common labels and the mean display time are set from `log`; take the
    // window's own values from it.
    virtual void fillStored(dataset::Dataset &) {}
    // The counts in the window's own wording: answered, the mean display time, its own ones.
    virtual void fillCounts() = 0;
    // The score the counts and times give now; the window's own display time for the log may be
    // settled on the way (a result only heard is stored with the fixed time).
    virtual int score() = 0;
    // The counts every score starts from: the tally, the exercise's level, the presentation.
    template <typename Input> Input scoreInput(bool spelling) const
    {
        const SessionTally &tally = m_session.tally;
        Input in;
        in.correct = tally.correct;
        in.wrong = tally.wrong;
        in.answered = tally.answered;
        in.level = exerciseLevel(m_session.trained.niva, spelling);
        in.presentation = presentationOf(m_session.visual, m_session.auditory);
        in.f5Total = tally.f5;
        return in;
    }
    // "Poäng": the score into the session's tally and onto the window.
    void computeScore();
    // The log row's own fields, beyond the common ones and the mean display time.
    virtual void fillLog(dataset::Dataset &log) = 0;
    // What the removal rule compares: the mean display time (a result only heard: 1).
    int removalTime() const { return heardOnly() ? 1 : m_meanTime; }
    virtual CategoryDialog *openCategories(dataset::Dataset &answers) = 0;

    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void hideEvent(QHideEvent *event) override;

    dataset::Dataset &answers() const;
    bool heardOnly() const;
    // The score label after a computation.
    void showScore(const QString &text);
    // The printout of the answers: the title band every result printout starts with (the
    // window's count labels in their order), the columns, and a line per answer.
    report::Report answersReport(const QString &name, const QList<QLabel *> &counts,
                                 QList<report::Column> columns,
                                 const std::function<QList<report::Cell>(int row)> &line) const;

    TClientModule1 &m_module;
    TrainingSession &m_session;
    Dependencies m_deps;

    QLabel *m_title = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_pres = nullptr;
    QLabel *m_allCorrected = nullptr;
    QLabel *m_disturbed = nullptr;
    QLabel *m_score = nullptr;
    // The counts both windows show: answered, right, mean display time, F4, F5.
    QLabel *m_answered = nullptr;
    QLabel *m_correct = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_f4 = nullptr;
    QLabel *m_f5 = nullptr;
    QPushButton *m_poang = nullptr;
    QPushButton *m_ratta = nullptr;
    QPushButton *m_spara = nullptr;
    QPushButton *m_utskrift = nullptr;
    QPushButton *m_stang = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    QPointer<CategoryDialog> m_categories;
    // The mean display time shown, and the one stored with the log: a fresh result's from its
    // answers, which a result only heard may trade for the scoring's fixed time.
    int m_meanTime = 0;
    int m_loggedMeanTime = 0;

private:
    // Fresh: the answers from the training table's counted rows, made here: nothing to fetch,
    // so a server that is away loses nothing.
    void fillFresh();
    // The counts as they stand: right, F4 and F5 here, the rest by the window; the grid's marks.
    void showCounts();
    void save();
    void closeCategories();
    // Every way out: asks whether a fresh result is to be saved first; false keeps the window
    // (the save failed).
    bool letGo();
    // The result log row as a save fills it, with this score.
    void fillLogRow(dataset::Dataset &log, int point);
    // The fresh result as it stands onto the disk, or off it once saved or let go.
    void keepUnsent();
    void forgetUnsent();

    const char16_t *m_answersDataset;
    int m_savedLogId = 0;      // a log already on the server whose answers are still to go
    bool m_saveFailed = false; // "Spara och Stäng" did not get through; the window still holds it
    bool m_closingAfterSave = false;
    bool m_leaving = false; // closing, which rejects the dialog once it has asked
    QString m_keptFile;     // the fresh result's file among the unsent ones
};

// A result window whose wrong answers are categorised in a dialog of type `Categories`.
template <class Categories> class ResultWindowOf : public ResultWindow {
public:
    Categories *categoryDialog() const { return qobject_cast<Categories *>(m_categories); }

protected:
    using ResultWindow::ResultWindow;

    CategoryDialog *openCategories(dataset::Dataset &answers) override
    {
        return new Categories(answers, this);
    }
};

} // namespace orvia

#pragma once

#include "platform/report/report.h"
#include "training/resultlogs/loglist.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;

namespace orvia {

class TClientModule1;
class TFelStavForm;
class TFellastaForm;
struct TrainingSession;
namespace dataset {
class DatasetTableModel;
}
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui
namespace resultlogs {
class ProgressChart;
}

// "Resultatloggar": the result logs of one student or all the teacher's students, chosen on the
// server by program and period, coloured by how good they are, with means and spreads, a
// chart of the progress, opening a log in its result window, deleting one, printing the list,
// and the misspelled-word and misread-answer lists of the same selection.
class TElevLoggarFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        TrainingSession *session = nullptr;
        ui::DialogService *dialogs = nullptr;
        resultlogs::ResultWindows results;
        std::function<QString()> userName;
        std::function<QString()> organisation;
        std::function<void(const report::Report &)> showReport;
    };

    explicit TElevLoggarFrame(Dependencies dependencies, QWidget *parent = nullptr);
    ~TElevLoggarFrame() override;

    // The list again for the filters as they stand.
    void reload();
    // At login: "Alla elever", "Alla program" and "De senaste 7 dagarna".
    void loginReset();
    // The student box filled again from the teacher's students.
    void refillStudents();
    // One student's logs of one program (0 all) from `from` up to the day before `until`: the
    // period box takes the shortest period that reaches back to `from`, and the list keeps
    // only those days until the next filter change. False, changing nothing, when the student
    // is not (or no longer) among the teacher's students.
    bool showStudentLogs(int anvid, int program, QDate from, QDate until);
    // Handlers, public so tests run them as the controls do.
    void AllaEleverClick(bool ticked);
    void studentChosen(int index);
    void VisaBtnClick();
    void RaderaBtnClick();
    void UtskriftBtnClick();
    void FelstavadeBtnClick();
    void FellastaBtnClick();
    report::Report buildReport() const;
    void computeStatistics(const QList<int> &selectedRows = {});

    ui::StyledGrid *grid() const { return m_grid; }
    resultlogs::StatisticsPanel *statistics() const { return m_statistics; }
    resultlogs::ProgressChart *chart() const { return m_chart; }
    TFelStavForm *misspelledWindow() const { return m_misspelled; }
    TFellastaForm *misreadWindow() const { return m_misread; }
    QAction *showColoursAction() const { return m_showColours; }

private:
    // The list for the filters as they stand, kept to the days from `from` up to `until` when
    // they are given.
    void load(QDate from, QDate until);
    void build();
    int chosenStudent() const;
    QString studentText() const;
    void openErrorList(bool spelling);

    Dependencies m_d;
    QCheckBox *m_allStudents = nullptr;
    QComboBox *m_students = nullptr;
    QStandardItemModel *m_studentItems = nullptr;
    QComboBox *m_program = nullptr;
    QComboBox *m_period = nullptr;
    QLabel *m_days = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_misspelledButton = nullptr;
    QPushButton *m_misreadButton = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_show = nullptr;
    QAction *m_showColours = nullptr;
    QAction *m_remove = nullptr;
    resultlogs::StatisticsPanel *m_statistics = nullptr;
    resultlogs::ProgressChart *m_chart = nullptr;
    TFelStavForm *m_misspelled = nullptr;
    TFellastaForm *m_misread = nullptr;
};

} // namespace orvia

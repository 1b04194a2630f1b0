#pragma once

#include "platform/report/report.h"
#include "training/resultlogs/errorlistwindow.h"
#include "training/resultlogs/loglist.h"

#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QPushButton;

namespace orvia {

class TClientModule1;
struct TrainingSession;
namespace dataset {
class DatasetTableModel;
}
namespace ui {
class StyledGrid;
}
namespace resultlogs {
class ProgressChart;
}

// "Mina felstavade ord": the misspelled words of the student's own spelling results.
class TMinaFelstavadeForm : public resultlogs::ErrorListWindow {
    Q_OBJECT
public:
    explicit TMinaFelstavadeForm(Dependencies dependencies, QWidget *parent = nullptr);
};

// "Mina fellästa ord": the wrong answers of the student's own reading results.
class TMinaFellastaForm : public resultlogs::ErrorListWindow {
    Q_OBJECT
public:
    explicit TMinaFellastaForm(Dependencies dependencies, QWidget *parent = nullptr);
};

// "Genomförda övningar": the student's own result logs, for all programs or one, coloured by how
// good they are, with their means and a chart of the progress; a log opens in its result
// window, the list prints, and the student's own error lists open from here.
class TLoggFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        TrainingSession *session = nullptr;
        resultlogs::ResultWindows results;
        std::function<QString()> userName;
        std::function<QString()> organisation;
        std::function<void(const report::Report &)> showReport;
    };

    explicit TLoggFrame(Dependencies dependencies, QWidget *parent = nullptr);
    ~TLoggFrame() override;

    // At login, before the logs open: all programs.
    void loginReset();
    // Handlers, public so tests run them as the controls do.
    void programChosen(int program);
    void VisaBtnClick();
    void UtskriftBtnClick();
    void FelstavadeBtnClick();
    void FellastaBtnClick();
    void computeStatistics(const QList<int> &selectedRows = {});
    report::Report buildReport() const;

    ui::StyledGrid *grid() const { return m_grid; }
    resultlogs::StatisticsPanel *statistics() const { return m_statistics; }
    resultlogs::ProgressChart *chart() const { return m_chart; }
    TMinaFelstavadeForm *misspelledWindow() const { return m_misspelled; }
    TMinaFellastaForm *misreadWindow() const { return m_misread; }
    QAction *showColoursAction() const { return m_showColours; }

private:
    void build();
    void openErrorList(resultlogs::ErrorListWindow &window);

    Dependencies m_d;
    QComboBox *m_program = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_misspelledButton = nullptr;
    QPushButton *m_misreadButton = nullptr;
    QPushButton *m_show = nullptr;
    QAction *m_showColours = nullptr;
    resultlogs::StatisticsPanel *m_statistics = nullptr;
    resultlogs::ProgressChart *m_chart = nullptr;
    TMinaFelstavadeForm *m_misspelled = nullptr;
    TMinaFellastaForm *m_misread = nullptr;
};

} // namespace orvia

#pragma once

#include "platform/report/report.h"
#include "training/resultlogs/logstatistics.h"

#include <QIcon>
#include <QWidget>

class QAction;
class QBoxLayout;
class QLabel;
class QPushButton;

namespace orvia {

class ResultWindow;
struct TrainingSession;
namespace dataset {
class Dataset;
}
namespace ui {
class StyledGrid;
}

namespace resultlogs {

class ProgressChart;

// Pictures of the programs, by program number (index 0 is unused).
QList<QIcon> programPictures();

// The figures of the log at `row` of the dataset's view.
LogFigures figuresAt(const dataset::Dataset &logs, int row);
// Over the given rows of the view, or over all when fewer than two are given.
LogStatistics statisticsOf(const dataset::Dataset &logs, const QList<int> &selectedRows);

// The log grid's text colours: while `showColours()` holds, the cells of `columns` take the
// colour of their line's log. Rows tinted odd/even from two lines on.
void colourLogGrid(ui::StyledGrid &grid, const dataset::Dataset &logs, QList<int> columns,
                   std::function<bool()> showColours);

// "Rätt %", "Tid" and "Poäng" with their means and, when asked for, their spreads, and the count.
class StatisticsPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsPanel(bool withSpreads, QWidget *parent = nullptr);
    void display(const LogStatistics &s);
    LogStatistics shown() const { return m_shown; }

private:
    QLabel *value(const char *name);
    LogStatistics m_shown;
    QLabel *m_percent = nullptr, *m_time = nullptr, *m_score = nullptr;
    QLabel *m_percentSpread = nullptr, *m_timeSpread = nullptr, *m_scoreSpread = nullptr;
    QLabel *m_count = nullptr;
};

struct ResultWindows {
    ResultWindow *spelling = nullptr;
    ResultWindow *reading = nullptr;
};

// Puts the result windows away before their data changes: a stored result is hidden (which
// sends its categories), an unsaved fresh one is closed with its save question. False when a
// window had to stay (its save failed).
bool putAwayResultWindows(const ResultWindows &windows);

// Opens the log at `row` of the view in the result window of its program, in the student's own
// view (`own`) or the teacher's. The log is found again by its key after the open windows are
// closed, since saving a fresh result there moves the list. False when nothing was opened.
bool openLog(dataset::Dataset &logs, int row, TrainingSession &session, bool own,
             const ResultWindows &windows);

// A legend of the log colours, each entry kept on one line, the entries wrapping as the width asks.
QLabel *colourLegend(QWidget *parent);

// The log grid as both log pages lay it out: "Elev" first on the teacher's, then "Datum", the
// program's picture, the exercise and the figures (right-aligned), "Visa färger" in the grid's
// menu and as a check box under it with the colours' legend; beside it the statistics and the
// progress chart.
struct LogListLayout {
    const char *gridName = "";
    bool withStudent = false;
    QColor oddTint;
    bool withSpreads = false;
    QList<int> colouredColumns; // counted from "Datum"; empty: every column
};
struct LogListParts {
    ui::StyledGrid *grid = nullptr;
    QAction *showColours = nullptr;
    StatisticsPanel *statistics = nullptr;
    ProgressChart *chart = nullptr;
};
LogListParts buildLogList(QWidget *page, dataset::Dataset &logs, const LogListLayout &layout,
                          QBoxLayout *into);

// A push button with the object name tests and handlers know it by, added to `row`.
QPushButton *addButton(QWidget *page, QBoxLayout *row, const QString &text, const char *name);

// "Visa resultat": the grid's current log, its whole line selected, in its result window.
bool openCurrentLog(dataset::Dataset &logs, ui::StyledGrid &grid, TrainingSession &session,
                    bool own, const ResultWindows &windows);

// The columns both log printouts start with, "Datum" to "Bes.tid", and their fields.
QList<report::Column> logReportColumns();
QStringList logReportFields();

// A report line of the listed logs' fields, in order.
report::Report logReport(const dataset::Dataset &logs, const QString &name,
                         const QList<report::Line> &title, const QList<report::Column> &columns,
                         const QStringList &fields, const QString &organisation);

} // namespace resultlogs
} // namespace orvia

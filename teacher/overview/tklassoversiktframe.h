#pragma once

#include "platform/report/report.h"
#include "teacher/overview/overviewfigures.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QStandardItemModel;

namespace orvia {

class TClientModule1;
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

// "Klassöversikt": the teacher's students over the last 4, 8 or 12 weeks, one line each with
// the exercises, share right and display time of every week coloured as the result logs are,
// a trend, when they last trained and how many exercises wait on their to-do list. The server
// sums the weeks (KlassOversiktCDS); the page filters by class, sorts, copies, saves a CSV file
// and prints, and a double click opens the student's result logs of that week.
class TKlassOversiktFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        ui::DialogService *dialogs = nullptr;
        std::function<QString()> userName;
        std::function<QString()> organisation;
        std::function<void(const report::Report &)> showReport;
        // The file "Spara som CSV" writes; empty when the teacher cancels.
        std::function<QString(const QString &suggested)> csvFileName;
        // One student's logs of a program (0 all) from `from` up to the day before `until`.
        std::function<void(int anvid, int program, QDate from, QDate until)> showLogs;
        std::function<QDate()> today; // empty: the system's date
    };
    enum class Measure { PercentRight, Exercises, Time };

    explicit TKlassOversiktFrame(Dependencies dependencies, QWidget *parent = nullptr);
    ~TKlassOversiktFrame() override;

    // At login: all classes, all programs, 4 weeks, share right; nothing is fetched until the
    // page is shown.
    void loginReset();
    // Fetches the weeks again for the program and number of weeks chosen.
    void reload();
    bool loaded() const { return m_loaded; }
    void setCsvFileName(std::function<QString(const QString &suggested)> ask)
    {
        m_d.csvFileName = std::move(ask);
    }

    // Handlers, public so tests run them as the controls do.
    void chooseClass(int index);
    void chooseProgram(int index);
    void chooseWeeks(int index);
    void chooseMeasure(int index);
    void sortBy(int column);
    void openCell(const QModelIndex &index);
    void KopieraBtnClick();
    void SparaCsvBtnClick();
    void UtskriftBtnClick();

    // The grid as shown (header and lines), a tab between cells and CR LF after each line.
    QString tableText() const;
    // The CSV file: UTF-8 with a byte order mark, semicolons, decimal commas, CR LF.
    QByteArray csv() const;
    report::Report buildReport() const;

    ui::StyledGrid *grid() const { return m_grid; }
    const QList<QDate> &mondays() const { return m_mondays; }
    // Grid columns: name, class, the weeks (oldest first), trend, last trained, to-do.
    int weekColumn(int week) const { return 2 + week; }
    int trendColumn() const { return 2 + int(m_mondays.size()); }
    int lastTrainedColumn() const { return trendColumn() + 1; }
    int toDoColumn() const { return trendColumn() + 2; }
    // The student of a grid line.
    const overview::StudentWeeks &studentAt(int row) const;

private:
    void build();
    void refillClasses();
    void followSortColumn(int oldTrendColumn);
    void fill();
    QList<const overview::StudentWeeks *> shownStudents() const;
    QVariant sortKey(const overview::StudentWeeks &s, int column) const;
    QString weekText(const overview::WeekFigures &w) const;
    QString lastTrainedText(const overview::StudentWeeks &s) const;
    int timedProgram() const;
    QDate today() const;
    QString chosenClassText() const;
    QList<QString> headers() const;

    Dependencies m_d;
    QComboBox *m_classes = nullptr;
    QComboBox *m_program = nullptr;
    QComboBox *m_weeks = nullptr;
    QComboBox *m_measure = nullptr;
    ui::StyledGrid *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_csv = nullptr;
    QPushButton *m_print = nullptr;
    QList<QDate> m_mondays;
    QList<overview::StudentWeeks> m_students;
    QList<const overview::StudentWeeks *> m_shown; // grid lines, in order
    int m_sortColumn = 0;
    bool m_descending = false;
    bool m_loaded = false;
};

} // namespace orvia

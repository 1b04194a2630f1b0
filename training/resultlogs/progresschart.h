#pragma once

#include <QWidget>

class QChart;
class QChartView;
class QLabel;
class QStackedWidget;

namespace orvia {
namespace dataset {
class Dataset;
}

namespace resultlogs {

// Percentage right and display time of every listed log over time, the points in the colours
// of the log list, so a teacher or student sees the progress at a glance. The title sits above
// the chart and wraps, and an empty chart gives way to the reason it is empty.
class ProgressChart : public QWidget {
    Q_OBJECT
public:
    explicit ProgressChart(QWidget *parent = nullptr);

    // Draws the logs of the dataset's view as they are listed; `whose` names them in the title.
    void plot(const dataset::Dataset &logs, const QString &whose);
    // No chart, and why.
    void clear(const QString &reason);
    int pointCount() const { return m_points; }
    QChart *chart() const;
    QLabel *titleLabel() const { return m_title; }
    QLabel *emptyLabel() const { return m_empty; }

private:
    void replaceChart(QChart *chart);

    QLabel *m_title = nullptr;
    QLabel *m_empty = nullptr;
    QStackedWidget *m_stack = nullptr;
    QChartView *m_view = nullptr;
    int m_points = 0;
};

} // namespace resultlogs
} // namespace orvia

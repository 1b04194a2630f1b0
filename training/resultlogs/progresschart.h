#pragma once

#include <QWidget>

class QChart;
class QChartView;

namespace orvia {
namespace dataset {
class Dataset;
}

namespace resultlogs {

// Percentage right and display time of every listed log over time, the points in the colours
// of the log list, so a teacher or student sees the progress at a glance.
class ProgressChart : public QWidget {
    Q_OBJECT
public:
    explicit ProgressChart(QWidget *parent = nullptr);

    // Draws the logs of the dataset's view as they are listed.
    void plot(const dataset::Dataset &logs, const QString &title);
    // An empty chart that says why it is empty.
    void clear(const QString &title);
    int pointCount() const { return m_points; }
    QChart *chart() const;

private:
    QChartView *m_view = nullptr;
    int m_points = 0;
};

} // namespace resultlogs
} // namespace orvia

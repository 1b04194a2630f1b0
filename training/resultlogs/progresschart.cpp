#include "training/resultlogs/progresschart.h"

#include "platform/dataset/dataset.h"
#include "training/resultlogs/loglist.h"
#include "training/resultlogs/logstatistics.h"
#include "training/resultlogs/resultlogtexts.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <map>

namespace orvia::resultlogs {

namespace t = texts::resultlogs;
using dataset::Dataset;

ProgressChart::ProgressChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(220, 200);
    layout->addWidget(m_view);
}

QChart *ProgressChart::chart() const
{
    return m_view->chart();
}

void ProgressChart::clear(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    m_points = 0;
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

void ProgressChart::plot(const Dataset &logs, const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto *percent = new QLineSeries(chart);
    percent->setName(t::progressPercent);
    percent->setColor(QColor(0x30, 0x30, 0x30));
    auto *time = new QLineSeries(chart);
    time->setName(t::progressTime);
    QPen dashed(QColor(0x70, 0x80, 0x90));
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(2);
    time->setPen(dashed);
    // One scatter series per colour of the table, so the points read like the list.
    std::map<QRgb, QScatterSeries *> dots;
    m_points = 0;
    qint64 first = 0, last = 0;
    int maxTime = 0;
    const int dateField = logs.isOpen() ? logs.fieldIndex(u"datum") : -1;
    for (int row = 0; logs.isOpen() && row < logs.recordCount(); ++row) {
        const LogFigures f = figuresAt(logs, row);
        const QDateTime when = logs.valueAt(row, dateField).toDateTime();
        if (f.gjorda <= 0 || !when.isValid())
            continue; // no share right to show
        const qint64 x = when.toMSecsSinceEpoch();
        first = m_points == 0 ? x : std::min(first, x);
        last = m_points == 0 ? x : std::max(last, x);
        const double share = double(f.antratt) * 100 / f.gjorda;
        percent->append(double(x), share);
        time->append(double(x), f.medtid);
        maxTime = std::max(maxTime, f.medtid);
        QColor c = logColour(f);
        if (!c.isValid())
            c = QColor(Qt::black);
        QScatterSeries *&s = dots[c.rgb()];
        if (!s) {
            s = new QScatterSeries(chart);
            s->setColor(c);
            s->setBorderColor(c);
            s->setMarkerSize(10);
        }
        s->append(double(x), share);
        ++m_points;
    }

    auto *x = new QDateTimeAxis(chart);
    x->setFormat(QStringLiteral("d/M"));
    if (m_points > 0) {
        const qint64 pad = std::max<qint64>((last - first) / 20, 12 * 3600 * 1000LL);
        x->setRange(QDateTime::fromMSecsSinceEpoch(first - pad),
                    QDateTime::fromMSecsSinceEpoch(last + pad));
    }
    auto *left = new QValueAxis(chart);
    left->setRange(0, 100);
    left->setTitleText(t::progressPercent);
    left->setLabelFormat(QStringLiteral("%d"));
    auto *right = new QValueAxis(chart);
    right->setRange(0, std::max(500, (maxTime / 500 + 1) * 500));
    right->setTitleText(t::progressTime);
    right->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    chart->addAxis(right, Qt::AlignRight);
    chart->addSeries(time);
    time->attachAxis(x);
    time->attachAxis(right);
    chart->addSeries(percent);
    percent->attachAxis(x);
    percent->attachAxis(left);
    for (auto &[rgb, s] : dots) {
        chart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(left);
        chart->legend()->markers(s).value(0)->setVisible(false);
    }
    if (m_points == 0)
        chart->setTitle(title + QStringLiteral(" - ") + t::progressEmpty);
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

} // namespace orvia::resultlogs

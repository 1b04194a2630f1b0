#include "training/resultlogs/progresschart.h"

#include "platform/dataset/dataset.h"
#include "training/resultlogs/loglist.h"
#include "training/resultlogs/logstatistics.h"
#include "training/resultlogs/resultlogtexts.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QStackedWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <map>

namespace orvia::resultlogs {

namespace t = texts::resultlogs;
using dataset::Dataset;

namespace {

// Labels on whole days only, at most four of them (three with years), so that none repeats; the
// points of a single day are told by the hour. Ticks come from the calendar, so a clock change
// between two days cannot shift a label onto the day before.
void setTimeAxis(QCategoryAxis *axis, qint64 first, qint64 last)
{
    const QDate from = QDateTime::fromMSecsSinceEpoch(first).date();
    const QDate to = QDateTime::fromMSecsSinceEpoch(last).date();
    const qint64 days = from.daysTo(to) + 1;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const auto at = [](const QDateTime &when) { return double(when.toMSecsSinceEpoch()); };
    const QDateTime start = from.startOfDay();
    QDateTime end;
    if (days == 1) {
        end = from.addDays(1).startOfDay();
        // Clock hours, not hours elapsed: on the day the clock changes they differ.
        for (int hour = 0; hour <= 24; hour += 8)
            axis->append(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')),
                         at(hour < 24 ? QDateTime(from, QTime(hour, 0)) : end));
        axis->setTitleText(from.toString(QStringLiteral("d/M")));
    } else {
        // Beyond half a year a date needs its year; three labels then, as they are wider.
        const bool withYear = days > 183;
        const qint64 step = withYear ? (days + 1) / 2 : (days + 2) / 3;
        const qint64 steps = (days + step - 1) / step;
        const QString format = withYear ? QStringLiteral("d/M -yy") : QStringLiteral("d/M");
        for (qint64 k = 0; k <= steps; ++k) {
            const QDate day = from.addDays(k * step);
            axis->append(day.toString(format), at(day.startOfDay()));
        }
        end = from.addDays(steps * step).startOfDay();
    }
    // A label gets the width of the stretch before it: the first one as much as the others.
    const QStringList labels = axis->categoriesLabels();
    axis->setStartValue(at(start) - (axis->endValue(labels[1]) - axis->endValue(labels[0])));
    // Room beyond the first and last point, so a dot near either end shows whole.
    const double pad = (at(end) - at(start)) / 20;
    axis->setRange(std::min(at(start), first - pad), std::max(at(end), last + pad));
}

} // namespace

ProgressChart::ProgressChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(t::progress, this);
    m_title->setObjectName(QStringLiteral("UtvecklingLabel"));
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignHCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_stack = new QStackedWidget(this);
    m_empty = new QLabel(m_stack);
    m_empty->setObjectName(QStringLiteral("UtvecklingTomLabel"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMargin(12);
    m_stack->addWidget(m_empty);
    m_view = new QChartView(new QChart, m_stack);
    m_view->setRenderHint(QPainter::Antialiasing);
    // A picture to look at, not a control: the keys pass it by, and a reader hears its title
    // and what it shows in words.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAccessibleName(t::progress);
    m_view->setMinimumSize(220, 200);
    m_stack->addWidget(m_view);
    layout->addWidget(m_stack, 1);
}

QChart *ProgressChart::chart() const
{
    return m_view->chart();
}

void ProgressChart::replaceChart(QChart *chart)
{
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

void ProgressChart::clear(const QString &reason)
{
    m_title->setText(t::progress);
    m_empty->setText(reason);
    m_stack->setCurrentWidget(m_empty);
    m_points = 0;
    replaceChart(new QChart);
}

void ProgressChart::plot(const Dataset &logs, const QString &whose)
{
    auto *chart = new QChart;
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

    if (m_points == 0) {
        delete chart;
        clear(t::progressEmpty);
        m_title->setText(t::progress + QStringLiteral(" - ") + whose);
        return;
    }
    m_title->setText(t::progress + QStringLiteral(" - ") + whose);
    m_view->setAccessibleName(m_title->text());
    m_view->setAccessibleDescription(
        t::progressSummary(m_points, QDateTime::fromMSecsSinceEpoch(first).date(),
                           QDateTime::fromMSecsSinceEpoch(last).date()));
    auto *x = new QCategoryAxis(chart);
    setTimeAxis(x, first, last);
    // Room above 100 % and below 0 %, so the dots there show whole; labels stay 0 to 100.
    auto *left = new QValueAxis(chart);
    left->setRange(-8, 110);
    left->setTickType(QValueAxis::TicksDynamic);
    left->setTickAnchor(0);
    left->setTickInterval(20);
    left->setTitleText(t::progressPercent);
    left->setLabelFormat(QStringLiteral("%d"));
    // The time scale padded alike, its ticks on the grid lines of the percentages.
    const int timeTop = std::max(500, (maxTime / 500 + 1) * 500);
    auto *right = new QValueAxis(chart);
    right->setRange(-0.08 * timeTop, 1.1 * timeTop);
    right->setTickType(QValueAxis::TicksDynamic);
    right->setTickAnchor(0);
    right->setTickInterval(timeTop / 5.0);
    right->setGridLineVisible(false);
    right->setTitleText(t::progressTime);
    right->setLabelFormat(QStringLiteral("%d"));
    // A narrow side panel: small labels, no axis titles (the legend names both lines).
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(x), static_cast<QAbstractAxis *>(left),
                                static_cast<QAbstractAxis *>(right)}) {
        axis->setLabelsFont(small);
        axis->setTitleFont(small);
    }
    left->setTitleVisible(false);
    right->setTitleVisible(false);
    chart->legend()->setFont(small);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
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
    m_stack->setCurrentWidget(m_view);
    replaceChart(chart);
}

} // namespace orvia::resultlogs

// The statistics and colours of result logs, the error-list windows, and opening a log from a
// list while a result window is open.
#include "platform/report/report.h"
#include "platform/ui/styledgrid.h"
#include "resultworld.h"
#include "training/resultlogs/errorlistwindow.h"
#include "training/resultlogs/loglist.h"
#include "training/resultlogs/logstatistics.h"
#include "training/resultlogs/progresschart.h"
#include "training/tresform.h"
#include "training/tzeresform.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QScatterSeries>
#include <QScopeGuard>

#include <ctime>
#include <gtest/gtest.h>

namespace orvia {
namespace {

using dataset::Dataset;
using resultlogs::LogFigures;
using resultlogs::LogStatistics;

// The percentage is taken over the sums of right and given answers, the other means over the
// number of logs. With fewer than two logs every figure but the count is 0.
TEST(LogStatistics, MeansAndSpreadsRoundHalvesToEvenAndNeedTwoLogs)
{
    struct Case {
        const char *what;
        QList<LogFigures> logs; // program, gjorda, antratt, medtid, point
        LogStatistics expected; // %, time, score, spreads of %, time, score, count
    };
    // Traced for the worked example: 34 of 40 right is 85 %, and the mean time is 500 / 3 =
    // 166.67, so 167. The shares 95 and 75 each lie 10 from 85, which gives 200 / (3 - 1) = 100
    // and a spread of 10. The empty log adds no deviation of its own but still counts in the
    // divisor, and its zeros pull down the mean time and score.
    const Case cases[] = {
        {"no logs", {}, {0, 0, 0, 0, 0, 0, 0}},
        {"one log: nothing to compare", {{1, 20, 19, 200, 80}}, {0, 0, 0, 0, 0, 0, 1}},
        {"the worked example: the empty log counts in n but not in the spreads",
         {{2, 20, 19, 200, 80}, {2, 20, 15, 300, 40}, {2, 0, 0, 0, 0}},
         {85, 167, 40, 10, 97, 28, 3}},
        {"two logs: the spreads divide by 1",
         {{1, 10, 5, 100, 10}, {1, 10, 10, 300, 30}},
         {75, 200, 20, 35, 141, 14, 2}},
        {"halves go to the even neighbour",
         {{1, 4, 1, 2, 1}, {1, 4, 0, 3, 2}},
         {12, 2, 2, 18, 1, 1, 2}},
        {"nothing answered: no share right",
         {{1, 0, 0, 10, 4}, {1, 0, 0, 20, 6}},
         {0, 15, 5, 0, 0, 0, 2}},
        {"23 of 40 right is exactly 57.5 %: 58",
         {{1, 20, 11, 100, 10}, {1, 20, 12, 200, 20}},
         {58, 150, 15, 4, 71, 7, 2}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resultlogs::computeStatistics(c.logs), c.expected) << c.what;

    // Every exact half of "Rätt %" with up to 1 000 answers goes to the even neighbour.
    for (int answered = 2; answered <= 1000; ++answered) {
        for (int right = 0; right <= answered; ++right) {
            // 200 * right / answered is the share in half percents. It must be a whole and odd
            // number for the share to end in exactly .5: 1 of 8 gives 25, which is 12.5 %, while 1
            // of 4 gives 50 and is skipped.
            if (200 * right % answered != 0 || (200 * right / answered) % 2 == 0)
                continue;
            const int below = 100 * right / answered; // the share is below + 0.5
            // The answers are split over two logs because a single log gives only zeros. 23 of 40
            // becomes 20 of 20 and 3 of 20, so the sums are kept and neither log has more right
            // than answered. Starting at 2 answers gives both logs at least one.
            const QList<LogFigures> logs{
                {1, answered / 2, std::min(right, answered / 2), 0, 0},
                {1, answered - answered / 2, right - std::min(right, answered / 2), 0, 0}};
            // ASSERT stops at the first wrong pair, which keeps a rounding mistake from printing a
            // failure for every half in the range.
            ASSERT_EQ(resultlogs::computeStatistics(logs).percentRight,
                      below % 2 == 0 ? below : below + 1)
                << right << " of " << answered;
        }
    }

    // The negative values show that the rule is the even neighbour and not up or away from zero:
    // -0.5 goes to 0 but -1.5 to -2.
    const std::pair<double, int> rounding[] = {{0.5, 0}, {1.5, 2}, {2.5, 2},  {-0.5, 0},
                                               {2.4, 2}, {2.6, 3}, {-1.5, -2}};
    for (const auto &[value, expected] : rounding)
        EXPECT_EQ(resultlogs::roundHalfEven(value), expected) << value;
}

// For programs 1 and 2 the colour is the worse of two steps, one from the share right and one from
// the display time. 95 % would be green, but at 300 ms the time step is purple and purple wins; 84
// % at 100 ms is purple because of the share.
TEST(LogColours, TheTableByShareRightAndDisplayTime)
{
    // none is a default-constructed, invalid QColor, which differs from each real colour, black
    // included.
    const QColor none, green(0x008000), blue(0x0000FF), purple(0x800080), fuchsia(0xFF00FF),
        red(0xFF0000);
    struct Case {
        int program, gjorda, antratt, medtid;
        QColor expected;
    };
    // The share steps begin at 95, 85, 70 and 50 %, and the time steps end at 180, 250, 500, 1500
    // and 5000 ms. Below 50 % the answer is red up to 10000 ms. A share above 100 % and a log
    // without answers have no colour. 2 of 3 is cut to 66, which lands in the fuchsia step.
    const Case cases[] = {
        // The edges of every cell, with 100 answers so the right ones are the share.
        {2, 100, 100, 180, green},
        {2, 100, 95, 181, blue},
        {2, 100, 95, 250, blue},
        {2, 100, 95, 251, purple},
        {2, 100, 95, 500, purple},
        {2, 100, 95, 501, fuchsia},
        {2, 100, 95, 1500, fuchsia},
        {2, 100, 95, 1501, red},
        {2, 100, 95, 5000, red},
        {2, 100, 95, 5001, none},
        {2, 100, 94, 180, blue},
        {2, 100, 85, 250, blue},
        {2, 100, 85, 251, purple},
        {2, 100, 84, 100, purple},
        {2, 100, 70, 500, purple},
        {2, 100, 70, 501, fuchsia},
        {2, 100, 69, 100, fuchsia},
        {2, 100, 50, 1500, fuchsia},
        {2, 100, 50, 1501, red},
        {2, 100, 50, 5001, none},
        {2, 100, 49, 100, red},
        {2, 100, 0, 10000, red},
        {2, 100, 0, 10001, none},
        {2, 100, 101, 100, none},
        {1, 0, 0, 100, none},
        // The share is an integer division; 19 of 20 is 95.
        {1, 20, 19, 300, purple},
        {2, 20, 19, 300, purple},
        {1, 3, 2, 100, fuchsia},
        // Programs 3 to 6 are judged by the share alone.
        {3, 20, 19, 9000, green},
        {6, 20, 19, 20000, green},
        {4, 20, 15, 3000, purple},
        {5, 20, 9, 99999, red},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resultlogs::logColour({c.program, c.gjorda, c.antratt, c.medtid, 0}), c.expected)
            << c.program << " " << c.antratt << "/" << c.gjorda << " " << c.medtid;
}

// Logs held locally: (when, answered, right) each.
void fillLogs(Dataset &logs, const QList<std::tuple<QDateTime, int, int>> &rows)
{
    using dataset::FieldDef, dataset::FieldType;
    // The same dataset is filled again for each case, so it is closed before its fields are
    // defined anew. The check on pointCount in the chart test then shows that no rows of the
    // previous case remain.
    logs.close();
    logs.setFields(
        {FieldDef::of("datum", FieldType::DateTime), FieldDef::of("pgm", FieldType::Int32),
         FieldDef::of("gjorda", FieldType::Int32), FieldDef::of("antratt", FieldType::Int32),
         FieldDef::of("medtid", FieldType::Int32), FieldDef::of("point", FieldType::Int32)});
    logs.open();
    for (const auto &[when, answered, right] : rows) {
        logs.append();
        logs.setDateTime(u"datum", when);
        logs.setInteger(u"pgm", 1);
        logs.setInteger(u"gjorda", answered);
        logs.setInteger(u"antratt", right);
        // Programme, time and score are the same in each row, so only the date and the share
        // differ between the dots.
        logs.setInteger(u"medtid", 150);
        logs.setInteger(u"point", 0);
        logs.post();
    }
}

TEST(ProgressChart, DotsAtTheEdgesShowWholeEveryDateOnceAndAnEmptyChartSaysWhy)
{
    // Swedish time, clock changes included, whatever zone the computer is in.
    const QByteArray zone = qgetenv("TZ");
    // A POSIX rule instead of a zone name needs no zone database. The sign is reversed, so CET-1
    // means one hour ahead of UTC; summer time runs from the last Sunday of March to the last
    // Sunday of October. tzset makes the C library read the changed variable.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    // The guard also runs when an ASSERT leaves the test early, so later tests in the process get
    // their zone back. A null value means that TZ was not set at all, which is restored by
    // removing it and not by setting it to nothing.
    const auto restoreZone = qScopeGuard([&zone] {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    });
    resultlogs::ProgressChart chart;
    // The window is kept narrow so that labels for a long span must be thinned out. The expected
    // labels depend on this width.
    chart.resize(260, 300);
    chart.show();
    Dataset logs;
    const auto on = [](int day, int hour) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, 0));
    };
    struct Case {
        const char *what;
        QList<std::tuple<QDateTime, int, int>> rows;
        QStringList labels;
    };
    // The axis runs from the midnight before the first log to the midnight after the last or
    // beyond it. A month is 31 days, and steps of 11 days give 1/12, 12/12, 23/12 and 3/1. From 1
    // March 2024 to 2 December 2026 is 1006 days, which gives two steps of 503. On 29 March 2026
    // the day has 23 hours, so 08:00 is only seven hours after midnight and equal steps of elapsed
    // time would put the labels wrong.
    const QList<Case> cases{
        {"two days, several logs a day",
         {{on(14, 9), 10, 10}, {on(14, 10), 10, 0}, {on(14, 13), 10, 5}, {on(15, 9), 10, 10}},
         {"14/12", "15/12", "16/12"}},
        {"one day, by the hour",
         {{on(14, 9), 10, 10}, {on(14, 15), 10, 0}},
         {"00:00", "08:00", "16:00", "24:00"}},
        {"a month, a label every few days",
         {{on(1, 9), 10, 10}, {on(12, 9), 10, 7}, {on(31, 9), 10, 10}},
         {"1/12", "12/12", "23/12", "3/1"}},
        {"three years, each label with its year",
         {{QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 10, 10}, {on(1, 9), 10, 10}},
         {"1/3 -24", "17/7 -25", "2/12 -26"}},
        {"the day the clock goes forward, by clock hours",
         {{QDateTime(QDate(2026, 3, 29), QTime(8, 30)), 10, 10},
          {QDateTime(QDate(2026, 3, 29), QTime(17, 0)), 10, 5}},
         {"00:00", "08:00", "16:00", "24:00"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fillLogs(logs, c.rows);
        chart.plot(logs, QStringLiteral("Tove Ek"));
        QCoreApplication::processEvents();
        EXPECT_EQ(chart.pointCount(), c.rows.size());
        EXPECT_EQ(chart.titleLabel()->text(), QStringLiteral("Utveckling - Tove Ek"));
        auto *x = qobject_cast<QCategoryAxis *>(chart.chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->categoriesLabels(), c.labels);
        // Each label stands where its clock time is.
        for (const QString &label : c.labels) {
            // 24:00 is left out because QTime has no such hour; its position reads back as 00:00
            // on the next day. The date labels do not end in :00 and pass by.
            if (label.endsWith(QStringLiteral(":00")) && label != QStringLiteral("24:00")) {
                EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(qint64(x->endValue(label))).time(),
                          QTime(label.left(2).toInt(), 0))
                    << label.toStdString();
            }
        }
        // Every dot, at 100 % and at 0 % too, lies wholly inside the plot area.
        const QRectF inside = chart.chart()->plotArea().adjusted(5, 5, -5, -5);
        // The plot area was shrunk by 5 pixels on each side, so the centre of a dot must keep that
        // distance from the edge. A dot at 100 % or 0 % would fail if the value axis ended exactly
        // there.
        for (QAbstractSeries *series : chart.chart()->series()) {
            if (auto *dots = qobject_cast<QScatterSeries *>(series)) {
                for (const QPointF &p : dots->points())
                    EXPECT_TRUE(inside.contains(chart.chart()->mapToPosition(p, dots)))
                        << p.y() << "% at " << chart.chart()->mapToPosition(p, dots).x() << ","
                        << chart.chart()->mapToPosition(p, dots).y() << " outside " << inside.left()
                        << ".." << inside.right() << ", " << inside.top() << ".."
                        << inside.bottom();
            }
        }
    }

    // Nothing to draw: no axes with made-up dates, the reason in words that wrap.
    chart.clear(QStringLiteral("Välj en elev för att se elevens utveckling."));
    // clear must also take away the dots and axes from the last plotted case, not only show the
    // text.
    EXPECT_EQ(chart.pointCount(), 0);
    EXPECT_TRUE(chart.chart()->axes().isEmpty());
    EXPECT_TRUE(chart.emptyLabel()->isVisible());
    EXPECT_TRUE(chart.emptyLabel()->wordWrap());
    EXPECT_EQ(chart.titleLabel()->text(), QStringLiteral("Utveckling"));
    // A log with nothing answered has no share to draw, so a list holding only such logs counts as
    // empty.
    fillLogs(logs, {{on(14, 9), 0, 0}});
    chart.plot(logs, QStringLiteral("Tove Ek"));
    EXPECT_TRUE(chart.emptyLabel()->isVisible());
    EXPECT_EQ(chart.emptyLabel()->text(), QStringLiteral("Inga genomförda övningar att visa."));
}

// A list of wrong answers held locally, as the server would send it.
void fill(Dataset &list, const QList<std::tuple<QString, QString, QString>> &rows)
{
    // Without a provider the dataset opens from its own fields and asks no server. Closing first
    // lets the same list be filled again for the next case.
    list.close();
    list.setProvider(nullptr);
    list.open();
    int day = 1;
    for (const auto &[right, answer, flag] : rows) {
        list.append();
        if (list.hasField(u"namn"))
            list.setText(u"namn", QStringLiteral("Elev %1").arg(day % 2));
        // The day is raised inside this call, so the display time below already uses the next one:
        // the first row gets 1 March and 980 ms, the third 3 March and 960 ms. The increasing
        // dates identify a row after sorting.
        list.setDateTime(u"datum", QDateTime(QDate(2026, 3, day++), QTime(9, 0)));
        list.setText(u"rattsvar", right);
        list.setText(u"elevsvar", answer);
        list.setInteger(u"vistid", 1000 - day * 10);
        if (!flag.isEmpty())
            list.setBoolean(flag, true);
        list.post();
    }
}

TEST(ErrorLists, ACategoryKeepsItsFlaggedAnswersSortsByHeaderAndPrintsWhatIsListed)
{
    testing::ResultWorld world;
    std::optional<report::Report> printed;
    // The print function stores the report in printed instead of opening a printer, so its
    // contents can be read directly.
    resultlogs::ErrorListWindow::Dependencies deps{&world.module,
                                                   [] { return QStringLiteral("Lena Lärare"); },
                                                   [] { return QStringLiteral("Orvia skola"); },
                                                   [&](const report::Report &r) { printed = r; }};
    TFelStavForm spelling(deps);
    TFellastaForm reading(deps);
    struct Case {
        resultlogs::ErrorListWindow *window;
        int item;
        QString flag;
        QString title;
    };
    // The item number is the position in the category box, where 0 means no restriction. The flag
    // is the field that the chosen category filters on.
    const Case cases[] = {
        {&spelling, 5, QStringLiteral("dubbelteckning"),
         QStringLiteral("Felstavade ord - Dubbelteckning")},
        {&spelling, 16, QStringLiteral("ovrigafeltyper"),
         QStringLiteral("Felstavade ord - Övriga fel")},
        {&reading, 21, QStringLiteral("minnesfel"), QStringLiteral("Fellästa ord - Minnesfel")},
        {&reading, 18, QStringLiteral("felifras"), QStringLiteral("Fellästa ord - Fel ord i fras")},
    };
    for (const Case &c : cases) {
        resultlogs::ErrorListWindow &w = *c.window;
        fill(w.list(), {{QStringLiteral("katt"), QStringLiteral("kat"), c.flag},
                        {QStringLiteral("boll"), QStringLiteral("bol"), QString()},
                        {QStringLiteral("alla"), QStringLiteral("ala"), c.flag}});
        w.showList();
        EXPECT_EQ(w.countLabel()->text(), QStringLiteral("3"));
        // Setting the index from code does not emit QComboBox::activated, which is meant for the
        // user's own choice, so the test calls chooseCategory itself.
        w.categoryBox()->setCurrentIndex(c.item);
        w.chooseCategory(c.item);
        EXPECT_EQ(w.countLabel()->text(), QStringLiteral("2")) << c.title.toStdString();
        EXPECT_EQ(w.list().filter(), c.flag + QStringLiteral(" = True"));

        // "Rätt svar" is the third column of the teacher's windows.
        w.grid()->sortByColumnHeader(2);
        EXPECT_EQ(w.grid()->sortedColumn(), 2);
        // Of the two flagged rows katt came first in the list, so alla in front shows that the
        // sort took effect on the filtered rows.
        EXPECT_EQ(w.list().valueAt(0, w.list().fieldIndex(u"rattsvar")).toString(), u"alla");

        w.UtskriftBtnClick();
        ASSERT_TRUE(printed);
        // printed keeps its value from one case to the next. The titles differ from case to case,
        // so this also shows that the report was made now.
        EXPECT_EQ(printed->titleBand.value(0).value(0).text, c.title);
        EXPECT_EQ(printed->titleBand.value(1).value(0).text, QStringLiteral("Lena Lärare"));
        EXPECT_EQ(printed->footer, QStringLiteral("Orvia Programmen, Orvia skola"));
        ASSERT_EQ(printed->rows.size(), 2);
        EXPECT_EQ(printed->rows[0][1].text, QStringLiteral("alla"));
        // The third row filled has 3 March as its date. Finding it first in the report shows that
        // printing follows the chosen order, and the count of two that it follows the filter.
        EXPECT_EQ(printed->rows[0][0].text, QStringLiteral("2026-03-03 09:00"));

        // Item 0 lists everything again; closing forgets category and order.
        w.chooseCategory(0);
        EXPECT_EQ(w.countLabel()->text(), QStringLiteral("3"));
        // Sorted and filtered again on purpose, so that closing has both a category and an order
        // to forget.
        w.grid()->sortByColumnHeader(2);
        w.categoryBox()->setCurrentIndex(c.item);
        w.chooseCategory(c.item);
        w.close();
        EXPECT_EQ(w.categoryBox()->currentIndex(), 0);
        EXPECT_EQ(w.list().recordCount(), 3);
        EXPECT_EQ(w.grid()->sortedColumn(), -1);
        EXPECT_TRUE(w.list().indexField().isEmpty());
    }
    // The counts include item 0, so item 16, chosen above, is the last one in the spelling box.
    EXPECT_EQ(spelling.categoryBox()->count(), 17);
    EXPECT_EQ(reading.categoryBox()->count(), 23);

    // No wrong answers: a count of 0 and no line tints.
    fill(spelling.list(), {});
    spelling.showList();
    EXPECT_EQ(spelling.countLabel()->text(), QStringLiteral("0"));
}

// Six words of which the first wrong ones have an x added: words(2) gives 4 right of 6 and
// words(1) gives 5.
QList<testing::TrainedWord> words(int wrong)
{
    QList<testing::TrainedWord> list;
    for (int i = 1; i <= 6; ++i) {
        const QString w = QStringLiteral("ord%1").arg(i);
        list.append({w, i <= wrong ? w + QStringLiteral("x") : w});
    }
    return list;
}

// The student's own logs with two stored spelling results.
struct LogsWithAFreshResult {
    // world comes first because both windows are built with references to its module and session
    // and must be destroyed before it.
    testing::ResultWorld world;
    TResForm spelling{world.module, world.session,
                      TResForm::Dependencies{&world.dialogs,
                                             [] { return QStringLiteral("Elsa Elev"); },
                                             [] { return QStringLiteral("Orvia skola"); },
                                             {},
                                             {},
                                             {}}};
    TZeResForm reading{world.module, world.session,
                       TZeResForm::Dependencies{&world.dialogs,
                                                [] { return QStringLiteral("Elsa Elev"); },
                                                [] { return QStringLiteral("Orvia skola"); },
                                                {},
                                                {},
                                                {}}};
    Dataset *logs = world.ds(u"MinResLogCDS");

    LogsWithAFreshResult()
    {
        // The title is set after showResult but before the save, and it is the title that the
        // stored log gets. Training fills the session, showResult builds the answers from it, and
        // SparaBtnClick stores them, so the three must keep this order.
        for (const QString &title : {QStringLiteral("Första"), QStringLiteral("Andra")}) {
            world.train(1, words(2));
            spelling.showResult();
            world.session.trained.rubrik = title;
            spelling.SparaBtnClick();
        }
        // A new session's result is showing and not saved.
        world.train(1, words(1));
        world.session.trained.rubrik = QStringLiteral("Ny");
        spelling.showResult();
    }
};

TEST(OpenLog, TheClickedLogOpensEvenWhenSavingTheFreshResultMovesTheList)
{
    LogsWithAFreshResult s;
    ASSERT_EQ(s.logs->recordCount(), 2);
    // The answer must be waiting before openLog is called, because the question comes up inside
    // that call while the fresh result is put away.
    s.world.dialogs.answerNext(true); // "Vill du spara resultatet?"
    // The save inside this call adds a row to the very list that row 0 points into. The log must
    // therefore be remembered by something other than the current position, or another log would
    // open.
    ASSERT_TRUE(resultlogs::openLog(*s.logs, 0, s.world.session, true, {&s.spelling, &s.reading}));
    EXPECT_EQ(s.world.dialogs.texts().last(), QStringLiteral("Vill du spara resultatet?"));
    EXPECT_EQ(s.logs->recordCount(), 3); // the fresh result was saved on the way
    EXPECT_TRUE(s.spelling.isVisible());
    EXPECT_TRUE(s.world.session.ownResultView);
    // The title tells the clicked log from the second one, which has the same score. The 4 right
    // answers below tell it from the fresh result, which had 5.
    EXPECT_EQ(s.spelling.findChild<QLabel *>(QStringLiteral("OvningLab"))->text(),
              QStringLiteral("Första"));
    EXPECT_EQ(s.spelling.findChild<QLabel *>(QStringLiteral("AntRattLab"))->text(),
              QStringLiteral("Antal rätt: 4"));
}

TEST(OpenLog, PuttingWindowsAwayAsksForAFreshResultAndHidesAStoredOne)
{
    LogsWithAFreshResult s;
    s.world.dialogs.answerNext(false);
    EXPECT_TRUE(resultlogs::putAwayResultWindows({&s.spelling, &s.reading}));
    EXPECT_EQ(s.world.dialogs.texts().last(), QStringLiteral("Vill du spara resultatet?"));
    EXPECT_FALSE(s.spelling.isVisible());
    EXPECT_EQ(s.logs->recordCount(), 2); // "Nej" keeps nothing

    // A stored result is only hidden, and the category chosen in it goes to the server then.
    ASSERT_TRUE(resultlogs::openLog(*s.logs, 1, s.world.session, true, {&s.spelling, &s.reading}));
    // The number of messages is noted so that the comparison further down proves that hiding a
    // stored result asks nothing.
    const int questions = int(s.world.dialogs.texts().size());
    // Row 0 is the first word, typed wrong in words(2), so there is an error to categorise and the
    // dialog opens.
    s.spelling.gridDoubleClicked(0);
    ASSERT_TRUE(s.spelling.categoryDialog());
    s.spelling.categoryDialog()->box(QStringLiteral("omkastning"))->setChecked(true);
    EXPECT_TRUE(resultlogs::putAwayResultWindows({&s.spelling, &s.reading}));
    EXPECT_FALSE(s.spelling.isVisible());
    EXPECT_EQ(s.world.dialogs.texts().size(), questions);
    // The box was ticked while the window was open and nothing was saved by hand, so a match on
    // the server means that hiding sent it. One row also shows that no other answer was marked.
    const QList<dataset::RowValues> sent = s.world.spellingAnswers.where(u"omkastning", true);
    EXPECT_EQ(sent.size(), 1);
}

} // namespace
} // namespace orvia

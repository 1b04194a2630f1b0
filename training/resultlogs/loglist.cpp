/*
 * Builds the log list with its statistics and chart beside it, and carries a chosen log from the
 * dataset into a result window. Nearly everything reads the same open Dataset by view row and
 * field name: figuresAt() turns a row into figures, which the statistics and the text colours then
 * work from. The "Visa färger" action holds the one colour state that the check box, the legend
 * and the grid's painting follow. Opening a log goes by key instead of row, because closing
 * windows on the way can change the view. The printout functions turn the same rows into a report.
 */
#include "training/resultlogs/loglist.h"

#include "common/programnames.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultlogs/errorlistwindow.h"
#include "training/resultlogs/progresschart.h"
#include "training/resultlogs/resultlogtexts.h"
#include "training/resultwindow.h"
#include "training/trainingsession.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace orvia::resultlogs {

namespace t = texts::resultlogs;
using dataset::Dataset;

// The pictures are painted on the first call and the same list is returned afterwards. Painting
// pixmaps needs the GUI application to exist, so nothing may call this during static
// initialisation.
QList<QIcon> programPictures()
{
    // Spelling is the blue exercise, the reading programs are the yellow ones.
    static const QList<QIcon> pictures = [] {
        // The empty icon fills index 0, so a program number from 1 to 6 is its own index in a list
        // of seven.
        QList<QIcon> list{QIcon()};
        for (int program = 1; program <= 6; ++program) {
            QPixmap pixmap(20, 20);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            const QColor fill = program == 1 ? QColor(0x2f, 0x6f, 0xc9) : QColor(0xf2, 0xc2, 0x1b);
            p.setBrush(fill);
            p.setPen(fill.darker(130));
            p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 4, 4);
            QFont f(QStringLiteral("Verdana"));
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.setPen(program == 1 ? Qt::white : Qt::black);
            p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QString::number(program));
            // Painting has to end before the icon takes its copy of the pixmap.
            p.end();
            list.append(QIcon(pixmap));
        }
        return list;
    }();
    return pictures;
}

// A null field becomes 0 through toInt(), so a caller that must tell "no value" from zero has to
// look at the field itself first, as colourLogGrid() does.
LogFigures figuresAt(const Dataset &logs, int row)
{
    const auto at = [&](const char16_t *field) {
        return logs.valueAt(row, logs.fieldIndex(field)).toInt();
    };
    // Filled by position: the order here must stay that of the members of LogFigures, which are
    // all int, so a swap would compile unnoticed.
    return {at(u"pgm"), at(u"gjorda"), at(u"antratt"), at(u"medtid"), at(u"point")};
}

// A single selected row counts as no selection, because one log has no means or spreads: with 12
// logs listed and one selected, the figures cover all 12.
LogStatistics statisticsOf(const Dataset &logs, const QList<int> &selectedRows)
{
    QList<LogFigures> figures;
    if (!logs.isOpen())
        return {};
    if (selectedRows.size() >= 2) {
        for (int row : selectedRows) {
            // Rows outside the view are dropped without falling back to all logs. Two selected
            // rows of which one is gone leave one log, giving a count of 1 and zeros elsewhere.
            if (row >= 0 && row < logs.recordCount())
                figures.append(figuresAt(logs, row));
        }
    } else {
        for (int row = 0; row < logs.recordCount(); ++row)
            figures.append(figuresAt(logs, row));
    }
    return computeStatistics(figures);
}

// The hook keeps a reference to `logs` and not a copy, so the dataset must live as long as the
// grid may paint. It asks `showColours` afresh for each cell, so switching the colours needs only
// a repaint.
void colourLogGrid(ui::StyledGrid &grid, const Dataset &logs, QList<int> columns,
                   std::function<bool()> showColours)
{
    grid.setStyleHook([&logs, columns = std::move(columns), showColours = std::move(showColours)](
                          const QModelIndex &index, ui::StyledGrid::CellStyle &style) {
        if (!showColours || !showColours() || !columns.contains(index.column()) ||
            index.row() >= logs.recordCount())
            return;
        // Without this a missing number right would be read as 0, and a log with answers would
        // turn red as 0 % right.
        if (logs.valueAt(index.row(), logs.fieldIndex(u"antratt")).isNull())
            return;
        // An invalid colour means the log is not judged; the cell then keeps the style it came
        // with.
        if (const QColor c = logColour(figuresAt(logs, index.row())); c.isValid()) {
            style.text = c;
            style.meaning = colourMeaning(c);
        }
    });
}

StatisticsPanel::StatisticsPanel(bool withSpreads, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatistikPanel"));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(4, 2, 4, 2);
    g->setHorizontalSpacing(12);
    QFont bold = font();
    bold.setBold(true);
    const auto heading = [&](const QString &text, int row, int column) {
        auto *l = new QLabel(text, this);
        l->setFont(bold);
        g->addWidget(l, row, column);
    };
    heading(t::mean, 0, 1);
    if (withSpreads)
        heading(t::spread, 0, 2);
    // The order must match the value labels placed in grid rows 1 to 3 below.
    const QString rows[] = {t::percentRight, t::time, t::score};
    for (int i = 0; i < 3; ++i)
        g->addWidget(new QLabel(rows[i], this), i + 1, 0);
    m_percent = value("MedelRattLab");
    m_time = value("MedelTidLab");
    m_score = value("MedelPoangLab");
    g->addWidget(m_percent, 1, 1);
    g->addWidget(m_time, 2, 1);
    g->addWidget(m_score, 3, 1);
    if (withSpreads) {
        m_percentSpread = value("SpridRattLab");
        m_timeSpread = value("SpridTidLab");
        m_scoreSpread = value("SpridPoangLab");
        g->addWidget(m_percentSpread, 1, 2);
        g->addWidget(m_timeSpread, 2, 2);
        g->addWidget(m_scoreSpread, 3, 2);
    }
    auto *count = new QLabel(t::count + t::countSeparator, this);
    g->addWidget(count, 4, 0);
    m_count = value("AntalLab");
    g->addWidget(m_count, 4, 1);
    // Shows zeros until the first real figures arrive; it has to come last, as display() writes to
    // the labels created above.
    display(LogStatistics{});
}

QLabel *StatisticsPanel::value(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(48);
    return l;
}

void StatisticsPanel::display(const LogStatistics &s)
{
    m_shown = s;
    m_percent->setText(QString::number(s.percentRight));
    m_time->setText(QString::number(s.time));
    m_score->setText(QString::number(s.score));
    // The three spread labels are created together or not at all, so testing one answers for all
    // of them.
    if (m_percentSpread) {
        m_percentSpread->setText(QString::number(s.percentSpread));
        m_timeSpread->setText(QString::number(s.timeSpread));
        m_scoreSpread->setText(QString::number(s.scoreSpread));
    }
    m_count->setText(QString::number(s.count));
}

// The windows are handled in turn, spelling first. If the reading window then refuses, the
// spelling window has already been put away and is not brought back.
bool putAwayResultWindows(const ResultWindows &windows)
{
    for (ResultWindow *w : {windows.spelling, windows.reading}) {
        if (!w || !w->isVisible())
            continue;
        // A fresh result would be lost by hiding it: it gets its save question instead.
        if (w->isFresh()) {
            // close() returns false when the window turns the request down; the caller must then
            // leave the data alone.
            if (!w->close())
                return false;
        } else {
            w->hide();
        }
    }
    return true;
}

// The order matters: remember the key, close the windows, find the log again, and only then write
// to the session. A window that refuses to close thus stops the function before it replaces the
// tally.
bool openLog(Dataset &logs, int row, TrainingSession &session, bool own,
             const ResultWindows &windows)
{
    if (!logs.isOpen() || row < 0 || row >= logs.recordCount())
        return false;
    ui::WaitCursor wait;
    // Read before any window closes, since afterwards `row` may point at another log.
    const QVariant key = logs.valueAt(row, logs.fieldIndex(u"reslogid"));
    for (ResultWindow *w : {windows.spelling, windows.reading}) {
        if (w && w->isVisible() && !w->close())
            return false;
    }
    // Saving a fresh result on the way may have moved the list's current row, or added one.
    if (!logs.locate(u"reslogid", key))
        return false;
    session.ownResultView = own;
    session.studentResultView = !own;
    SessionTally &tally = session.tally;
    tally.clear();
    tally.answered = logs.integer(u"gjorda");
    tally.correct = logs.integer(u"antratt");
    // Derived, not stored: 40 answered with 23 right gives 17 wrong.
    tally.wrong = tally.answered - tally.correct;
    tally.f4 = logs.integer(u"f4");
    tally.f5 = logs.integer(u"f5");
    tally.f6 = logs.integer(u"f6");
    tally.decisionTenths = logs.integer(u"totbestid");
    // Program 1 goes to the spelling window, every other number to the reading window.
    ResultWindow *target = logs.integer(u"pgm") == 1 ? windows.spelling : windows.reading;
    if (!target)
        return false;
    target->showResult();
    return true;
}

QLabel *colourLegend(QWidget *parent)
{
    QStringList entries;
    // Both placeholders are filled in a single arg() call, so a percent sign followed by a digit
    // in a text is not taken for a placeholder. The texts are escaped because the label shows rich
    // text.
    for (const ColourMeaning &m : colourMeanings())
        entries << QStringLiteral("<span style=\"white-space:nowrap\"><span style=\"color:%1\">"
                                  "&#9632;</span> %2</span>")
                       .arg(m.colour.name(), m.text.toHtmlEscaped());
    // The ordinary spaces around the fixed one in the separator are where the line may break, as
    // the entries themselves may not.
    auto *legend = new QLabel(entries.join(QStringLiteral(" &nbsp; ")) + QStringLiteral("<br>") +
                                  t::coloursNote.toHtmlEscaped(),
                              parent);
    legend->setObjectName(QStringLiteral("FargForklaringLabel"));
    legend->setTextFormat(Qt::RichText);
    legend->setWordWrap(true);
    return legend;
}

// The widgets belong to `page` through their parents, and the returned pointers are only for
// reaching them. The model and the colour hook both refer to `logs`, which must therefore outlive
// the grid.
LogListParts buildLogList(QWidget *page, Dataset &logs, const LogListLayout &layout,
                          QBoxLayout *into)
{
    static const QColor evenRow(0xF4, 0xF7, 0xFC);
    LogListParts parts;
    auto *middle = new QHBoxLayout;
    auto *grid = new ui::StyledGrid(page);
    parts.grid = grid;
    grid->setObjectName(QString::fromLatin1(layout.gridName));
    grid->setAccessibleName(t::logsName);
    QList<dataset::DatasetTableModel::Column> columns{
        {QStringLiteral("datum"), t::colDate},
        {QStringLiteral("pgm"), t::colProgram},
        {QStringLiteral("rubrik"), t::colExercise},
        {QStringLiteral("presval"), t::colPres},
        {QStringLiteral("gjorda"), t::colAnswered},
        {QStringLiteral("antratt"), t::colRight},
        {QStringLiteral("medtid"), t::colShowTime},
        {QStringLiteral("totbestid"), t::colDecisionTime},
        {QStringLiteral("point"), t::colScore},
        {QStringLiteral("f4"), QStringLiteral("F4")},
        {QStringLiteral("f5"), QStringLiteral("F5")},
        {QStringLiteral("f6"), QStringLiteral("F6")}};
    // Later column numbers are counted from here, so the same layout works with and without the
    // student column: "pgm" is column 1 without it and 2 with it.
    const int first = layout.withStudent ? 1 : 0; // where "Datum" is
    if (layout.withStudent)
        columns.prepend({QStringLiteral("namn"), t::colStudent});
    auto *model = new dataset::DatasetTableModel(&logs, columns, grid);
    grid->setModel(model);
    // Must follow setModel(), which gives the view a new selection model; one fetched earlier
    // would no longer be the one in use.
    model->followSelection(grid->selectionModel());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setMultiRowSelection(true);
    grid->setRowTints(layout.oddTint, evenRow, 2);
    grid->setPictureColumn(first + 1, programPictures(), QSize(20, 20),
                           programs::numberedEntries(QString()));
    // Every column in view on a 1024-pixel screen: the figures take what their headings need.
    const int widths[] = {118, 28, 130, 52};
    if (layout.withStudent)
        grid->setColumnWidth(0, 100);
    const QFontMetrics heading(grid->horizontalHeader()->font());
    for (int c = first; c < columns.size(); ++c) {
        // A heading 40 pixels wide gives a column of 54, while one of 10 pixels gets the minimum
        // of 30.
        const int figure = std::max(30, heading.horizontalAdvance(columns[c].header) + 14);
        grid->setColumnWidth(c, c - first < 4 ? widths[c - first] : figure);
        if (c - first > 3) // the figures after "Pres"
            grid->setColumnStyle(c, false, Qt::AlignVCenter | Qt::AlignRight);
    }
    // Turns the layout's numbering into grid columns: with a student column, 5 ("antratt") becomes
    // column 6. An empty list colours the student column as well.
    QList<int> coloured;
    for (int c = 0; c < columns.size(); ++c) {
        if (layout.colouredColumns.isEmpty() || layout.colouredColumns.contains(c - first))
            coloured.append(c);
    }
    parts.showColours = new QAction(t::showColours, grid);
    parts.showColours->setObjectName(QStringLiteral("VisaFargerItem"));
    parts.showColours->setCheckable(true);
    // Goes in front of the grid's first action; if there is none, value(0) is null and the action
    // is simply appended.
    grid->insertAction(grid->actions().value(0), parts.showColours);
    // No data changes when the colours are switched, so the grid would not redraw by itself.
    QObject::connect(parts.showColours, &QAction::toggled, grid->viewport(),
                     qOverload<>(&QWidget::update));
    colourLogGrid(*grid, logs, coloured,
                  [action = parts.showColours] { return action->isChecked(); });
    // The colours in plain sight too, and what they mean while they show.
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addWidget(grid, 1);
    auto *coloursBox = new QCheckBox(t::showColours, page);
    coloursBox->setObjectName(QStringLiteral("VisaFargerBox"));
    auto *legend = colourLegend(page);
    legend->hide();
    // The box and the action set each other without looping, since setChecked() emits toggled()
    // only when the state really changes. The legend follows the action, so either way of
    // switching shows it.
    QObject::connect(coloursBox, &QCheckBox::toggled, parts.showColours, &QAction::setChecked);
    QObject::connect(parts.showColours, &QAction::toggled, coloursBox,
                     [coloursBox, legend](bool on) {
                         coloursBox->setChecked(on);
                         legend->setVisible(on);
                     });
    gridColumn->addWidget(coloursBox);
    gridColumn->addWidget(legend);
    middle->addLayout(gridColumn, 1);

    auto *sidePanel = new QWidget(page);
    auto *side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    auto *statsBox = new QGroupBox(sidePanel);
    auto *statsLayout = new QVBoxLayout(statsBox);
    parts.statistics = new StatisticsPanel(layout.withSpreads, statsBox);
    statsLayout->addWidget(parts.statistics);
    side->addWidget(statsBox);
    parts.chart = new ProgressChart(sidePanel);
    side->addWidget(parts.chart, 1);
    // The grid takes the width a small screen leaves; the side keeps to what it needs.
    sidePanel->setMaximumWidth(400);
    middle->addWidget(sidePanel, 0);
    into->addLayout(middle, 1);
    return parts;
}

QPushButton *addButton(QWidget *page, QBoxLayout *row, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, page);
    b->setObjectName(QString::fromLatin1(name));
    row->addWidget(b);
    return b;
}

bool openCurrentLog(Dataset &logs, ui::StyledGrid &grid, TrainingSession &session, bool own,
                    const ResultWindows &windows)
{
    if (!logs.isOpen() || logs.isEmpty())
        return false;
    // With no current row the first log is opened; the check above makes sure that row 0 exists.
    const int row = std::max(0, logs.currentRow());
    grid.selectRow(row);
    return openLog(logs, row, session, own, windows);
}

// Goes in step with logReportFields(): logReport() pairs columns and fields by position, so an
// entry added or moved in one must be added or moved in the other.
QList<report::Column> logReportColumns()
{
    const auto right = Qt::AlignRight;
    return {{t::colDate, 4},
            {t::repProgram, 1, right},
            {t::colExercise, 6},
            {t::repPres, 2},
            {t::colAnswered, 2, right},
            {t::colRight, 2, right},
            {t::repMeanTime, 2, right},
            {t::repDecision, 2, right}};
}

QStringList logReportFields()
{
    return {QStringLiteral("datum"),   QStringLiteral("pgm"),      QStringLiteral("rubrik"),
            QStringLiteral("presval"), QStringLiteral("gjorda"),   QStringLiteral("antratt"),
            QStringLiteral("medtid"),  QStringLiteral("totbestid")};
}

// A closed dataset still gives a report with its title, columns and footer, only without rows.
report::Report logReport(const Dataset &logs, const QString &name, const QList<report::Line> &title,
                         const QList<report::Column> &columns, const QStringList &fields,
                         const QString &organisation)
{
    report::Report r;
    r.name = name;
    r.titleBand = title;
    r.columns = columns;
    r.footer = report::sharedFooter(organisation);
    if (!logs.isOpen())
        return r;
    QList<int> index;
    // Looked up once per field here rather than again for every cell.
    for (const QString &f : fields)
        index.append(logs.fieldIndex(f));
    for (int row = 0; row < logs.recordCount(); ++row) {
        report::Line line;
        for (int i = 0; i < index.size(); ++i) {
            report::Cell c = report::Cell::plain(listText(logs.valueAt(row, index[i])));
            // value() gives a default column when there are more fields than columns, so a surplus
            // field gets default alignment instead of an index out of range.
            c.alignment = columns.value(i).alignment;
            line.append(c);
        }
        r.rows.append(line);
    }
    return r;
}

} // namespace orvia::resultlogs

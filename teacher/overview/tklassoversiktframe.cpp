/*
 * Shows one row per student with figures for the chosen weeks, a trend, the last training date and
 * a to-do count. reload() opens the dataset, gathers its rows into m_students and closes it again;
 * fill() then filters, sorts and rebuilds the grid from memory. m_shown holds pointers into
 * m_students in grid row order, and the style hook, the double click, the CSV and the report read
 * it, so fill() must follow a change of m_students. The columns are name, class, one per Monday in
 * m_mondays, trend, last trained and to-do, so the last three move with the number of weeks.
 */
#include "teacher/overview/tklassoversiktframe.h"

#include "common/calendar/isoweeks.h"
#include "data/tclientmodule1.h"
#include "platform/dataset/dataset.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/smallscreen.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "teacher/overview/overviewtexts.h"
#include "training/resultlogs/loglist.h"
#include "training/resultlogs/logstatistics.h"
#include "training/resultlogs/resultlogtexts.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace orvia {

namespace t = texts::overview;
using overview::StudentWeeks;
using overview::Trend;
using overview::WeekFigures;

namespace {

const QColor kOddRow(0xEE, 0xF5, 0xFF);
// Background of the name and last-trained cells of a student who is resting by
// overview::resting().
const QColor kResting(0xFF, 0xDD, 0xDD);
// The trend's two text colours, used through trendColour() by both the grid and the report.
const QColor kBetter(0x00, 0x80, 0x00);
const QColor kWorse(0xFF, 0x00, 0x00);

// The trend for a screen reader, which cannot make sense of an arrow. None gives the same word
// that fill() sets on empty cells, so the two agree.
QString trendWords(Trend trend)
{
    switch (trend) {
    case Trend::Better:
        return QStringLiteral("trend ") + t::trendBetterWord;
    case Trend::Same:
        return QStringLiteral("trend ") + t::trendSameWord;
    case Trend::Worse:
        return QStringLiteral("trend ") + t::trendWorseWord;
    case Trend::None:
        break;
    }
    return QStringLiteral("tom");
}

// The trend as the grid and the report print it. None gives an empty string. The switch has no
// default, so a compiler can warn when Trend gets a new value.
QString trendArrow(Trend trend)
{
    switch (trend) {
    case Trend::Better:
        return t::trendBetter;
    case Trend::Same:
        return t::trendSame;
    case Trend::Worse:
        return t::trendWorse;
    case Trend::None:
        break;
    }
    return {};
}

// The trend as the CSV writes it, a plain word in place of the arrow; None leaves the field empty.
QString trendWord(Trend trend)
{
    switch (trend) {
    case Trend::Better:
        return t::trendBetterWord;
    case Trend::Same:
        return t::trendSameWord;
    case Trend::Worse:
        return t::trendWorseWord;
    case Trend::None:
        break;
    }
    return {};
}

// Same and None give an invalid QColor, which stands for no colour of their own.
QColor trendColour(Trend trend)
{
    return trend == Trend::Better ? kBetter : trend == Trend::Worse ? kWorse : QColor();
}

// Swedish order puts å, ä and ö after z, which plain QString comparison does not ensure. Case is
// ignored, so names that differ only in case compare as equal. The collator also serves directly
// as the less-than function of std::sort.
QCollator swedish()
{
    QCollator c{QLocale(QLocale::Swedish, QLocale::Sweden)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// A CSV field: quoted when it holds the separator, a quote or a line break.
QString csvField(const QString &value)
{
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r'))
        return value;
    // Inner quotes are doubled before the outer ones are added; the other way round the outer pair
    // would be doubled too. The value 5" bred becomes "5"" bred" in quotes.
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Tenths with a decimal comma: 857 is "85,7".
QString decimalComma(int tenths)
{
    // Expects a value of zero or more. 1000 gives "100,0" and 7 gives "0,7", as the whole part is
    // printed even when it is 0.
    return QStringLiteral("%1,%2").arg(tenths / 10).arg(tenths % 10);
}

// A missing figure becomes an empty string, so it can be told from a real 0.
QString optionalNumber(std::optional<int> v)
{
    return v ? QString::number(*v) : QString();
}

} // namespace

// The widgets must exist before fill(), which reads the combo boxes and writes to the grid, and
// m_mondays must be set before it makes the week headers. No figures are fetched here: the grid
// starts with headers for four weeks and no rows.
TKlassOversiktFrame::TKlassOversiktFrame(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_d(std::move(dependencies))
{
    setObjectName(QStringLiteral("TKlassOversiktFrame"));
    build();
    m_mondays = isoweeks::lastWeeks(today(), 4);
    fill();
}

TKlassOversiktFrame::~TKlassOversiktFrame() = default;

// Creates the controls once; fill() later replaces only the model's content. The trend column
// depends on m_mondays, so the hooks set here ask for column numbers at each call and don't store
// them.
void TKlassOversiktFrame::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);

    auto *filters = new QHBoxLayout;
    // Makes a labelled combo box and adds it to the filter row, so the order of the calls below is
    // the order on screen. The buddy and the accessible name tie the label to its box for keyboard
    // and screen reader.
    const auto box = [&](const QString &label, const char *name, const QStringList &items) {
        auto *l = new QLabel(label, this);
        auto *b = new QComboBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->addItems(items);
        b->setAccessibleName(label);
        ui::letShrink(b, 8);
        l->setBuddy(b);
        filters->addWidget(l);
        filters->addWidget(b);
        return b;
    };
    m_classes = box(t::classLabel, "KlassComboBox", {t::allClasses});
    m_program = box(t::programLabel, "ProgramComboBox", texts::resultlogs::programs);
    m_weeks = box(t::weeksLabel, "VeckorComboBox", t::weekChoices);
    m_measure = box(t::showLabel, "VisaComboBox", t::measures);
    filters->addStretch();
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("AntalEleverLabel"));
    filters->addWidget(m_count);
    layout->addLayout(filters);

    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("KlassOversiktGrid"));
    m_grid->setAccessibleName(t::pageTitle);
    m_model = new QStandardItemModel(0, 0, m_grid);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setRowTints(kOddRow, ui::StyledGrid::kPaleRow, 2);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setMinimumSectionSize(24);
    // Sorting goes through sortBy(), which reorders m_shown and refills the model. If the model
    // sorted itself, grid row numbers would no longer match the positions in m_shown.
    m_grid->setSortHandler([this](int column) {
        sortBy(column);
        return true;
    });
    // Looks the student up by row number for each cell. The row check covers the moment in fill()
    // when m_shown is already new but the model still has its old, perhaps longer, set of rows.
    m_grid->setStyleHook([this](const QModelIndex &index, ui::StyledGrid::CellStyle &style) {
        if (index.row() >= m_shown.size())
            return;
        const StudentWeeks &s = *m_shown[index.row()];
        const int c = index.column();
        if (c >= weekColumn(0) && c < trendColumn()) {
            // The week's position in s.weeks is the column less the first week column, so the
            // student needs one entry per shown Monday. The colour follows the share right and the
            // display time, whichever measure the cell's text shows.
            style.text = overview::weekColour(s.weeks[c - weekColumn(0)], timedProgram());
            style.meaning = resultlogs::colourMeaning(style.text);
            style.alignment = Qt::AlignVCenter | Qt::AlignRight;
        } else if (c == trendColumn()) {
            style.text = trendColour(overview::trendOf(s.weeks));
            style.alignment = Qt::AlignCenter;
            style.bold = true;
        } else if (c == toDoColumn()) {
            style.alignment = Qt::AlignVCenter | Qt::AlignRight;
        }
        if ((c == 0 || c == lastTrainedColumn()) && overview::resting(s.lastTrained, today())) {
            style.background = kResting;
            style.bold = true;
            style.meaning = t::restingHint;
        }
    });
    layout->addWidget(m_grid, 1);

    auto *legend = resultlogs::colourLegend(this);
    layout->addWidget(legend);
    auto *more = new QLabel(t::weekCellsLegend + u' ' + t::trendLegend + u' ' + t::restingLegend +
                                u' ' + t::doubleClickHint,
                            this);
    more->setObjectName(QStringLiteral("TrendForklaringLabel"));
    more->setWordWrap(true);
    layout->addWidget(more);

    auto *buttons = new QHBoxLayout;
    auto *refresh = resultlogs::addButton(this, buttons, t::refreshButton, "UppdateraBtn");
    m_copy = resultlogs::addButton(this, buttons, t::copyButton, "KopieraBtn");
    m_csv = resultlogs::addButton(this, buttons, t::csvButton, "SparaCsvBtn");
    m_print = resultlogs::addButton(this, buttons, t::printButton, "UtskriftBtn");
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(refresh, &QPushButton::clicked, this, &TKlassOversiktFrame::reload);
    connect(m_copy, &QPushButton::clicked, this, &TKlassOversiktFrame::KopieraBtnClick);
    connect(m_csv, &QPushButton::clicked, this, &TKlassOversiktFrame::SparaCsvBtnClick);
    connect(m_print, &QPushButton::clicked, this, &TKlassOversiktFrame::UtskriftBtnClick);
    // activated comes only from the user's choice, not from clear() or setCurrentIndex(). That
    // lets loginReset() and refillClasses() change the boxes without starting a fetch or a refill
    // halfway through.
    connect(m_classes, &QComboBox::activated, this, &TKlassOversiktFrame::chooseClass);
    connect(m_program, &QComboBox::activated, this, &TKlassOversiktFrame::chooseProgram);
    connect(m_weeks, &QComboBox::activated, this, &TKlassOversiktFrame::chooseWeeks);
    connect(m_measure, &QComboBox::activated, this, &TKlassOversiktFrame::chooseMeasure);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TKlassOversiktFrame::openCell);
}

// The date comes from the dependency when one is set, so the weeks and the resting check can run
// against a fixed day.
QDate TKlassOversiktFrame::today() const
{
    return m_d.today ? m_d.today() : QDate::currentDate();
}

int TKlassOversiktFrame::timedProgram() const
{
    return m_program->currentIndex() == 2 ? 2 : 1; // as the server sums the display times
}

// Puts filters, sorting and figures back for a new login, so that nothing of the previous
// teacher's students stays in the grid. It does not fetch; the grid stays empty until reload().
// fill() comes last because m_shown still points into the list cleared here.
void TKlassOversiktFrame::loginReset()
{
    m_classes->clear();
    m_classes->addItem(t::allClasses);
    m_program->setCurrentIndex(0);
    m_weeks->setCurrentIndex(0);
    m_measure->setCurrentIndex(0);
    m_sortColumn = 0;
    m_descending = false;
    m_students.clear();
    m_mondays = isoweeks::lastWeeks(today(), 4);
    m_loaded = false;
    m_grid->sortByColumnHeader(-1); // no header bold: the names' order
    fill();
}

// Fetches the figures for the chosen program and number of weeks. The class, the measure and the
// sorting are applied afterwards in memory, so changing those needs no new fetch.
void TKlassOversiktFrame::reload()
{
    ui::WaitCursor wait;
    dataset::Dataset &rows = *m_d.module->dataset(u"KlassOversiktCDS");
    // An empty combo box has index -1; it is raised to 0 to stay inside the list.
    const int weeks = t::weekCounts[std::max(0, m_weeks->currentIndex())];
    rows.close();
    rows.setParam(QStringLiteral("VECKOR"), weeks);
    rows.setParam(QStringLiteral("PGM"), m_program->currentIndex());
    rows.open();
    // Must be read before m_mondays changes, because the trend column's number follows from the
    // number of Mondays.
    const int oldTrendColumn = trendColumn();
    m_mondays = isoweeks::lastWeeks(today(), weeks);
    followSortColumn(oldTrendColumn);
    m_students = overview::gatherStudents(rows, m_mondays);
    rows.close(); // everything the page needs is in m_students
    m_loaded = true;
    // The class list is built from the new students and must be ready before fill(), which filters
    // by the class chosen in it.
    refillClasses();
    fill();
}

// The columns after the weeks move with the number of weeks: a sort by one of them follows it; a
// sort by a week goes back to the names, since that week may now be another one or gone.
void TKlassOversiktFrame::followSortColumn(int oldTrendColumn)
{
    // Going from 4 weeks to 8 moves the trend from column 6 to 10, so the shift is 4. A sort by
    // last trained then goes from column 7 to 11, while a sort by column 3, a week, falls back to
    // the names. Name and class, columns 0 and 1, stay where they are.
    const int shift = trendColumn() - oldTrendColumn;
    if (shift == 0 || m_sortColumn < weekColumn(0))
        return;
    if (m_sortColumn >= oldTrendColumn) {
        m_sortColumn += shift;
        m_grid->markSortedColumn(m_sortColumn);
    } else {
        m_sortColumn = 0;
        m_descending = false;
        m_grid->markSortedColumn(-1);
    }
}

// Rebuilds the class list from the fetched students, each class once and in Swedish order, and
// keeps the teacher's choice where it still exists.
void TKlassOversiktFrame::refillClasses()
{
    // Saved before clear() wipes the text. Index 0 is the entry for all classes and counts as no
    // choice.
    const QString chosen = m_classes->currentIndex() > 0 ? m_classes->currentText() : QString();
    QStringList groups;
    for (const StudentWeeks &s : std::as_const(m_students)) {
        if (!groups.contains(s.group))
            groups.append(s.group);
    }
    std::sort(groups.begin(), groups.end(), swedish());
    m_classes->clear();
    m_classes->addItem(t::allClasses);
    m_classes->addItems(groups);
    // findText() gives -1 for a class that has no students in the new data; the box then goes back
    // to all classes at index 0.
    m_classes->setCurrentIndex(std::max(0, int(m_classes->findText(chosen))));
}

QString TKlassOversiktFrame::chosenClassText() const
{
    return m_classes->currentIndex() > 0 ? m_classes->currentText() : t::allClasses;
}

// Gives pointers to the elements of m_students, not copies, in the dataset's order. They hold only
// until m_students is changed, so the result must be fetched anew after that.
QList<const StudentWeeks *> TKlassOversiktFrame::shownStudents() const
{
    QList<const StudentWeeks *> shown;
    const bool all = m_classes->currentIndex() <= 0;
    for (const StudentWeeks &s : m_students) {
        if (all || s.group == m_classes->currentText())
            shown.append(&s);
    }
    return shown;
}

// The value fill() compares for a column: text for name and class, a whole number for the rest.
// fill() picks its comparison by the type, so a new column must return one of the two. Missing
// figures give -1 and so come before real values in ascending order.
QVariant TKlassOversiktFrame::sortKey(const StudentWeeks &s, int column) const
{
    if (column == 0)
        return s.name;
    if (column == 1)
        return s.group;
    if (column >= weekColumn(0) && column < trendColumn()) {
        const WeekFigures &w = s.weeks[column - weekColumn(0)];
        switch (Measure(m_measure->currentIndex())) {
        case Measure::Exercises:
            return w.exercises;
        case Measure::Time:
            return overview::meanTime(w).value_or(-1);
        case Measure::PercentRight:
            break;
        }
        return overview::percentRight(w).value_or(-1); // untrained weeks before 0 %
    }
    // Sorts by the enum's own order: None, Worse, Same, Better. Reordering Trend would change how
    // this column sorts.
    if (column == trendColumn())
        return int(overview::trendOf(s.weeks));
    if (column == lastTrainedColumn())
        return s.lastTrained.isValid() ? s.lastTrained.toMSecsSinceEpoch() : qint64(-1);
    return s.toDo;
}

// A second choice of the same column turns the order round; another column starts ascending.
// Numbers outside the grid's columns, such as -1, are ignored.
void TKlassOversiktFrame::sortBy(int column)
{
    if (column < 0 || column > toDoColumn())
        return;
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    fill();
}

// The text of a week cell in the chosen measure. An untrained week is empty, not 0, and a trained
// week without answers has an empty percentage. The cases must match those in sortKey(), or the
// grid would sort by another figure than it shows.
QString TKlassOversiktFrame::weekText(const WeekFigures &w) const
{
    if (!w.trained())
        return {};
    switch (Measure(m_measure->currentIndex())) {
    case Measure::Exercises:
        return QString::number(w.exercises);
    case Measure::Time:
        return optionalNumber(overview::meanTime(w));
    case Measure::PercentRight:
        break;
    }
    return optionalNumber(overview::percentRight(w));
}

QString TKlassOversiktFrame::lastTrainedText(const StudentWeeks &s) const
{
    return s.lastTrained.isValid() ? s.lastTrained.date().toString(Qt::ISODate) : t::never;
}

// Fixes the column order. The cells made in fill(), the columns and cells in buildReport() and the
// column number functions must follow it.
QList<QString> TKlassOversiktFrame::headers() const
{
    QList<QString> h{t::colName, t::colClass};
    for (const QDate &monday : m_mondays)
        h << t::weekHeader(isoweeks::weekNumber(monday));
    h << t::colTrend << t::colLast << t::colToDo;
    return h;
}

// Rebuilds the grid from m_students and the current choices: filter, sort, new model rows, column
// widths, count and buttons. It fetches nothing, so it can be called after each change of a
// choice.
void TKlassOversiktFrame::fill()
{
    m_shown = shownStudents();
    if (m_sortColumn > toDoColumn())
        m_sortColumn = 0;
    const QCollator collator = swedish();
    const int column = m_sortColumn;
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [&](const StudentWeeks *a, const StudentWeeks *b) {
                         const QVariant ka = sortKey(*a, column), kb = sortKey(*b, column);
                         const int order = ka.typeId() == QMetaType::QString
                                               ? collator.compare(ka.toString(), kb.toString())
                                               : (ka.toLongLong() < kb.toLongLong()   ? -1
                                                  : ka.toLongLong() > kb.toLongLong() ? 1
                                                                                      : 0);
                         // Equal values are ordered by name, and always ascending: two students at
                         // 80 % stand A before B even when the column is sorted descending. For
                         // the name column itself a tie returns false both ways, and the stable
                         // sort keeps the dataset's order.
                         if (order == 0 && column != 0)
                             return collator.compare(a->name, b->name) < 0;
                         return m_descending ? order > 0 : order < 0;
                     });

    // clear() removes the headers along with the rows, so the labels and their tooltips must be
    // set again each time.
    m_model->clear();
    m_model->setHorizontalHeaderLabels(headers());
    const QLocale swedishLocale(QLocale::Swedish, QLocale::Sweden);
    // Monday to Sunday: six days are added, so a Monday the 6th gives the 6th to the 12th.
    const auto daysOf = [&](QDate monday) {
        return swedishLocale.toString(monday, QStringLiteral("d MMM")) + QStringLiteral("–") +
               swedishLocale.toString(monday.addDays(6), QStringLiteral("d MMM"));
    };
    for (int i = 0; i < m_mondays.size(); ++i)
        m_model->horizontalHeaderItem(weekColumn(i))->setToolTip(daysOf(m_mondays[i]));
    for (const StudentWeeks *s : std::as_const(m_shown)) {
        QList<QStandardItem *> line{new QStandardItem(s->name), new QStandardItem(s->group)};
        const bool restingNow = overview::resting(s->lastTrained, today());
        if (restingNow)
            line[0]->setToolTip(t::restingHint);
        for (int i = 0; i < m_mondays.size(); ++i) {
            // Weeks and Mondays are matched by position alone, so s->weeks must have the length
            // and order of m_mondays. reload() ensures this by gathering with the same list.
            const WeekFigures &w = s->weeks[i];
            auto *item = new QStandardItem(weekText(w));
            if (w.trained()) {
                const QDate monday = m_mondays[i];
                item->setToolTip(t::weekTip(isoweeks::weekNumber(monday), daysOf(monday),
                                            w.exercises, optionalNumber(overview::percentRight(w)),
                                            optionalNumber(overview::meanTime(w))));
            }
            line << item;
        }
        line << new QStandardItem(trendArrow(overview::trendOf(s->weeks)))
             << new QStandardItem(lastTrainedText(*s))
             << new QStandardItem(QString::number(s->toDo));
        if (restingNow)
            line[lastTrainedColumn()]->setToolTip(t::restingHint);
        // A reader says every cell: an empty week as "tom", an arrow in words, and what the
        // cell's tooltip and colour tell.
        const Trend trend = overview::trendOf(s->weeks);
        line[trendColumn()]->setData(trendWords(trend), Qt::AccessibleTextRole);
        // Runs after the tooltips are set, since it copies them into the descriptions for a screen
        // reader.
        for (QStandardItem *item : std::as_const(line)) {
            if (item->text().trimmed().isEmpty())
                item->setData(QStringLiteral("tom"), Qt::AccessibleTextRole);
            if (!item->toolTip().isEmpty())
                item->setData(item->toolTip(), Qt::AccessibleDescriptionRole);
        }
        // The model takes ownership of the items in the line.
        m_model->appendRow(line);
    }

    auto *header = m_grid->horizontalHeader();
    // Set again at each fill because the number of columns may have changed. The columns get fixed
    // widths measured in the grid's font, and the name column takes the space that is left.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics fm = m_grid->fontMetrics();
    m_grid->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Klass 00")) + 8);
    for (int i = 0; i < m_mondays.size(); ++i)
        m_grid->setColumnWidth(weekColumn(i), fm.horizontalAdvance(QStringLiteral("v.52 ")) + 10);
    m_grid->setColumnWidth(trendColumn(), fm.horizontalAdvance(t::colTrend) + 16);
    m_grid->setColumnWidth(lastTrainedColumn(), fm.horizontalAdvance(t::colLast) + 16);
    m_grid->setColumnWidth(toDoColumn(), fm.horizontalAdvance(t::colToDo) + 16);
    m_count->setText(QStringLiteral("Antal elever: %1").arg(m_shown.size()));
    // With no student shown there is nothing to copy, save or print. The count above is also of
    // the shown students, not of those fetched.
    const bool any = !m_shown.isEmpty();
    m_copy->setEnabled(any);
    m_csv->setEnabled(any);
    m_print->setEnabled(any);
}

// The row must be one of the grid's current rows; it is not checked here. The reference holds
// until m_students changes.
const StudentWeeks &TKlassOversiktFrame::studentAt(int row) const
{
    return *m_shown.at(row);
}

// Setting the index again changes nothing after a user's choice, but makes a direct call act like
// one. Class and measure only need fill(), while program and number of weeks change what the
// server sums and need reload().
void TKlassOversiktFrame::chooseClass(int index)
{
    m_classes->setCurrentIndex(index);
    fill();
}

void TKlassOversiktFrame::chooseProgram(int index)
{
    m_program->setCurrentIndex(index);
    reload();
}

void TKlassOversiktFrame::chooseWeeks(int index)
{
    m_weeks->setCurrentIndex(index);
    reload();
}

void TKlassOversiktFrame::chooseMeasure(int index)
{
    m_measure->setCurrentIndex(index);
    fill();
}

// Passes the student, the program and a period on to showLogs. Does nothing without that callback
// or without weeks.
void TKlassOversiktFrame::openCell(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_shown.size() || !m_d.showLogs || m_mondays.isEmpty())
        return;
    const int c = index.column();
    const bool week = c >= weekColumn(0) && c < trendColumn();
    // A week's cell opens that week; any other cell the whole period shown.
    const QDate from = week ? m_mondays[c - weekColumn(0)] : m_mondays.first();
    // The end is the Monday after the period: a week that starts on Monday the 3rd gives the 3rd
    // and the 10th.
    const QDate until = week ? from.addDays(7) : m_mondays.last().addDays(7);
    m_d.showLogs(m_shown[index.row()]->anvid, m_program->currentIndex(), from, until);
}

// The grid as tab-separated lines, headers first, taken from the model. The copy therefore has the
// shown measure, filter and order, with the trend as an arrow.
QString TKlassOversiktFrame::tableText() const
{
    QStringList lines{QStringList(headers()).join(u'\t')};
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_model->columnCount(); ++c)
            cells << m_model->item(r, c)->text();
        lines << cells.join(u'\t');
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TKlassOversiktFrame::KopieraBtnClick()
{
    QApplication::clipboard()->setText(tableText());
}

// Unlike the grid, the file has three columns per week, with exercises, per cent and time,
// whichever measure is chosen. Rows and order are those shown. An untrained week gives 0 exercises
// and two empty fields, and a student who never trained gets an empty date, not a word.
QByteArray TKlassOversiktFrame::csv() const
{
    QStringList header{t::colName, t::colClass};
    for (const QDate &monday : m_mondays) {
        const QString week = t::weekHeader(isoweeks::weekNumber(monday));
        header << week + u' ' + t::csvExercises << week + u' ' + t::csvPercent
               << week + u' ' + t::csvTime;
    }
    header << t::colTrend << t::colLast << t::colToDo;
    QStringList lines;
    const auto line = [&](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << csvField(f);
        lines << quoted.join(u';');
    };
    line(header);
    for (const StudentWeeks *s : m_shown) {
        QStringList fields{s->name, s->group};
        for (const WeekFigures &w : s->weeks) {
            const auto permille = overview::permilleRight(w);
            fields << QString::number(w.exercises)
                   << (permille ? decimalComma(*permille) : QString())
                   << optionalNumber(overview::meanTime(w));
        }
        fields << trendWord(overview::trendOf(s->weeks))
               << (s->lastTrained.isValid() ? s->lastTrained.date().toString(Qt::ISODate)
                                            : QString())
               << QString::number(s->toDo);
        line(fields);
    }
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding and read å, ä and ö correctly.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

void TKlassOversiktFrame::SparaCsvBtnClick()
{
    if (!m_d.csvFileName)
        return;
    const QString path = m_d.csvFileName(t::csvSuggested);
    // An empty path means no file was chosen, so nothing is written and nothing is said.
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray bytes = csv();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which is
    // reached only when every byte was written. After a failure an existing file keeps its old
    // content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (m_d.dialogs)
            m_d.dialogs->notify(t::csvNotWritten(path), ui::DialogIcon::Warning);
    }
}

// Builds the printout from m_shown, so it has the grid's filter, measure and order. The cells of a
// student's line must come in the same order as r.columns.
report::Report TKlassOversiktFrame::buildReport() const
{
    using report::Cell;
    report::Report r;
    r.name = QStringLiteral("KlassOversiktReport");
    r.orientation = QPageLayout::Landscape;
    const QString measure = m_measure->currentText();
    r.titleBand = {{Cell::strong(t::reportTitle + chosenClassText())},
                   {Cell::plain(m_d.userName ? m_d.userName() : QString())}};
    if (!m_mondays.isEmpty())
        r.titleBand.append({Cell::plain(t::reportPeriod(isoweeks::weekNumber(m_mondays.first()),
                                                        isoweeks::weekNumber(m_mondays.last()),
                                                        m_program->currentText(), measure))});
    const QList<QString> h = headers();
    r.columns = {{h[0], 7}, {h[1], 2}};
    for (int i = 0; i < m_mondays.size(); ++i)
        r.columns.append({h[weekColumn(i)], 2, Qt::AlignRight});
    r.columns.append({h[trendColumn()], 2, Qt::AlignCenter});
    r.columns.append({h[lastTrainedColumn()], 4});
    r.columns.append({h[toDoColumn()], 2, Qt::AlignRight});
    r.footer = report::sharedFooter(m_d.organisation ? m_d.organisation() : QString());

    // One class per page, in the grid's order within the class, the legend under each.
    QStringList groups;
    for (const StudentWeeks *s : m_shown) {
        if (!groups.contains(s->group))
            groups.append(s->group);
    }
    std::sort(groups.begin(), groups.end(), swedish());
    // Built once and repeated under each class, since every class starts a page of its own. The
    // colours are given in words too, each after a square in its colour.
    QList<report::Line> legend;
    report::Line colours;
    for (const resultlogs::ColourMeaning &m : resultlogs::colourMeanings()) {
        Cell c = Cell::plain(QStringLiteral("■ ") + m.text);
        c.color = m.colour;
        colours.append(c);
    }
    legend << colours << report::Line{Cell::plain(texts::resultlogs::coloursNote)}
           << report::Line{Cell::plain(t::weekCellsLegend)}
           << report::Line{Cell::plain(t::trendArrows), Cell::plain(t::trendRule)}
           << report::Line{Cell::plain(t::restingLegend)};
    for (const QString &group : std::as_const(groups)) {
        if (!r.rows.isEmpty())
            r.pageBreaksBefore.append(int(r.rows.size()));
        r.flowingRows.append(int(r.rows.size()));
        r.rows.append({Cell::strong(t::classHeading(group))});
        for (const StudentWeeks *s : m_shown) {
            if (s->group != group)
                continue;
            const bool restingNow = overview::resting(s->lastTrained, today());
            report::Line line{restingNow ? Cell::strong(s->name) : Cell::plain(s->name),
                              Cell::plain(s->group)};
            // The text follows the chosen measure and the colour the week's result, as in the
            // grid.
            for (const WeekFigures &w : s->weeks) {
                Cell c = Cell::plain(weekText(w));
                c.color = overview::weekColour(w, timedProgram());
                line.append(c);
            }
            const Trend trend = overview::trendOf(s->weeks);
            Cell trendCell = Cell::strong(trendArrow(trend));
            trendCell.color = trendColour(trend);
            line.append(trendCell);
            line.append(restingNow ? Cell::redItalic(lastTrainedText(*s))
                                   : Cell::plain(lastTrainedText(*s)));
            line.append(Cell::plain(QString::number(s->toDo)));
            r.rows.append(line);
        }
        r.rows.append({Cell::plain(QString())}); // a blank line before the legend
        for (const report::Line &l : std::as_const(legend)) {
            r.flowingRows.append(int(r.rows.size()));
            r.rows.append(l);
        }
    }
    return r;
}

void TKlassOversiktFrame::UtskriftBtnClick()
{
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    // The wait cursor would otherwise last until showReport returned, as wait lives to the end of
    // the method.
    wait.restore();
    if (m_d.showReport)
        m_d.showReport(r);
}

} // namespace orvia

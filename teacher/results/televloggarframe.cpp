/*
 * Fetches, shows and acts on the result logs that the teacher's filters select. A filter change
 * ends in load(), which closes the log dataset, tells the server the selection, opens the dataset
 * again and recomputes statistics and chart. Grid, statistics, chart, deletion and printout read
 * that one dataset in the client module, so they agree on what is listed. The student box is a
 * copy of the teacher's student dataset, rebuilt when that dataset signals a change and matched by
 * student id instead of row. The two error lists are fetched separately for the same student,
 * program and period.
 */
#include "teacher/results/televloggarframe.h"

#include "data/tclientmodule1.h"
#include "platform/net/servermethodsclient.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultlogs/errorlistwindow.h"
#include "training/resultlogs/progresschart.h"
#include "training/resultlogs/resultlogtexts.h"
#include "training/trainingsession.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace orvia {

namespace t = texts::resultlogs;
using dataset::Dataset;

namespace {

const QColor kOddRow(0xEE, 0xF5, 0xFF);

// The dataset belongs to the module and is looked up at each use. The module pointer is
// dereferenced unchecked, so the page needs it from construction on.
Dataset &logsOf(const TElevLoggarFrame::Dependencies &d)
{
    return *d.module->dataset(u"ElevLoggarCDS");
}

} // namespace

// build() has to come first: the signals connected at the end run refillStudents(), which uses the
// student box, its model and the tick box. The student box itself starts empty and is filled by
// the first such signal or by loginReset().
TElevLoggarFrame::TElevLoggarFrame(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_d(std::move(dependencies))
{
    setObjectName(QStringLiteral("TElevLoggarFrame"));
    build();
    resultlogs::ErrorListWindow::Dependencies lists{m_d.module, m_d.userName, m_d.organisation,
                                                    m_d.showReport};
    m_misspelled = new TFelStavForm(lists, this);
    m_misread = new TFellastaForm(lists, this);

    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    // The loop deduces one type for the whole list, so a signal added here must have the same
    // signature as the others.
    for (auto signal : {&Dataset::afterOpen, &Dataset::afterClose, &Dataset::afterPost,
                        &Dataset::afterDelete, &Dataset::afterRefresh})
        connect(students, signal, this, &TElevLoggarFrame::refillStudents);
}

TElevLoggarFrame::~TElevLoggarFrame() = default;

void TElevLoggarFrame::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);

    auto *filters = new QHBoxLayout;
    m_allStudents = new QCheckBox(t::allStudents, this);
    m_allStudents->setObjectName(QStringLiteral("AllaEleverCheckBox"));
    m_allStudents->setChecked(true);
    filters->addWidget(m_allStudents);
    m_students = new QComboBox(this);
    m_students->setObjectName(QStringLiteral("ElevComboBox"));
    // Column 0 holds the name, with the student's id under Qt::UserRole, and column 1 the class.
    // The table view shows both while the box is open, so students with the same name can be told
    // apart.
    m_studentItems = new QStandardItemModel(0, 2, m_students);
    m_studentItems->setHorizontalHeaderLabels({t::studentColumn, t::classColumn});
    m_students->setModel(m_studentItems);
    auto *studentView = new QTableView(m_students);
    studentView->horizontalHeader()->setStretchLastSection(true);
    studentView->verticalHeader()->hide();
    studentView->setSelectionBehavior(QAbstractItemView::SelectRows);
    studentView->setMinimumWidth(320);
    m_students->setView(studentView);
    m_students->setPlaceholderText(t::allMyStudents);
    m_students->setCurrentIndex(-1);
    m_students->setMinimumWidth(220);
    m_students->setAccessibleName(t::studentColumn);
    filters->addWidget(m_students);
    m_program = new QComboBox(this);
    m_program->setObjectName(QStringLiteral("ProgramComboBox"));
    m_program->setAccessibleName(QStringLiteral("Program"));
    // The row in this box is sent to the server as the program number, with row 0 for all
    // programs. The order of the texts is therefore part of the protocol.
    for (const QString &p : t::programs)
        m_program->addItem(p);
    filters->addWidget(m_program);
    auto *periodLabel = new QLabel(t::period, this);
    filters->addWidget(periodLabel);
    m_period = new QComboBox(this);
    ui::labelFor(periodLabel, m_period);
    m_period->setObjectName(QStringLiteral("GenomfordComboBox"));
    for (const QString &p : t::periods)
        m_period->addItem(p);
    // Row 2 is the period of 7 days, the same default that loginReset() restores.
    m_period->setCurrentIndex(2);
    filters->addWidget(m_period);
    m_days = new QLabel(this);
    m_days->setObjectName(QStringLiteral("DagarLabel"));
    m_days->hide();
    filters->addWidget(m_days);
    filters->addStretch();
    layout->addLayout(filters);

    const resultlogs::LogListParts parts = resultlogs::buildLogList(
        this, logsOf(m_d), {"ElevLoggarDBGrid", true, kOddRow, true, {}}, layout);
    m_grid = parts.grid;
    m_showColours = parts.showColours;
    m_statistics = parts.statistics;
    m_chart = parts.chart;
    // The menu action and the delete button share one handler. Only the button is switched off for
    // an empty list, so the handler has to check for a current log itself.
    m_remove = new QAction(t::removeResult, m_grid);
    m_remove->setObjectName(QStringLiteral("TaBortItem"));
    m_grid->addAction(m_remove);
    connect(m_remove, &QAction::triggered, this, &TElevLoggarFrame::RaderaBtnClick);

    auto *buttons = new QHBoxLayout;
    m_delete = resultlogs::addButton(this, buttons, t::deleteButton, "RaderaBtn");
    m_misspelledButton = resultlogs::addButton(this, buttons, t::misspelledButton, "FelstavadeBtn");
    m_misreadButton = resultlogs::addButton(this, buttons, t::misreadButton, "FellastaBtn");
    m_print = resultlogs::addButton(this, buttons, t::printButton, "UtskriftBtn");
    m_show = resultlogs::addButton(this, buttons, t::showButton, "VisaBtn");
    buttons->addStretch();
    layout->addLayout(buttons);
    m_delete->setEnabled(false);
    m_show->setEnabled(false);

    connect(m_delete, &QPushButton::clicked, this, &TElevLoggarFrame::RaderaBtnClick);
    connect(m_misspelledButton, &QPushButton::clicked, this, &TElevLoggarFrame::FelstavadeBtnClick);
    connect(m_misreadButton, &QPushButton::clicked, this, &TElevLoggarFrame::FellastaBtnClick);
    connect(m_print, &QPushButton::clicked, this, &TElevLoggarFrame::UtskriftBtnClick);
    connect(m_show, &QPushButton::clicked, this, &TElevLoggarFrame::VisaBtnClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TElevLoggarFrame::VisaBtnClick);
    // Releasing a selection recomputes the figures for the selected lines; load() calls the same
    // method without rows.
    connect(m_grid, &ui::StyledGrid::selectionReleased, this,
            [this](const QList<int> &rows) { computeStatistics(rows); });
    // clicked and activated fire on the user's action, not when code calls setChecked or
    // setCurrentIndex. That lets loginReset() and showStudentLogs() set several controls and still
    // fetch once; toggled or currentIndexChanged would fetch at each step.
    connect(m_allStudents, &QCheckBox::clicked, this, &TElevLoggarFrame::AllaEleverClick);
    connect(m_students, &QComboBox::activated, this, &TElevLoggarFrame::studentChosen);
    for (QComboBox *box : {m_program, m_period}) {
        connect(box, &QComboBox::activated, this, [this] {
            reload();
            m_grid->setFocus();
        });
    }
}

// Remembers the chosen student's id before the rows are removed and looks it up again afterwards,
// since the row may have moved. If the id was on row 3 and two students before it are gone, it is
// found on row 1. A student who is no longer there leaves the box without a choice. The log list
// is not fetched again here.
void TElevLoggarFrame::refillStudents()
{
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    const int chosen = chosenStudent();
    m_studentItems->removeRows(0, m_studentItems->rowCount());
    if (students->isOpen()) {
        const int id = students->fieldIndex(u"anvid");
        const int name = students->fieldIndex(u"namn");
        const int group = students->fieldIndex(u"orgavd");
        for (int row = 0; row < students->recordCount(); ++row) {
            auto *nameItem = new QStandardItem(students->valueAt(row, name).toString());
            nameItem->setData(students->valueAt(row, id), Qt::UserRole);
            m_studentItems->appendRow(
                {nameItem, new QStandardItem(students->valueAt(row, group).toString())});
        }
    }
    int index = -1;
    for (int row = 0; row < m_studentItems->rowCount() && chosen > 0; ++row) {
        if (m_studentItems->item(row)->data(Qt::UserRole).toInt() == chosen)
            index = row;
    }
    // While all students are ticked the box must stay at -1, because that is what makes it show
    // its placeholder text.
    m_students->setCurrentIndex(m_allStudents->isChecked() ? -1 : index);
}

// Returns 0 when no row is chosen, the same value load() sends for all students.
int TElevLoggarFrame::chosenStudent() const
{
    const int row = m_students->currentIndex();
    return row < 0 ? 0 : m_studentItems->item(row)->data(Qt::UserRole).toInt();
}

QString TElevLoggarFrame::studentText() const
{
    return m_allStudents->isChecked() || m_students->currentIndex() < 0 ? t::allMyStudents
                                                                        : m_students->currentText();
}

// Called by the tick box and also by studentChosen() and loginReset(), so it sets the tick itself.
// This must precede reload(), which reads the tick to decide whose logs to ask for.
void TElevLoggarFrame::AllaEleverClick(bool ticked)
{
    m_allStudents->setChecked(ticked);
    if (ticked) {
        m_students->setCurrentIndex(-1); // shows "Alla mina elever"
    } else if (m_students->currentIndex() < 0 && m_studentItems->rowCount() > 0) {
        // The student the teacher's student list is on.
        Dataset *list = m_d.module->dataset(u"RedMinaEleverCDS");
        // If the student dataset is closed or its current student is not in the box, no row
        // matches and the first one is taken. With ids 11, 14 and 20 in the box and the dataset on
        // 14, row 1 is chosen.
        const int current = list->isOpen() ? list->integer(u"anvid") : 0;
        int index = 0;
        for (int row = 0; row < m_studentItems->rowCount(); ++row) {
            if (m_studentItems->item(row)->data(Qt::UserRole).toInt() == current)
                index = row;
        }
        m_students->setCurrentIndex(index);
    }
    reload();
}

// Choosing a student unticks "all students". The index is set first, so AllaEleverClick(false)
// finds a choice and keeps it instead of taking the student list's current one. Either branch
// fetches exactly once.
void TElevLoggarFrame::studentChosen(int index)
{
    m_students->setCurrentIndex(index);
    if (m_allStudents->isChecked())
        AllaEleverClick(false);
    else
        reload();
}

// The boxes are set silently and the student box refilled before AllaEleverClick(true) makes the
// single fetch with all of it in place.
void TElevLoggarFrame::loginReset()
{
    m_program->setCurrentIndex(0);
    m_period->setCurrentIndex(2);
    refillStudents();
    AllaEleverClick(true);
}

// Invalid dates make load() drop a day limit left by showStudentLogs(), so a filter change goes
// back to the whole period.
void TElevLoggarFrame::reload()
{
    load({}, {});
}

// The order matters: the dataset is closed, its day limit set, the selection given to the server
// and only then the dataset opened, since opening fetches what was selected. Buttons and
// statistics follow last because they read the new lines.
void TElevLoggarFrame::load(QDate from, QDate until)
{
    ui::WaitCursor wait;
    // The error lists and result windows belong to the selection being replaced, so they are put
    // away before the new one is fetched.
    m_misspelled->hide();
    m_misread->hide();
    resultlogs::putAwayResultWindows(m_d.results);
    Dataset &logs = logsOf(m_d);
    logs.close();
    if (from.isValid()) {
        logs.setRangeFilter(QStringLiteral("datum"), from.startOfDay(), until.startOfDay());
        // `until` is the first day outside the range, while the label names the last day inside
        // it: from 4 March until 11 March reads as 4 to 10 March.
        m_days->setText(t::onlyDays(from, until.addDays(-1)));
        m_days->show();
    } else {
        logs.setRangeFilter({}, {}, {});
        m_days->hide();
    }
    const int student = m_allStudents->isChecked() ? 0 : chosenStudent();
    m_d.module->serverMethods().UrvalElevResloggar(student, m_program->currentIndex(),
                                                   m_period->currentIndex());
    logs.open();
    const bool any = !logs.isEmpty();
    m_delete->setEnabled(any);
    m_show->setEnabled(any);
    computeStatistics();
}

// The student is looked up before any control is touched, which is what lets a false return leave
// the page as it was. A program number outside the box falls back to 0, all programs.
bool TElevLoggarFrame::showStudentLogs(int anvid, int program, QDate from, QDate until)
{
    int row = -1;
    for (int r = 0; r < m_studentItems->rowCount(); ++r) {
        if (m_studentItems->item(r)->data(Qt::UserRole).toInt() == anvid)
            row = r;
    }
    if (row < 0)
        return false;
    m_program->setCurrentIndex(program >= 0 && program < m_program->count() ? program : 0);
    // Periods 1 … 4 reach back 2, 7, 30 and 90 calendar days including today.
    const qint64 back = from.daysTo(QDate::currentDate());
    // A period of 7 days including today reaches back 6, hence the strict comparisons: a `from` 6
    // days ago gives period 2, 7 days ago gives 3, 30 days ago gives 4, and 90 or more gives row
    // 0.
    const int period = back < 7 ? 2 : back < 30 ? 3 : back < 90 ? 4 : 0;
    m_period->setCurrentIndex(period);
    // The controls are set directly instead of through their handlers, which would call reload()
    // and fetch without the day limit.
    m_allStudents->setChecked(false);
    m_students->setCurrentIndex(row);
    load(from, until);
    return true;
}

// The selected rows affect the statistics panel alone; the chart looks at the whole list.
void TElevLoggarFrame::computeStatistics(const QList<int> &selectedRows)
{
    const Dataset &logs = logsOf(m_d);
    m_statistics->display(resultlogs::statisticsOf(logs, selectedRows));
    // Progress is one student's: logs of several students in one line would mean nothing.
    QSet<int> shown;
    // Counts distinct students, not logs: logs of students 11, 11 and 14 give two and clear the
    // chart, while 11, 11 gives one and is plotted. An empty or closed list gives none and also
    // goes to plot().
    for (int row = 0; logs.isOpen() && row < logs.recordCount(); ++row)
        shown.insert(logs.valueAt(row, logs.fieldIndex(u"anvid")).toInt());
    if (shown.size() > 1)
        m_chart->clear(t::progressChooseStudent);
    else
        m_chart->plot(logs, studentText());
}

void TElevLoggarFrame::VisaBtnClick()
{
    resultlogs::openCurrentLog(logsOf(m_d), *m_grid, *m_d.session, false, m_d.results);
}

// Deletes the current log after a question. The line is first removed from the dataset, then
// applyUpdates() sends the deletion, and if that fails or is refused the line is put back.
// Statistics and buttons are refreshed whether the server accepted or refused.
void TElevLoggarFrame::RaderaBtnClick()
{
    Dataset &logs = logsOf(m_d);
    if (!logs.isOpen() || logs.isEmpty() || logs.currentRow() < 0)
        return;
    const QString when = resultlogs::listText(logs.value(u"datum"));
    // Without a dialog service the question cannot be asked, and nothing is deleted. The check
    // also covers the notify() call further down.
    if (!m_d.dialogs || !m_d.dialogs->askYesNo(t::deleteQuestion + when + QStringLiteral("?"),
                                               ui::DialogIcon::Information))
        return;
    // The log's windows must not go on showing it.
    resultlogs::putAwayResultWindows(m_d.results);
    logs.remove();
    // A refused deletion brings the line back and says why; nothing stays pending.
    QString refusal;
    // The handler writes to the local `refusal`, so the connection must not outlive this call. The
    // scope guard below cuts it on each way out, including the rethrow.
    const QMetaObject::Connection refused =
        connect(&logs, &Dataset::reconcileError, this, [&](dataset::ReconcileError *error) {
            refusal = error->message;
            error->action = dataset::ReconcileAction::Cancel;
        });
    const auto disconnectRefused = qScopeGuard([&] { disconnect(refused); });
    int errors = 0;
    try {
        errors = logs.applyUpdates(-1);
    } catch (...) {
        // Not sent (the connection failed): the line comes back and nothing stays pending.
        logs.cancelUpdates();
        throw;
    }
    if (errors > 0) {
        // The Cancel action chosen in the handler may already have settled the change, so
        // cancelUpdates() is called only if one is still pending.
        if (logs.changeCount() > 0)
            logs.cancelUpdates();
        m_d.dialogs->notify(t::deleteRefused + refusal, ui::DialogIcon::Warning);
    }
    // Deleting the last line leaves nothing to open or delete, so the buttons are set by the same
    // rule as in load().
    const bool any = !logs.isEmpty();
    m_delete->setEnabled(any);
    m_show->setEnabled(any);
    computeStatistics();
}

report::Report TElevLoggarFrame::buildReport() const
{
    using report::Cell;
    const QList<report::Line> title{{Cell::strong(t::logsPageTitle + studentText())},
                                    {Cell::plain(m_d.userName ? m_d.userName() : QString())}};
    // Columns and fields are matched by position: the three columns added here take f5, f6 and
    // namn in that order. A column added to one list needs its field at the same place in the
    // other.
    return resultlogs::logReport(
        logsOf(m_d), QStringLiteral("ElevloggarReport"), title,
        resultlogs::logReportColumns() +
            QList<report::Column>{{QStringLiteral("F5"), 1, Qt::AlignRight},
                                  {QStringLiteral("F6"), 1, Qt::AlignRight},
                                  {t::colStudent, 4}},
        resultlogs::logReportFields() +
            QStringList{QStringLiteral("f5"), QStringLiteral("f6"), QStringLiteral("namn")},
        m_d.organisation ? m_d.organisation() : QString());
}

void TElevLoggarFrame::UtskriftBtnClick()
{
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    // The normal cursor is restored before the callback runs, so the report is not shown under the
    // wait cursor.
    wait.restore();
    if (m_d.showReport)
        m_d.showReport(r);
}

// Fetches and shows one of the two error lists with the same sequence as load(): close, select on
// the server, open.
void TElevLoggarFrame::openErrorList(bool spelling)
{
    ui::WaitCursor wait;
    // The two windows are different classes, so one branch is cast to the common base to give the
    // conditional expression a single type.
    resultlogs::ErrorListWindow *window =
        spelling ? static_cast<resultlogs::ErrorListWindow *>(m_misspelled) : m_misread;
    Dataset &list = window->list();
    list.close();
    // These two server calls get -1 for all students, where UrvalElevResloggar in load() gets 0.
    // The values are not interchangeable in this code.
    const int student = m_allStudents->isChecked() ? -1 : chosenStudent();
    if (spelling)
        m_d.module->serverMethods().UrvalFelstavade(student, m_program->currentIndex(),
                                                    m_period->currentIndex());
    else
        m_d.module->serverMethods().UrvalFelZervaSvar(student, m_program->currentIndex(),
                                                      m_period->currentIndex());
    list.open();
    // Applies the category already chosen in the window to the newly fetched list before it is
    // shown.
    window->chooseCategory(window->categoryBox()->currentIndex());
    window->showList();
}

void TElevLoggarFrame::FelstavadeBtnClick()
{
    openErrorList(true);
}

void TElevLoggarFrame::FellastaBtnClick()
{
    openErrorList(false);
}

} // namespace orvia

/*
 * Ties a log grid, its figures, a chart and a printed report to one shared dataset, MinResLogCDS.
 * Choosing a program closes that dataset, sets its PGMID parameter and opens it again; the
 * dataset's own signals then refresh the figures and the chart, so the handler does not do it
 * itself. The program box also supplies PGMID to the two error list windows when they are opened.
 * Those windows are made once, together with the frame, and each opening fetches their list
 * afresh.
 */
#include "student/tloggframe.h"

#include "data/tclientmodule1.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultlogs/progresschart.h"
#include "training/resultlogs/resultlogtexts.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

namespace t = texts::resultlogs;
using dataset::Dataset;
using resultlogs::ListColumn;

namespace {} // namespace

// The lambda runs on the spot, because the base class needs the finished layout before this
// constructor's body begins. Each column pairs a dataset field name with its heading, and the one
// column list fills two places in the layout.
TMinaFelstavadeForm::TMinaFelstavadeForm(Dependencies dependencies, QWidget *parent)
    : ErrorListWindow(
          [] {
              const QList<ListColumn> columns{{QStringLiteral("datum"), t::colDate},
                                              {QStringLiteral("rattsvar"), t::rightAnswer},
                                              {QStringLiteral("elevsvar"), t::misspelling},
                                              {QStringLiteral("vistid"), t::showTime, true},
                                              {QStringLiteral("f5"), QStringLiteral("F5"), true},
                                              {QStringLiteral("f6"), QStringLiteral("F6"), true}};
              return Layout{"TMinaFelstavadeForm",
                            t::myMisspelledCaption,
                            u"MinaFelstavadeCDS",
                            false,
                            columns,
                            columns,
                            ui::StyledGrid::kBlueRow,
                            QStringLiteral("MinaFelstavadeReport"),
                            t::misspelledTitle,
                            true};
          }(),
          std::move(dependencies), parent)
{}

// Built the same way as the misspelled list, but on its own dataset, with a decision time column
// and without F6.
TMinaFellastaForm::TMinaFellastaForm(Dependencies dependencies, QWidget *parent)
    : ErrorListWindow(
          [] {
              const QList<ListColumn> columns{{QStringLiteral("datum"), t::colDate},
                                              {QStringLiteral("rattsvar"), t::rightAnswer},
                                              {QStringLiteral("elevsvar"), t::wrongAnswer},
                                              {QStringLiteral("vistid"), t::showTime, true},
                                              {QStringLiteral("beslutstid"), t::decisionTime, true},
                                              {QStringLiteral("f5"), QStringLiteral("F5"), true}};
              return Layout{"TMinaFellastaForm",
                            t::myMisreadCaption,
                            u"MinaFellastaCDS",
                            true,
                            columns,
                            columns,
                            QColor(0xFF, 0xFF, 0xE0),
                            QStringLiteral("MinaFellastaReport"),
                            t::misreadTitle,
                            false};
          }(),
          std::move(dependencies), parent)
{}

// The module must be set, since it is dereferenced already during construction. The userName,
// organisation and showReport functions may be left empty; the methods here test them before
// calling.
TLoggFrame::TLoggFrame(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_d(std::move(dependencies))
{
    setObjectName(QStringLiteral("TLoggFrame"));
    // Must run before the signals are connected below, because computeStatistics() uses the panel
    // and the chart that build() creates.
    build();
    resultlogs::ErrorListWindow::Dependencies lists{m_d.module, m_d.userName, m_d.organisation,
                                                    m_d.showReport};
    // Both windows take their dependencies by value, so each gets its own copy of this struct. The
    // frame is their parent and deletes them.
    m_misspelled = new TMinaFelstavadeForm(lists, this);
    m_misread = new TMinaFellastaForm(lists, this);
    // Logs the result windows add, and the list opened at login, show in the figures at once.
    Dataset *logs = m_d.module->dataset(u"MinResLogCDS");
    // Either signal calls computeStatistics() without rows, so figures for a selection are
    // replaced when the list is reopened or applied.
    for (auto signal : {&Dataset::afterOpen, &Dataset::afterApply})
        connect(logs, signal, this, [this] { computeStatistics(); });
}

TLoggFrame::~TLoggFrame() = default;

void TLoggFrame::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    auto *filters = new QHBoxLayout;
    m_program = new QComboBox(this);
    m_program->setObjectName(QStringLiteral("ProgramComboBox"));
    m_program->setAccessibleName(QStringLiteral("Program"));
    // The order of these texts matters: an entry's position in the box is the PGMID sent to the
    // datasets, with 0 standing for all programs.
    for (const QString &p : t::programs)
        m_program->addItem(p);
    filters->addWidget(m_program);
    filters->addStretch();
    layout->addLayout(filters);

    // Colours on "-", "Svar", "Rätt" and "V-tid" only.
    const resultlogs::LogListParts parts = resultlogs::buildLogList(
        this, *m_d.module->dataset(u"MinResLogCDS"),
        {"LoggDBGrid", false, ui::StyledGrid::kBlueRow, false, {1, 4, 5, 6}}, layout);
    m_grid = parts.grid;
    m_showColours = parts.showColours;
    m_statistics = parts.statistics;
    m_chart = parts.chart;

    auto *buttons = new QHBoxLayout;
    m_print = resultlogs::addButton(this, buttons, t::printButton, "UtskriftBtn");
    m_misspelledButton = resultlogs::addButton(this, buttons, t::misspelledButton, "FelstavadeBtn");
    m_misreadButton = resultlogs::addButton(this, buttons, t::misreadButton, "FellastaBtn");
    m_show = resultlogs::addButton(this, buttons, t::showButton, "VisaBtn");
    buttons->addStretch();
    layout->addLayout(buttons);

    // QComboBox emits activated only for a user's choice, so the setCurrentIndex() calls in
    // loginReset() and programChosen() do not come back through this connection.
    connect(m_program, &QComboBox::activated, this, &TLoggFrame::programChosen);
    connect(m_print, &QPushButton::clicked, this, &TLoggFrame::UtskriftBtnClick);
    connect(m_misspelledButton, &QPushButton::clicked, this, &TLoggFrame::FelstavadeBtnClick);
    connect(m_misreadButton, &QPushButton::clicked, this, &TLoggFrame::FellastaBtnClick);
    connect(m_show, &QPushButton::clicked, this, &TLoggFrame::VisaBtnClick);
    // A double click does the same as the show button; Qt drops the model index that the slot does
    // not take.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TLoggFrame::VisaBtnClick);
    connect(m_grid, &ui::StyledGrid::selectionReleased, this,
            [this](const QList<int> &rows) { computeStatistics(rows); });
}

// Only prepares the next opening: the box and the parameter are both put at 0 so they agree, and
// the dataset is not opened here.
void TLoggFrame::loginReset()
{
    m_program->setCurrentIndex(0);
    m_d.module->dataset(u"MinResLogCDS")->setParam(QStringLiteral("PGMID"), 0);
}

void TLoggFrame::programChosen(int program)
{
    // Changes nothing when the box itself made the call, but keeps it in step when the method is
    // called directly, since openErrorList() later reads the program from the box.
    m_program->setCurrentIndex(program);
    // The error lists and result windows belong to the previous choice of program, so they are put
    // away before the log list changes.
    m_misspelled->hide();
    m_misread->hide();
    resultlogs::putAwayResultWindows(m_d.results);
    Dataset *logs = m_d.module->dataset(u"MinResLogCDS");
    logs->close();
    // Set between close() and open(), so that the reopened list is fetched for the new program.
    // Choosing entry 3, for example, opens the list with PGMID 3.
    logs->setParam(QStringLiteral("PGMID"), program);
    logs->open(); // the figures follow the list that is shown
}

// The selected rows affect the figures only; the chart is given the whole dataset whatever is
// selected.
void TLoggFrame::computeStatistics(const QList<int> &selectedRows)
{
    const Dataset &logs = *m_d.module->dataset(u"MinResLogCDS");
    m_statistics->display(resultlogs::statisticsOf(logs, selectedRows));
    m_chart->plot(logs, m_d.userName ? m_d.userName() : QString());
}

void TLoggFrame::VisaBtnClick()
{
    resultlogs::openCurrentLog(*m_d.module->dataset(u"MinResLogCDS"), *m_grid, *m_d.session, true,
                               m_d.results);
}

report::Report TLoggFrame::buildReport() const
{
    using report::Cell;
    const QList<report::Line> title{{Cell::strong(m_d.userName ? m_d.userName() : QString())},
                                    {Cell::plain(t::completedTitle)}};
    const auto right = Qt::AlignRight;
    // Columns and fields are matched by position, so the four added columns must keep the order of
    // the four added fields: the score goes with "point", then F4, F5 and F6 with theirs. An
    // addition to one list needs its partner in the other.
    return resultlogs::logReport(
        *m_d.module->dataset(u"MinResLogCDS"), QStringLiteral("GenomfordaReport"), title,
        resultlogs::logReportColumns() + QList<report::Column>{{t::colScore, 2, right},
                                                               {QStringLiteral("F4"), 1, right},
                                                               {QStringLiteral("F5"), 1, right},
                                                               {QStringLiteral("F6"), 1, right}},
        resultlogs::logReportFields() + QStringList{QStringLiteral("point"), QStringLiteral("f4"),
                                                    QStringLiteral("f5"), QStringLiteral("f6")},
        m_d.organisation ? m_d.organisation() : QString());
}

void TLoggFrame::UtskriftBtnClick()
{
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    // The wait cursor covers the building of the report only and is taken away before the report
    // is shown.
    wait.restore();
    if (m_d.showReport)
        m_d.showReport(r);
}

// Shared by both error list buttons. The list is reopened on each click, so it follows the program
// chosen now and not the one at the last opening.
void TLoggFrame::openErrorList(resultlogs::ErrorListWindow &window)
{
    ui::WaitCursor wait;
    Dataset &list = window.list();
    list.close();
    list.setParam(QStringLiteral("PGMID"), m_program->currentIndex());
    list.open();
    // Hands the window its own current category again after the reopening, so the student's
    // earlier choice is kept; the window is shown only after that.
    window.chooseCategory(window.categoryBox()->currentIndex());
    window.showList();
}

void TLoggFrame::FelstavadeBtnClick()
{
    openErrorList(*m_misspelled);
}

void TLoggFrame::FellastaBtnClick()
{
    openErrorList(*m_misread);
}

} // namespace orvia

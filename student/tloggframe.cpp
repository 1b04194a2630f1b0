#include "student/tloggframe.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultlogs/progresschart.h"
#include "training/resultlogs/resultlogtexts.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

namespace t = texts::resultlogs;
using dataset::Dataset;
using resultlogs::ListColumn;

namespace {

const QColor kOddRow(0xDF, 0xEB, 0xFF);
const QColor kEvenRow(0xF4, 0xF7, 0xFC);

} // namespace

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
                            kOddRow,
                            QStringLiteral("MinaFelstavadeReport"),
                            t::misspelledTitle,
                            true};
          }(),
          std::move(dependencies), parent)
{}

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

TLoggFrame::TLoggFrame(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_d(std::move(dependencies))
{
    setObjectName(QStringLiteral("TLoggFrame"));
    build();
    resultlogs::ErrorListWindow::Dependencies lists{m_d.module, m_d.userName, m_d.organisation,
                                                    m_d.showReport};
    m_misspelled = new TMinaFelstavadeForm(lists, this);
    m_misread = new TMinaFellastaForm(lists, this);
    // Logs the result windows add, and the list opened at login, show in the figures at once.
    Dataset *logs = m_d.module->dataset(u"MinResLogCDS");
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
    for (const QString &p : t::programs)
        m_program->addItem(p);
    filters->addWidget(m_program);
    filters->addStretch();
    layout->addLayout(filters);

    auto *middle = new QHBoxLayout;
    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("LoggDBGrid"));
    Dataset *logs = m_d.module->dataset(u"MinResLogCDS");
    m_model = new dataset::DatasetTableModel(logs,
                                             {{QStringLiteral("datum"), t::colDate},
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
                                              {QStringLiteral("f6"), QStringLiteral("F6")}},
                                             m_grid);
    m_grid->setModel(m_model);
    m_model->followSelection(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setMultiRowSelection(true);
    m_grid->setRowTints(kOddRow, kEvenRow, 2);
    m_grid->setPictureColumn(1, resultlogs::programPictures());
    for (int c = 4; c < m_model->columnCount(); ++c)
        m_grid->setColumnStyle(c, false, Qt::AlignVCenter | Qt::AlignRight);
    resultlogs::colourLogGrid(*m_grid, *logs, {1, 4, 5, 6},
                              [this] { return m_showColours->isChecked(); });
    const int widths[] = {118, 28, 180, 56};
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, c < 4 ? widths[c] : 48);
    middle->addWidget(m_grid, 3);

    m_showColours = new QAction(t::showColours, m_grid);
    m_showColours->setObjectName(QStringLiteral("VisaFargerItem"));
    m_showColours->setCheckable(true);
    m_grid->insertAction(m_grid->actions().value(0), m_showColours);
    connect(m_showColours, &QAction::toggled, m_grid->viewport(), qOverload<>(&QWidget::update));

    auto *side = new QVBoxLayout;
    auto *statsBox = new QGroupBox(this);
    auto *statsLayout = new QVBoxLayout(statsBox);
    m_statistics = new resultlogs::StatisticsPanel(false, statsBox);
    statsLayout->addWidget(m_statistics);
    side->addWidget(statsBox);
    m_chart = new resultlogs::ProgressChart(this);
    side->addWidget(m_chart, 1);
    auto *sidePanel = new QWidget(this);
    sidePanel->setLayout(side);
    sidePanel->setMaximumWidth(400);
    middle->addWidget(sidePanel, 2);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_print = button(t::printButton, "UtskriftBtn");
    m_misspelledButton = button(t::misspelledButton, "FelstavadeBtn");
    m_misreadButton = button(t::misreadButton, "FellastaBtn");
    m_show = button(t::showButton, "VisaBtn");
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(m_program, &QComboBox::activated, this, &TLoggFrame::programChosen);
    connect(m_print, &QPushButton::clicked, this, &TLoggFrame::UtskriftBtnClick);
    connect(m_misspelledButton, &QPushButton::clicked, this, &TLoggFrame::FelstavadeBtnClick);
    connect(m_misreadButton, &QPushButton::clicked, this, &TLoggFrame::FellastaBtnClick);
    connect(m_show, &QPushButton::clicked, this, &TLoggFrame::VisaBtnClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TLoggFrame::VisaBtnClick);
    connect(m_grid, &ui::StyledGrid::selectionReleased, this,
            [this](const QList<int> &rows) { computeStatistics(rows); });
}

void TLoggFrame::loginReset()
{
    m_program->setCurrentIndex(0);
    m_d.module->dataset(u"MinResLogCDS")->setParam(QStringLiteral("PGMID"), 0);
}

void TLoggFrame::programChosen(int program)
{
    m_program->setCurrentIndex(program);
    m_misspelled->hide();
    m_misread->hide();
    resultlogs::putAwayResultWindows(m_d.results);
    Dataset *logs = m_d.module->dataset(u"MinResLogCDS");
    logs->close();
    logs->setParam(QStringLiteral("PGMID"), program);
    logs->open(); // the figures follow the list that is shown
}

void TLoggFrame::computeStatistics(const QList<int> &selectedRows)
{
    const Dataset &logs = *m_d.module->dataset(u"MinResLogCDS");
    m_statistics->show(resultlogs::statisticsOf(logs, selectedRows));
    m_chart->plot(logs, t::progress + QStringLiteral(" - ") +
                            (m_d.userName ? m_d.userName() : QString()));
}

void TLoggFrame::VisaBtnClick()
{
    Dataset &logs = *m_d.module->dataset(u"MinResLogCDS");
    if (!logs.isOpen() || logs.isEmpty())
        return;
    const int row = std::max(0, logs.currentRow());
    m_grid->selectRow(row);
    resultlogs::openLog(logs, row, *m_d.session, true, m_d.results);
}

report::Report TLoggFrame::buildReport() const
{
    using report::Cell;
    const QList<report::Line> title{{Cell::strong(m_d.userName ? m_d.userName() : QString())},
                                    {Cell::plain(t::completedTitle)}};
    const auto right = Qt::AlignRight;
    return resultlogs::logReport(
        *m_d.module->dataset(u"MinResLogCDS"), QStringLiteral("GenomfordaReport"), title,
        {{t::colDate, 4},
         {t::repProgram, 1, right},
         {t::colExercise, 6},
         {t::repPres, 2},
         {t::colAnswered, 2, right},
         {t::colRight, 2, right},
         {t::repMeanTime, 2, right},
         {t::repDecision, 2, right},
         {t::colScore, 2, right},
         {QStringLiteral("F4"), 1, right},
         {QStringLiteral("F5"), 1, right},
         {QStringLiteral("F6"), 1, right}},
        {QStringLiteral("datum"), QStringLiteral("pgm"), QStringLiteral("rubrik"),
         QStringLiteral("presval"), QStringLiteral("gjorda"), QStringLiteral("antratt"),
         QStringLiteral("medtid"), QStringLiteral("totbestid"), QStringLiteral("point"),
         QStringLiteral("f4"), QStringLiteral("f5"), QStringLiteral("f6")},
        m_d.organisation ? m_d.organisation() : QString());
}

void TLoggFrame::UtskriftBtnClick()
{
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    wait.restore();
    if (m_d.showReport)
        m_d.showReport(r);
}

void TLoggFrame::openErrorList(resultlogs::ErrorListWindow &window)
{
    ui::WaitCursor wait;
    Dataset &list = window.list();
    list.close();
    list.setParam(QStringLiteral("PGMID"), m_program->currentIndex());
    list.open();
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

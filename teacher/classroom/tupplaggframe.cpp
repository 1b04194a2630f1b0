/*
 * Builds the teacher's page for handing out exercises, in three columns: a search over exercises,
 * the teacher's packages, and one student's to-do list with a message thread. The data lives in
 * named datasets of the client module, and the widgets are brought in line with it when dataset
 * signals arrive. A choice of package or student is recorded by RelOvnPaketCDS or ElevToDoCDS
 * being open, so the order in which they are closed and opened matters. Copies between the columns
 * go through two ExerciseList objects and are sent to the server straight away.
 */
#include "teacher/classroom/tupplaggframe.h"

#include "common/programnames.h"
#include "data/tclientmodule1.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "student/messagelist.h"
#include "teacher/classroom/classroomtexts.h"
#include "teacher/classroom/tpaketnamndlg.h"
#include "training/resultlogs/loglist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::classroom;

namespace {

QToolButton *arrowButton(QWidget *parent, const char *name, QStyle::StandardPixmap picture,
                         const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(picture));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(hint);
    return b;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *boldLabel(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Builds the grid shared by the three exercise lists. With numbered set, an order column with no
// dataset field comes first: order is column 0, picture 1 and title 2. Without it the picture is
// column 0 and the title 1. The model belongs to the grid and goes with it.
ui::StyledGrid *exerciseGrid(QWidget *parent, const char *name, Dataset *rows, bool numbered,
                             const QString &spokenName)
{
    auto *grid = new ui::StyledGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(spokenName);
    QList<dataset::DatasetTableModel::Column> columns;
    if (numbered)
        columns.append({QString(), t::columnOrder});
    columns.append({QStringLiteral("program"), QStringLiteral("-")});
    columns.append({QStringLiteral("rubrik"), t::columnTitle});
    auto *model = new dataset::DatasetTableModel(rows, columns, grid);
    grid->setModel(model);
    // setModel() gives the grid a new selection model, so the dataset can be linked to the
    // selection only after it.
    model->followSelection(grid->selectionModel());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int picture = numbered ? 1 : 0;
    if (numbered) {
        grid->setLabelColumn(0);
        grid->setColumnStyle(0, true, Qt::AlignCenter);
        grid->setColumnWidth(0, 36);
    }
    grid->setPictureColumn(picture, resultlogs::programPictures(), QSize(20, 20),
                           programs::numberedEntries(QString()));
    grid->setColumnWidth(picture, 30);
    grid->setRowTints(ui::StyledGrid::kBlueRow, ui::StyledGrid::kPaleRow, 2);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    return grid;
}

// A closed dataset counts as 0 rows, so the text also holds before anything has been listed or
// chosen.
QString countText(const Dataset *rows)
{
    return t::countPrefix + QString::number(rows->isOpen() ? rows->recordCount() : 0);
}

} // namespace

// The order here matters: the exercise lists and widgets must exist before signals are connected,
// since the slots use them. The module must already be set in the dependencies, because ds() is
// called from the first lines on.
TUpplaggFrame::TUpplaggFrame(Dependencies d, QWidget *parent) : QWidget(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TUpplaggFrame"));
    if (!m_d.runDialog)
        m_d.runDialog = [](QDialog &dialog) { dialog.exec(); };
    m_packageRows = std::make_unique<classroom::ExerciseList>(
        *ds(u"RelOvnPaketCDS"), QStringLiteral("idpaketovningar"), QStringLiteral("ovnpaketid"));
    m_toDo = std::make_unique<classroom::ExerciseList>(
        *ds(u"ElevToDoCDS"), QStringLiteral("elevtodoid"), QStringLiteral("elevid"));
    build();
    wireCriteria();

    // The listed changes to these five datasets lead to the same full recalculation.
    // updateControls() keeps no state between calls, so several calls for one action give the same
    // result as one.
    for (const char16_t *name :
         {u"GetAllOvnCDS", u"RelOvnPaketCDS", u"ElevToDoCDS", u"OvnPaketCDS", u"UpplaggElevCDS"}) {
        Dataset *rows = ds(name);
        for (auto signal : {&Dataset::afterOpen, &Dataset::afterClose, &Dataset::afterScroll,
                            &Dataset::afterApply, &Dataset::afterRefresh, &Dataset::afterPost,
                            &Dataset::afterDelete, &Dataset::viewReset})
            connect(rows, signal, this, &TUpplaggFrame::updateControls);
        connect(rows, &Dataset::currentChanged, this, &TUpplaggFrame::updateControls);
    }
    connect(ds(u"UpplaggElevCDS"), &Dataset::afterRefresh, this, &TUpplaggFrame::studentsChanged);

    Dataset *messages = ds(u"ElevMeddCDS");
    for (auto signal : {&Dataset::viewReset, &Dataset::afterOpen, &Dataset::afterClose})
        connect(messages, signal, this, &TUpplaggFrame::rebuildMessages);
    // A student counts as chosen once the to-do list is open, which comes after the messages.
    for (auto signal : {&Dataset::afterOpen, &Dataset::afterClose})
        connect(ds(u"ElevToDoCDS"), signal, this, &TUpplaggFrame::rebuildMessages);
    // Changes to single rows redraw the whole thread as well. SkickaBtnClick() changes several
    // rows one after another, which is why it sets m_messagesFrozen around them.
    for (auto signal : {&Dataset::viewRowChanged, &Dataset::viewRowInserted,
                        &Dataset::viewRowRemoved, &Dataset::currentChanged})
        connect(messages, signal, this, &TUpplaggFrame::rebuildMessages);
    updateControls();
}

TUpplaggFrame::~TUpplaggFrame() = default;

Dataset *TUpplaggFrame::ds(const char16_t *name) const
{
    return m_d.module->dataset(QStringView(name));
}

// The open to-do list is itself the mark that a student is chosen; there is no separate flag. Code
// that closes ElevToDoCDS therefore also undoes the choice.
bool TUpplaggFrame::studentChosen() const
{
    return ds(u"ElevToDoCDS")->isOpen();
}

bool TUpplaggFrame::packageChosen() const
{
    return ds(u"RelOvnPaketCDS")->isOpen();
}

// Taken from the parameter the to-do list was opened with, not from the current row of
// UpplaggElevCDS, which can shift when that list is refreshed. It says something about the present
// choice only while studentChosen() is true.
QVariant TUpplaggFrame::chosenStudent() const
{
    return ds(u"ElevToDoCDS")->param(QStringLiteral("ELEVID"));
}

QVariant TUpplaggFrame::chosenPackage() const
{
    return ds(u"RelOvnPaketCDS")->param(QStringLiteral("OVNPAKET"));
}

// ------------------------------------------------------------------------------------ layout

void TUpplaggFrame::build()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    layout->addWidget(buildSelection(), 1);
    layout->addWidget(buildPackages(), 1);
    layout->addWidget(buildStudent(), 1);
}

QWidget *TUpplaggFrame::buildSelection()
{
    auto *box = new QGroupBox(t::allExercises, this);
    box->setObjectName(QStringLiteral("UrvalGroupBox"));
    auto *column = new QVBoxLayout(box);
    auto *criteria = new QGridLayout;
    int row = 0;
    const auto addCriterion = [&](const QString &caption, QWidget *field, QCheckBox *all) {
        auto *label = new QLabel(caption, box);
        // Each field by its own label, and each "Alla" by what it takes in: a reader heard the
        // box's title for every field and "Alla" six times.
        ui::labelFor(label, field);
        all->setAccessibleName(t::all + QLatin1Char(' ') + label->text().toLower());
        criteria->addWidget(label, row, 0);
        criteria->addWidget(field, row, 1);
        criteria->addWidget(all, row, 2);
        ++row;
    };
    const auto allBox = [box](const char *name) {
        auto *b = new QCheckBox(t::all, box);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        return b;
    };
    const auto combo = [box](const char *name, const QStringList &entries) {
        auto *c = new QComboBox(box);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(entries);
        return c;
    };
    m_program = combo("ProgCombo", t::programEntries);
    m_allPrograms = allBox("AProgCheckBox");
    addCriterion(t::program, m_program, m_allPrograms);
    m_subject = new QComboBox(box);
    m_subject->setObjectName(QStringLiteral("AmnenLookupCombo"));
    auto *subjects = new dataset::DatasetTableModel(
        ds(u"BokamnenCDS"), {{QStringLiteral("amnesnamn"), t::subject}}, m_subject);
    m_subject->setModel(subjects);
    // A combo may pick its first row when it gets a model, so the choice is cleared afterwards.
    // Subjects use index -1 for no choice, whereas the fixed lists use index 0.
    m_subject->setCurrentIndex(-1);
    m_allSubjects = allBox("AAmnenCheckBox");
    addCriterion(t::subject, m_subject, m_allSubjects);
    m_stage = combo("StadierCombo", t::stageEntries);
    m_allStages = allBox("AStadierCheckBox");
    addCriterion(t::stage, m_stage, m_allStages);
    m_heading = new QLineEdit(box);
    m_heading->setObjectName(QStringLiteral("RubrikEdit"));
    m_allHeadings = allBox("ARubrikerCheckBox");
    addCriterion(t::heading, m_heading, m_allHeadings);
    m_author = new QLineEdit(box);
    m_author->setObjectName(QStringLiteral("ForfattarEdit"));
    m_allAuthors = allBox("AForfCheckBox");
    addCriterion(t::author, m_author, m_allAuthors);
    m_period = combo("SkapadNarCombo", t::timeEntries);
    m_allPeriods = allBox("ATiderCheckBox");
    addCriterion(t::handedOut, m_period, m_allPeriods);
    criteria->setColumnStretch(1, 1);
    column->addLayout(criteria);

    m_list = button(box, "ListaUrvalBtn", t::listSelection);
    m_list->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(m_list, &QPushButton::clicked, this, &TUpplaggFrame::ListaUrvalBtnClick);
    column->addWidget(m_list);

    m_allGrid = exerciseGrid(box, "AllOvnRubGrid", ds(u"GetAllOvnCDS"), false, t::allExercises);
    connect(m_allGrid, &QAbstractItemView::doubleClicked, this,
            [this] { showExercise(*ds(u"GetAllOvnCDS")); });
    column->addWidget(m_allGrid, 1);

    auto *bottom = new QHBoxLayout;
    m_allCount = new QLabel(t::countPrefix + QStringLiteral("0"), box);
    m_allCount->setObjectName(QStringLiteral("AntAllOvnLab"));
    bottom->addWidget(m_allCount);
    bottom->addStretch();
    m_showAll = button(box, "VisaOvnBtn1", t::showExercise);
    connect(m_showAll, &QPushButton::clicked, this, [this] { showExercise(*ds(u"GetAllOvnCDS")); });
    bottom->addWidget(m_showAll);
    m_allToPackage = arrowButton(box, "TillPaketBtn", QStyle::SP_ArrowRight, t::toPackageHint);
    connect(m_allToPackage, &QToolButton::clicked, this, &TUpplaggFrame::TillPaketBtnClick);
    bottom->addWidget(m_allToPackage);
    m_allToStudent = arrowButton(box, "TillToDoBtn", QStyle::SP_MediaSeekForward, t::toStudentHint);
    connect(m_allToStudent, &QToolButton::clicked, this, &TUpplaggFrame::TillToDoBtnClick);
    bottom->addWidget(m_allToStudent);
    column->addLayout(bottom);
    return box;
}

QWidget *TUpplaggFrame::buildPackages()
{
    auto *box = new QGroupBox(t::myPackages, this);
    box->setObjectName(QStringLiteral("PaketGroupBox"));
    auto *column = new QVBoxLayout(box);

    m_packageBox = new QComboBox(box);
    m_packageBox->setObjectName(QStringLiteral("PaketNamnLookupCombo"));
    m_packageBox->setModel(new dataset::DatasetTableModel(
        ds(u"OvnPaketCDS"), {{QStringLiteral("paketnamn"), t::columnPackage}}, m_packageBox));
    m_packageBox->setPlaceholderText(t::choosePackage);
    m_packageBox->setAccessibleName(t::myPackages);
    m_packageBox->setCurrentIndex(-1);
    // activated comes from a user's choice and not from setCurrentIndex(), so showPackageBox() can
    // move the box without opening the package again.
    connect(m_packageBox, &QComboBox::activated, this, &TUpplaggFrame::choosePackage);
    column->addWidget(m_packageBox);

    auto *actions = new QHBoxLayout;
    m_newPackage = button(box, "NyttPaketBtn", t::newPackage);
    m_rename = button(box, "BytNamnBtn", t::rename);
    m_deletePackage = button(box, "TabortPaketBtn", t::deletePackage);
    m_savePackages =
        arrowButton(box, "SparaMinaPaketBtn", QStyle::SP_DialogSaveButton, t::savePackagesHint);
    connect(m_newPackage, &QPushButton::clicked, this, &TUpplaggFrame::NyttPaketBtnClick);
    connect(m_rename, &QPushButton::clicked, this, &TUpplaggFrame::BytNamnBtnClick);
    connect(m_deletePackage, &QPushButton::clicked, this, &TUpplaggFrame::TabortPaketBtnClick);
    connect(m_savePackages, &QToolButton::clicked, this, &TUpplaggFrame::SparaMinaPaketBtnClick);
    for (QWidget *w : {static_cast<QWidget *>(m_newPackage), static_cast<QWidget *>(m_rename),
                       static_cast<QWidget *>(m_deletePackage)})
        actions->addWidget(w);
    actions->addStretch();
    actions->addWidget(m_savePackages);
    column->addLayout(actions);

    auto *descriptionLabel = new QLabel(t::description, box);
    column->addWidget(descriptionLabel);
    m_description = new QPlainTextEdit(box);
    m_description->setTabChangesFocus(true);
    m_description->setObjectName(QStringLiteral("PaketDBMemo"));
    ui::labelFor(descriptionLabel, m_description);
    m_description->setFixedHeight(56);
    // The box starts disabled and tied to no data; runChoosePackage() binds it the first time a
    // package is opened.
    m_description->setEnabled(false);
    column->addWidget(m_description);

    column->addWidget(boldLabel(t::packageRows, box));
    m_packageGrid =
        exerciseGrid(box, "OvnPaketDBGrid", ds(u"RelOvnPaketCDS"), true, t::packageRows);
    connect(m_packageGrid, &QAbstractItemView::doubleClicked, this,
            [this] { showExercise(*ds(u"RelOvnPaketCDS")); });
    column->addWidget(m_packageGrid, 1);

    auto *bottom = new QHBoxLayout;
    m_packageCount = new QLabel(t::countPrefix + QStringLiteral("0"), box);
    m_packageCount->setObjectName(QStringLiteral("AntRelOvnLab"));
    bottom->addWidget(m_packageCount);
    bottom->addStretch();
    m_showPackageRow = button(box, "VisaOvnBtn3", t::show);
    connect(m_showPackageRow, &QPushButton::clicked, this,
            [this] { showExercise(*ds(u"RelOvnPaketCDS")); });
    m_removePackageRow = button(box, "TabortPaketOvnBtn", t::removeExercise);
    connect(m_removePackageRow, &QPushButton::clicked, this,
            &TUpplaggFrame::TabortPaketOvnBtnClick);
    m_packageUp = arrowButton(box, "FlyttaUppBtn", QStyle::SP_ArrowUp, t::orderHint);
    m_packageDown = arrowButton(box, "FlyttaNerBtn", QStyle::SP_ArrowDown, t::orderHint);
    connect(m_packageUp, &QToolButton::clicked, this, &TUpplaggFrame::FlyttaUppBtnClick);
    connect(m_packageDown, &QToolButton::clicked, this, &TUpplaggFrame::FlyttaNerBtnClick);
    m_packageRowToStudent =
        arrowButton(box, "PaketTillToDoBtn", QStyle::SP_ArrowRight, t::toStudentHint);
    m_packageToStudent =
        arrowButton(box, "AllaPaketTillToDoBtn", QStyle::SP_MediaSeekForward, t::wholePackageHint);
    connect(m_packageRowToStudent, &QToolButton::clicked, this,
            &TUpplaggFrame::PaketTillToDoBtnClick);
    connect(m_packageToStudent, &QToolButton::clicked, this,
            &TUpplaggFrame::AllaPaketTillToDoBtnClick);
    // Two rows, so that the three lists fit side by side on a 1024-pixel screen.
    bottom->addWidget(m_showPackageRow);
    bottom->addWidget(m_removePackageRow);
    column->addLayout(bottom);
    auto *moves = new QHBoxLayout;
    moves->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(m_packageUp), static_cast<QWidget *>(m_packageDown),
                       static_cast<QWidget *>(m_packageRowToStudent),
                       static_cast<QWidget *>(m_packageToStudent)})
        moves->addWidget(w);
    column->addLayout(moves);
    return box;
}

QWidget *TUpplaggFrame::buildStudent()
{
    auto *box = new QGroupBox(t::myActiveStudents, this);
    box->setObjectName(QStringLiteral("ElevGroupBox"));
    auto *column = new QVBoxLayout(box);

    m_studentBox = new QComboBox(box);
    m_studentBox->setObjectName(QStringLiteral("ElevLookupCombo"));
    auto *students = new dataset::DatasetTableModel(
        ds(u"UpplaggElevCDS"),
        {{QStringLiteral("namn"), t::columnName}, {QStringLiteral("orgavd"), t::columnClass}},
        m_studentBox);
    auto *view = new QTableView(m_studentBox);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(320);
    m_studentBox->setModel(students);
    m_studentBox->setView(view);
    // The width is set after setView(), because the table gets its model, and with it its columns,
    // at that point.
    view->setColumnWidth(0, 200);
    m_studentBox->setPlaceholderText(t::chooseStudent);
    m_studentBox->setAccessibleName(t::studentBoxName);
    m_studentBox->setCurrentIndex(-1);
    connect(m_studentBox, &QComboBox::activated, this, &TUpplaggFrame::chooseStudent);
    column->addWidget(m_studentBox);

    m_studentHeading = boldLabel(t::toStudentPrefix, box, "ToDoRubrikLabel");
    column->addWidget(m_studentHeading);
    m_toDoGrid = exerciseGrid(box, "ElevToDoDBGrid", ds(u"ElevToDoCDS"), true, t::toDoName);
    connect(m_toDoGrid, &QAbstractItemView::doubleClicked, this,
            [this] { showExercise(*ds(u"ElevToDoCDS")); });
    column->addWidget(m_toDoGrid, 3);

    auto *bottom = new QHBoxLayout;
    m_toDoCount = new QLabel(t::countPrefix + QStringLiteral("0"), box);
    m_toDoCount->setObjectName(QStringLiteral("AntToDoLab"));
    bottom->addWidget(m_toDoCount);
    bottom->addStretch();
    m_toDoRowToPackage =
        arrowButton(box, "ToDoTillPaketBtn", QStyle::SP_ArrowLeft, t::toPackageHint);
    m_toDoToPackage =
        arrowButton(box, "AllaToDoTillPaketBtn", QStyle::SP_MediaSeekBackward, t::wholeToDoHint);
    connect(m_toDoRowToPackage, &QToolButton::clicked, this, &TUpplaggFrame::ToDoTillPaketBtnClick);
    connect(m_toDoToPackage, &QToolButton::clicked, this,
            &TUpplaggFrame::AllaToDoTillPaketBtnClick);
    m_toDoUp = arrowButton(box, "ToDoFlyttaUppBtn", QStyle::SP_ArrowUp, t::orderHint);
    m_toDoDown = arrowButton(box, "ToDoFlyttaNerBtn", QStyle::SP_ArrowDown, t::orderHint);
    connect(m_toDoUp, &QToolButton::clicked, this, &TUpplaggFrame::ToDoFlyttaUppBtnClick);
    connect(m_toDoDown, &QToolButton::clicked, this, &TUpplaggFrame::ToDoFlyttaNerBtnClick);
    m_showToDoRow = button(box, "VisaOvnBtn2", t::show);
    connect(m_showToDoRow, &QPushButton::clicked, this,
            [this] { showExercise(*ds(u"ElevToDoCDS")); });
    m_removeToDoRow = button(box, "TabortToDoOvnBtn", t::removeExercise);
    connect(m_removeToDoRow, &QPushButton::clicked, this, &TUpplaggFrame::TabortToDoOvnBtnClick);
    bottom->addWidget(m_showToDoRow);
    bottom->addWidget(m_removeToDoRow);
    column->addLayout(bottom);
    auto *moves = new QHBoxLayout;
    moves->addWidget(m_toDoRowToPackage);
    moves->addWidget(m_toDoToPackage);
    moves->addStretch();
    moves->addWidget(m_toDoUp);
    moves->addWidget(m_toDoDown);
    column->addLayout(moves);

    // As on the student's page, the heading names the one the thread is with.
    auto *messageHeading = new QHBoxLayout;
    messageHeading->addWidget(boldLabel(t::messagesHeading, box));
    m_messagesWith = boldLabel(QString(), box, "MeddelandeElevLabel");
    m_messagesWith->setTextFormat(Qt::PlainText);
    messageHeading->addWidget(m_messagesWith, 1);
    column->addLayout(messageHeading);
    m_messages = new QListWidget(box);
    m_messages->setObjectName(QStringLiteral("MeddelListBox"));
    m_messages->setAccessibleName(t::messagesName);
    m_messages->setWordWrap(true);
    m_messages->setSpacing(2);
    // The marker gets a function instead of a value, so the user's own anvid is looked up when it
    // is needed. While MinaAnvUppgCDS is closed the answer is a null QVariant.
    m_seenMarker = new MessagesSeenMarker(m_messages, ds(u"ElevMeddCDS"), [this] {
        Dataset *me = ds(u"MinaAnvUppgCDS");
        return me->isOpen() ? me->value(u"anvid") : QVariant();
    });
    column->addWidget(m_messages, 2);
    auto *write = new QHBoxLayout;
    m_memo = new QPlainTextEdit(box);
    m_memo->setTabChangesFocus(true);
    m_memo->setObjectName(QStringLiteral("MedTextMemo"));
    m_memo->setToolTip(t::newMessageHint);
    m_memo->setPlaceholderText(t::newMessageHint);
    m_memo->setFixedHeight(56);
    write->addWidget(m_memo, 1);
    m_send = arrowButton(box, "SkickaBtn", QStyle::SP_ArrowForward, t::sendHint);
    connect(m_send, &QToolButton::clicked, this, &TUpplaggFrame::SkickaBtnClick);
    write->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(write);
    return box;
}

// The "Alla" boxes and their criteria agree: a box is ticked exactly when its criterion
// chooses nothing.
void TUpplaggFrame::wireCriteria()
{
    // The two connections of a pair do not chase each other, as Qt signals a change only when the
    // value really changes. Choosing index 2 unticks the box, and the toggled slot ignores that.
    // Ticking the box sets index 0, whose slot ticks a box that is already ticked, and there it
    // ends.
    for (auto [combo, all] : {std::pair{m_program, m_allPrograms}, std::pair{m_stage, m_allStages},
                              std::pair{m_period, m_allPeriods}}) {
        connect(combo, &QComboBox::currentIndexChanged, all,
                [all](int index) { all->setChecked(index <= 0); });
        connect(all, &QCheckBox::toggled, combo, [combo](bool on) {
            if (on)
                combo->setCurrentIndex(0);
        });
    }
    // The same link for the text fields, with empty text in the place of index 0. The text is not
    // trimmed, so a single space already counts as a criterion.
    for (auto [edit, all] :
         {std::pair{m_heading, m_allHeadings}, std::pair{m_author, m_allAuthors}}) {
        connect(edit, &QLineEdit::textChanged, all,
                [all](const QString &text) { all->setChecked(text.isEmpty()); });
        connect(all, &QCheckBox::toggled, edit, [edit](bool on) {
            if (on)
                edit->clear();
        });
    }
    // A reloaded subject list must not show a subject while "Alla" is ticked.
    for (auto signal : {&Dataset::viewReset, &Dataset::afterOpen, &Dataset::afterRefresh})
        connect(ds(u"BokamnenCDS"), signal, m_subject, [this] {
            if (m_allSubjects->isChecked())
                m_subject->setCurrentIndex(-1);
        });
    // Ticking the box both moves the dataset to its first row and empties the combo, so neither
    // still points at the subject chosen before.
    connect(m_allSubjects, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        Dataset *subjects = ds(u"BokamnenCDS");
        if (subjects->isOpen())
            subjects->first();
        m_subject->setCurrentIndex(-1);
    });
    connect(m_subject, &QComboBox::activated, this, [this](int index) {
        Dataset *subjects = ds(u"BokamnenCDS");
        if (!subjects->isOpen() || index < 0)
            return;
        // Combo rows count from 0 and dataset records from 1, so index 3 becomes record 4. A
        // bokamneid of 1 or less stands for no particular subject: with 7 the box is unticked,
        // with 1 it is ticked.
        subjects->moveTo(index + 1);
        m_allSubjects->setChecked(subjects->integer(u"bokamneid") <= 1);
    });
}

// ------------------------------------------------------------------------------------ state

void TUpplaggFrame::updateControls()
{
    // Works out button states and counts afresh from the datasets. A copy button needs rows in its
    // source and an open target list; the show and remove buttons need just rows in their own
    // list.
    Dataset *all = ds(u"GetAllOvnCDS");
    Dataset *rel = ds(u"RelOvnPaketCDS");
    Dataset *toDo = ds(u"ElevToDoCDS");
    const bool allRows = all->isOpen() && !all->isEmpty();
    const bool relRows = rel->isOpen() && !rel->isEmpty();
    const bool toDoRows = toDo->isOpen() && !toDo->isEmpty();
    const bool student = studentChosen();
    const bool package = packageChosen();

    m_showAll->setEnabled(allRows);
    m_allToPackage->setEnabled(allRows && package);
    m_allToStudent->setEnabled(allRows && student);
    m_allCount->setText(countText(all));

    // The casts give the braced list one element type, as the save button is a QToolButton and the
    // others are QPushButtons. A chosen package alone is not enough: the package list itself must
    // be open with rows, since these actions work on its current row.
    for (QWidget *w : {static_cast<QWidget *>(m_rename), static_cast<QWidget *>(m_deletePackage),
                       static_cast<QWidget *>(m_savePackages)})
        w->setEnabled(package && ds(u"OvnPaketCDS")->isOpen() && !ds(u"OvnPaketCDS")->isEmpty());
    m_showPackageRow->setEnabled(relRows);
    m_removePackageRow->setEnabled(relRows);
    // recNo() counts from 1. With three rows, row 1 can go down but not up, row 3 up but not down,
    // and row 2 both ways; a single row can go neither way.
    m_packageUp->setEnabled(relRows && rel->recNo() > 1);
    m_packageDown->setEnabled(relRows && rel->recNo() < rel->recordCount());
    m_packageRowToStudent->setEnabled(relRows && student);
    m_packageToStudent->setEnabled(relRows && student);
    m_packageCount->setText(countText(rel));

    m_showToDoRow->setEnabled(toDoRows);
    m_removeToDoRow->setEnabled(toDoRows);
    m_toDoUp->setEnabled(toDoRows && toDo->recNo() > 1);
    m_toDoDown->setEnabled(toDoRows && toDo->recNo() < toDo->recordCount());
    m_toDoRowToPackage->setEnabled(toDoRows && package);
    m_toDoToPackage->setEnabled(toDoRows && package);
    m_toDoCount->setText(countText(toDo));
    m_send->setEnabled(student && ds(u"ElevMeddCDS")->isOpen());

    showStudentBox();
    showPackageBox();
}

// Puts the box on the student list's current row, or on -1 when no student is chosen, which brings
// up the placeholder. The box is thus a copy of the dataset's position, and the user's own choice
// reaches the dataset through chooseStudent().
void TUpplaggFrame::showStudentBox()
{
    Dataset *students = ds(u"UpplaggElevCDS");
    const int row = studentChosen() && students->isOpen() ? students->currentRow() : -1;
    if (m_studentBox->currentIndex() != row)
        m_studentBox->setCurrentIndex(row);
}

void TUpplaggFrame::showPackageBox()
{
    Dataset *packages = ds(u"OvnPaketCDS");
    const int row = packageChosen() && packages->isOpen() ? packages->currentRow() : -1;
    if (m_packageBox->currentIndex() != row)
        m_packageBox->setCurrentIndex(row);
}

void TUpplaggFrame::studentListOpened()
{
    showChosenStudentName({});
    updateControls();
}

// Keeps the two places that name the student in step: the to-do heading gets the prefix and the
// name, the thread heading just the name. An empty name leaves the bare prefix and a blank label.
void TUpplaggFrame::showChosenStudentName(const QString &name)
{
    m_studentHeading->setText(t::toStudentPrefix + name);
    m_messagesWith->setText(name);
}

void TUpplaggFrame::packageListOpened()
{
    updateControls();
}

// Called after a refresh of the student list. If the chosen student is still there, locate() has
// put the list back on that row and nothing else changes; otherwise the choice is undone, along
// with the draft message, which was meant for that student.
void TUpplaggFrame::studentsChanged()
{
    if (!studentChosen())
        return;
    Dataset *students = ds(u"UpplaggElevCDS");
    const QVariant chosen = chosenStudent();
    if (students->isOpen() && students->locate(u"anvid", chosen))
        return;
    // The chosen student is no longer this teacher's.
    ds(u"ElevMeddCDS")->close();
    ds(u"ElevToDoCDS")->close();
    showChosenStudentName({});
    m_memo->clear();
    updateControls();
}

// ------------------------------------------------------------------------------------ choices

void TUpplaggFrame::chooseStudent(int row)
{
    // The old student's datasets are closed first, so pending to-do changes go out before ELEVID
    // is changed. Then the new row is found and the messages are opened before the to-do list. The
    // to-do list comes last because opening it is what makes studentChosen() true, and by then the
    // thread can be drawn in full.
    ui::WaitCursor wait;
    Dataset *students = ds(u"UpplaggElevCDS");
    Dataset *messages = ds(u"ElevMeddCDS");
    Dataset *toDo = ds(u"ElevToDoCDS");
    if (messages->isOpen())
        messages->close();
    if (toDo->isOpen())
        toDo->close(); // sends its pending changes
    if (students->isOpen() && !students->isEmpty() && row >= 0) {
        students->moveTo(row + 1);
        const QVariant anvid = students->value(u"anvid");
        messages->setParam(QStringLiteral("ELEVID"), anvid);
        messages->open();
        messages->last();
        toDo->setParam(QStringLiteral("ELEVID"), anvid);
        m_d.module->keys(u"ElevToDoCDS")->reset();
        toDo->open();
        showChosenStudentName(students->text(u"namn"));
    } else {
        showChosenStudentName({});
    }
    // Emptied on each choice, so a draft for one student cannot be sent to the next.
    m_memo->clear();
    updateControls();
}

// An index out of range leaves the current package where it is, and its rows are then opened
// again.
void TUpplaggFrame::choosePackage(int row)
{
    Dataset *packages = ds(u"OvnPaketCDS");
    if (packages->isOpen() && row >= 0 && row < packages->recordCount())
        packages->moveTo(row + 1);
    runChoosePackage();
}

void TUpplaggFrame::runChoosePackage()
{
    // Opens the rows of whichever package is current in OvnPaketCDS. It takes no index, so the
    // handlers for new, save and delete can first place the dataset and then call it. With no
    // packages the row list stays closed, which means that none is chosen.
    ui::WaitCursor wait;
    Dataset *packages = ds(u"OvnPaketCDS");
    Dataset *rel = ds(u"RelOvnPaketCDS");
    if (rel->isOpen())
        rel->close(); // sends its pending changes
    if (packages->isOpen() && !packages->isEmpty()) {
        rel->setParam(QStringLiteral("OVNPAKET"), packages->value(u"idovnpaket"));
        m_d.module->keys(u"RelOvnPaketCDS")->reset();
        rel->open();
        // The text box is bound to the dataset and not to one package, so a single binding serves
        // later choices too; the flag keeps it from being made twice.
        if (!m_descriptionBound) {
            dataset::bindTextEdit(m_description, packages, QStringLiteral("beskrivning"));
            m_descriptionBound = true;
        }
    }
    updateControls();
}

// ------------------------------------------------------------------------------------ selection

TUpplaggFrame::Selection TUpplaggFrame::selection() const
{
    // A criterion that is not in use gets a neutral value: 0 for program and period, 1 for
    // subject, and the any-texts for stage, heading and author.
    Selection s;
    s.program = m_allPrograms->isChecked() ? 0 : std::max(0, m_program->currentIndex());
    Dataset *subjects = ds(u"BokamnenCDS");
    // The subject is an ID from the dataset's current row, not the combo's index; the slot in
    // wireCriteria() has moved the dataset to the chosen row. If one of the conditions fails the
    // result is 1, the same limit that slot uses for no particular subject.
    s.subject = !m_allSubjects->isChecked() && m_subject->currentIndex() >= 0 &&
                        subjects->isOpen() && subjects->currentRow() >= 0
                    ? subjects->integer(u"bokamneid")
                    : 1;
    s.period = m_allPeriods->isChecked() ? 0 : std::max(0, m_period->currentIndex());
    const int stage = m_stage->currentIndex();
    // The stage needs no look at its box, because ticking that puts the combo at index 0. The
    // index picks the key from stageKeys, so that list must keep the order of stageEntries; an
    // index outside it gives anyStage.
    s.stage = stage >= 0 && stage < t::stageKeys.size() ? t::stageKeys[stage] : t::anyStage;
    s.heading = m_allHeadings->isChecked() ? t::anyHeading : m_heading->text();
    s.author = m_allAuthors->isChecked() ? t::anyAuthor : m_author->text();
    return s;
}

void TUpplaggFrame::ListaUrvalBtnClick()
{
    ui::WaitCursor wait;
    Dataset *all = ds(u"GetAllOvnCDS");
    // The criteria go to the server through GetUrvalOvningar() and not as dataset parameters, so
    // the call has to lie between close and open: the old result is gone first, and the new one is
    // read after the server has the criteria.
    all->close();
    const Selection s = selection();
    m_d.module->serverMethods().GetUrvalOvningar(s.program, s.subject, s.period, s.stage, s.heading,
                                                 s.author);
    all->open();
    updateControls();
}

// ------------------------------------------------------------------------------------ transfers

void TUpplaggFrame::reportRefused()
{
    m_d.dialogs->notify(t::changeRefused, ui::DialogIcon::Warning);
}

// Adds the source's current exercise to the target under the given owner and sends it at once. The
// source keeps its row. After success the target is read again and its last row made current,
// since the exercise was appended; a refusal is reported and the function stops before the
// refresh.
void TUpplaggFrame::copyTo(classroom::ExerciseList &target, const QVariant &owner, Dataset &source)
{
    if (!target.rows().isOpen() || !source.isOpen() || source.currentRow() < 0)
        return;
    ui::WaitCursor wait;
    target.append(owner, source.value(u"ovnid"), source.value(u"program"), source.value(u"rubrik"));
    if (!target.apply()) {
        wait.restore();
        reportRefused();
        return;
    }
    target.rows().refresh();
    target.rows().last();
}

// Adds the whole source list in one step with one apply(), so there is one message at most if the
// server refuses. Unlike copyTo() it does not move to the last row afterwards.
void TUpplaggFrame::copyAllTo(classroom::ExerciseList &target, const QVariant &owner,
                              Dataset &source)
{
    if (!target.rows().isOpen() || !source.isOpen() || source.isEmpty())
        return;
    ui::WaitCursor wait;
    target.appendAll(owner, source);
    if (!target.apply()) {
        wait.restore();
        reportRefused();
        return;
    }
    target.rows().refresh();
}

void TUpplaggFrame::TillPaketBtnClick()
{
    if (ds(u"OvnPaketCDS")->isOpen())
        copyTo(*m_packageRows, chosenPackage(), *ds(u"GetAllOvnCDS"));
}

void TUpplaggFrame::TillToDoBtnClick()
{
    if (ds(u"UpplaggElevCDS")->isOpen())
        copyTo(*m_toDo, chosenStudent(), *ds(u"GetAllOvnCDS"));
}

void TUpplaggFrame::ToDoTillPaketBtnClick()
{
    if (ds(u"OvnPaketCDS")->isOpen())
        copyTo(*m_packageRows, chosenPackage(), *ds(u"ElevToDoCDS"));
}

void TUpplaggFrame::PaketTillToDoBtnClick()
{
    if (ds(u"UpplaggElevCDS")->isOpen())
        copyTo(*m_toDo, chosenStudent(), *ds(u"RelOvnPaketCDS"));
}

void TUpplaggFrame::AllaPaketTillToDoBtnClick()
{
    if (ds(u"UpplaggElevCDS")->isOpen())
        copyAllTo(*m_toDo, chosenStudent(), *ds(u"RelOvnPaketCDS"));
}

void TUpplaggFrame::AllaToDoTillPaketBtnClick()
{
    if (ds(u"OvnPaketCDS")->isOpen())
        copyAllTo(*m_packageRows, chosenPackage(), *ds(u"ElevToDoCDS"));
}

// A false answer counts as a refusal only if the list is open; with a closed list there was
// nothing to remove. The grid gets the focus back either way, so the keyboard stays in the list.
void TUpplaggFrame::TabortPaketOvnBtnClick()
{
    ui::WaitCursor wait;
    const bool saved = m_packageRows->removeCurrent();
    m_packageGrid->setFocus();
    if (!saved && m_packageRows->rows().isOpen()) {
        wait.restore();
        reportRefused();
    }
}

void TUpplaggFrame::TabortToDoOvnBtnClick()
{
    ui::WaitCursor wait;
    const bool saved = m_toDo->removeCurrent();
    m_toDoGrid->setFocus();
    if (!saved && m_toDo->rows().isOpen()) {
        wait.restore();
        reportRefused();
    }
}

// -1 moves towards the start and +1 towards the end. updateControls() disables the button at the
// first row, so the handler makes no check of its own.
void TUpplaggFrame::FlyttaUppBtnClick()
{
    m_packageRows->moveCurrent(-1);
}

void TUpplaggFrame::FlyttaNerBtnClick()
{
    m_packageRows->moveCurrent(+1);
}

void TUpplaggFrame::ToDoFlyttaUppBtnClick()
{
    m_toDo->moveCurrent(-1);
}

void TUpplaggFrame::ToDoFlyttaNerBtnClick()
{
    m_toDo->moveCurrent(+1);
}

// Serves all three lists, since each has an ovnid field. The viewer is optional: without it, or
// with no current row, the click does nothing.
void TUpplaggFrame::showExercise(Dataset &list)
{
    if (!m_d.showExerciseViewer || !list.isOpen() || list.currentRow() < 0)
        return;
    m_d.showExerciseViewer(list.integer(u"ovnid"));
}

// ------------------------------------------------------------------------------------ packages

void TUpplaggFrame::NyttPaketBtnClick()
{
    Dataset *packages = ds(u"OvnPaketCDS");
    if (!packages->isOpen())
        packages->open();
    packages->append();
    // The default name is in the row before the dialog opens, so its bound box shows it, and a
    // dialog closed untouched still leaves a named package.
    packages->setText(u"paketnamn", t::newPackageName);
    {
        // The block ends the dialog, and with it the bound name box, before the row is posted.
        TPaketNamnDlg dialog(packages, this);
        m_d.runDialog(dialog);
    }
    packages->post();
    if (packages->applyUpdates(0) != 0) {
        reportRefused();
        runChoosePackage();
        return;
    }
    // The server has given the new package its key; the list is then found by it, not by
    // where the package lands after the refresh.
    const QVariant key = packages->value(u"idovnpaket");
    packages->refresh();
    packages->locate(u"idovnpaket", key);
    runChoosePackage();
}

// The new name is posted to the dataset but not sent here. It goes to the server with the next
// applyUpdates() on OvnPaketCDS, for instance from SparaMinaPaketBtnClick().
void TUpplaggFrame::BytNamnBtnClick()
{
    Dataset *packages = ds(u"OvnPaketCDS");
    if (!packages->isOpen() || packages->currentRow() < 0)
        return;
    packages->edit();
    {
        TPaketNamnDlg dialog(packages, this);
        m_d.runDialog(dialog);
    }
    packages->post();
    updateControls();
}

void TUpplaggFrame::SparaMinaPaketBtnClick()
{
    Dataset *packages = ds(u"OvnPaketCDS");
    if (!packages->isOpen())
        return;
    // An edit still open, for example in the description, is posted first so that it is included
    // in the changes sent.
    if (packages->state() == Dataset::State::Edit)
        packages->post();
    if (packages->changeCount() > 0) {
        const QVariant key = packages->value(u"idovnpaket");
        if (packages->applyUpdates(0) != 0)
            reportRefused();
        packages->refresh();
        packages->locate(u"idovnpaket", key);
    }
    // Also runs when the package itself had no changes: runChoosePackage() closes the row list,
    // which sends its pending changes, and opens it again.
    if (!packages->isEmpty())
        runChoosePackage();
}

void TUpplaggFrame::TabortPaketBtnClick()
{
    Dataset *packages = ds(u"OvnPaketCDS");
    if (!packages->isOpen() || packages->currentRow() < 0)
        return;
    if (!m_d.dialogs->askYesNo(t::deletePackageQuestion(packages->text(u"paketnamn")),
                               ui::DialogIcon::Question))
        return;
    ui::WaitCursor wait;
    // Its rows go with the package on the server; their pending changes go first.
    Dataset *rel = ds(u"RelOvnPaketCDS");
    if (rel->isOpen())
        rel->close();
    if (packages->state() == Dataset::State::Edit)
        packages->post();
    packages->remove();
    if (packages->applyUpdates(0) != 0) {
        wait.restore();
        reportRefused();
    }
    // Runs after a refusal as well. The box is emptied, and runChoosePackage() then opens the rows
    // of whichever package is current now and sets the box to it, or leaves none chosen if the
    // list is empty.
    m_packageBox->setCurrentIndex(-1);
    runChoosePackage();
}

// ------------------------------------------------------------------------------------ messages

void TUpplaggFrame::SkickaBtnClick()
{
    // Stores the new message first and takes away the teacher's earlier ones afterwards, so a
    // failed send costs nothing. With own messages 11 and 14 and the student's 12 in the thread,
    // sending 15 leaves 12 and 15.
    const QString text = m_memo->toPlainText();
    Dataset *messages = ds(u"ElevMeddCDS");
    if (text.isEmpty() || !messages->isOpen() || !studentChosen())
        return;
    const QVariant me = ds(u"MinaAnvUppgCDS")->value(u"anvid");
    ui::WaitCursor wait;
    // Keys are collected before the new row is added, so that row is not among them. Rows are
    // remembered by key, since row numbers shift as rows are removed.
    const int from = messages->fieldIndex(u"frananv");
    const int key = messages->fieldIndex(u"meddid");
    QVariantList earlier;
    for (int r = 0; r < messages->recordCount(); ++r) {
        if (messages->valueAt(r, from) == me)
            earlier.append(messages->valueAt(r, key));
    }
    // Set before the first change, since the appends, moves and removals below would otherwise
    // rebuild the thread through the signals connected in the constructor.
    m_messagesFrozen = true;
    messages->disableControls();
    // However the send ends, the list and the dataset's views come back to life.
    auto thaw = qScopeGuard([this, messages] {
        // The dataset's controls are switched on while the flag is still set, so any signals they
        // release are ignored; then the thread is rebuilt once.
        messages->enableControls();
        m_messagesFrozen = false;
        rebuildMessages();
    });
    try {
        messages->append();
        messages->setText(u"medtext", text);
        messages->setDateTime(u"skickatnar", QDateTime::currentDateTime());
        messages->setValue(u"elevid", chosenStudent());
        messages->setValue(u"frananv", me);
        messages->post();
        messages->applyUpdates(0);
    } catch (...) {
        // Nothing is lost: the earlier messages are untouched and the text stays in the box.
        messages->cancelUpdates();
        wait.restore();
        m_d.dialogs->notify(t::sendFailed, ui::DialogIcon::Warning);
        throw;
    }
    // Stored: the teacher's earlier messages make way; the student's own stay.
    try {
        for (const QVariant &k : earlier) {
            if (messages->locate(u"meddid", k))
                messages->remove();
        }
        // The removals go in one call. An exception from it is not passed on, as the new message
        // has been sent by then.
        if (messages->changeCount() > 0)
            messages->applyUpdates(0);
    } catch (...) {
        // An earlier message that could not be removed just stays in the thread.
        messages->cancelUpdates();
    }
    m_memo->clear();
    // The thread is still frozen while it is read again; it is redrawn when the guard runs at the
    // end of the function.
    messages->refresh();
    messages->last();
}

// Redraws the whole thread from ElevMeddCDS unless a send has frozen it. Without a chosen student
// the list is emptied, even if the messages dataset is open, as it is for a moment in
// chooseStudent().
void TUpplaggFrame::rebuildMessages()
{
    if (m_messagesFrozen)
        return;
    if (!studentChosen()) {
        m_messages->clear();
        return;
    }
    Dataset *me = ds(u"MinaAnvUppgCDS");
    showMessageThread(m_messages, *ds(u"ElevMeddCDS"),
                      me->isOpen() ? me->value(u"anvid") : QVariant());
    // Told after the list has been filled, so the marker works on the thread now on screen.
    m_seenMarker->threadShown();
}

} // namespace orvia

/*
 * Runs the teacher's student page: a grid and detail fields bound to RedMinaEleverCDS, and a
 * settings panel bound to OberPlatIniCDS. The two datasets are tied by the current student: when
 * the cursor reaches another student, or the list closes, the settings dataset is closed, and
 * choosing a program opens it again for the new student. A program without a row for the student
 * gets one made from OberPlatDefCDS. Edits wait in the datasets until a handler posts and applies
 * them. Removal and hand-over stay disabled until the lock code is typed, and each use clears it
 * again.
 */
#include "teacher/classroom/tminaeleverframe.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/dataset/tablemodel.h"
#include "platform/speech/alertsound.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/smallscreen.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "student/tvisatidform.h"
#include "teacher/classroom/classroomtexts.h"
#include "teacher/classroom/toverforelevform.h"
#include "training/displaysettings.h"
#include "training/presentationsettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::classroom;

namespace {

// Counted in characters as typed: "Bo" is refused on saving, "Bosse" passes. The same limit
// decides when the red mark goes away while the teacher types.
constexpr int kShortestName = 3;
// The settings a reset copies from the program's defaults.
const char16_t *const kDefaultFields[] = {u"pres",   u"slump",  u"pressfactor",
                                          u"vistid", u"mintid", u"maxtid"};

// The object name is what findChild and style sheets can find the field by; the parent owns the
// widget.
QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// build() has to come before the connections and before settingsReady, since studentScrolled and
// settingsReady use the widgets without testing for null. The hand-over form reports back through
// its callback, which runs afterHandOver. The page starts with the settings disabled because no
// program is chosen yet.
TMinaEleverFrame::TMinaEleverFrame(Dependencies d, QWidget *parent)
    : QWidget(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TMinaEleverFrame"));
    build();
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    connect(students, &Dataset::afterScroll, this, &TMinaEleverFrame::studentScrolled);
    // Closing the list leaves no current student, so it goes through the same reset as a move to
    // another row.
    connect(students, &Dataset::afterClose, this, &TMinaEleverFrame::studentScrolled);
    m_handOver = new TOverforElevForm({m_d.module, m_d.dialogs, [this] { afterHandOver(); }}, this);
    m_timeTest = new TVisaTidForm(this);
    settingsReady(false);
}

// Lays out three columns with stretch 2, 2 and 3: the student grid, the details and the settings.
void TMinaEleverFrame::build()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(12);

    auto *left = new QVBoxLayout;
    auto *heading = new QLabel(t::allMyStudents, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);
    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("EleverDBGrid"));
    m_grid->setAccessibleName(t::allMyStudents);
    auto *model = new dataset::DatasetTableModel(
        m_d.module->dataset(u"RedMinaEleverCDS"),
        {{QStringLiteral("namn"), t::columnName}, {QStringLiteral("orgavd"), t::columnClassShort}},
        m_grid);
    // setModel gives the view a new selection model, so followSelection must come after it, or it
    // would follow one that is no longer used. The column width further down also needs the
    // model's columns to exist.
    m_grid->setModel(model);
    model->followSelection(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setRowTints(ui::StyledGrid::kBlueRow, ui::StyledGrid::kPaleRow);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 160);
    // Both columns in view, also on a small screen.
    m_grid->setMinimumWidth(270);
    left->addWidget(m_grid, 1);
    layout->addLayout(left, 2);

    auto *middle = new QVBoxLayout;
    middle->addWidget(buildDetails());
    middle->addStretch();
    layout->addLayout(middle, 2);
    layout->addWidget(buildSettings(), 3);
}

// Builds the bound detail fields, the new and save buttons, and the group with the lock field and
// the two buttons it opens. The bindings put typed values into the current row of the student
// dataset; SparaCDSBtnClick sends them on.
QWidget *TMinaEleverFrame::buildDetails()
{
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("UppgifterGroupBox"));
    auto *column = new QVBoxLayout(box);
    auto *form = new QFormLayout;
    m_name = edit(box, "NamnDBEdit");
    m_department = edit(box, "OrgAvdDBEdit");
    m_birthYear = edit(box, "FodelsearDBEdit");
    m_birthYear->setValidator(new QIntValidator(0, 9999, m_birthYear));
    m_email = edit(box, "EpostDBEdit");
    dataset::bindLineEdit(m_name, students, QStringLiteral("namn"));
    dataset::bindLineEdit(m_department, students, QStringLiteral("orgavd"));
    dataset::bindLineEdit(m_birthYear, students, QStringLiteral("fodelsear"));
    dataset::bindLineEdit(m_email, students, QStringLiteral("epost"));
    // textEdited comes only from typing, not from text set by code, so loading a row does not
    // clear the mark here. For a change of student, studentScrolled clears it.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.size() >= kShortestName)
            markName(false);
    });
    form->addRow(t::userName, m_name);
    form->addRow(t::department, m_department);
    form->addRow(t::birthYear, m_birthYear);
    form->addRow(t::email, m_email);
    column->addLayout(form);
    auto *note = new QLabel(t::requiredNote, box);
    note->setWordWrap(true);
    column->addWidget(note);
    m_removeOnGood = new QCheckBox(box);
    m_removeOnGood->setObjectName(QStringLiteral("TabortOvnCheckBox"));
    dataset::bindCheckBox(m_removeOnGood, students, QStringLiteral("tabortovn"), 1, 0);
    // The check box is created without text of its own; the wrapping text stands beside it, so the
    // accessible name has to be given separately.
    ui::nameFor(m_removeOnGood, t::removeOnGood);
    column->addWidget(ui::withWrappingText(m_removeOnGood, t::removeOnGood));

    auto *buttons = new QHBoxLayout;
    m_newStudent = new QPushButton(t::newStudent, box);
    m_newStudent->setObjectName(QStringLiteral("NyElevBtn"));
    m_save = new QPushButton(t::saveStudent, box);
    m_save->setObjectName(QStringLiteral("SparaCDSBtn"));
    connect(m_newStudent, &QPushButton::clicked, this, &TMinaEleverFrame::NyElevBtnClick);
    connect(m_save, &QPushButton::clicked, this, &TMinaEleverFrame::SparaCDSBtnClick);
    buttons->addWidget(m_newStudent);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    auto *locked = new QGroupBox(box);
    auto *lockedLayout = new QVBoxLayout(locked);
    m_lock = edit(locked, "NollStallPwEdit");
    m_lock->setToolTip(t::lockHint);
    ui::nameFor(m_lock, t::lockName, t::lockHint);
    // Password mode must be on for the style sheet's mask character to be used. Qt reads that
    // value as a Unicode number, and 88 is "X".
    m_lock->setEchoMode(QLineEdit::Password);
    m_lock->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 88; }"));
    // textChanged also fires for clear(), so emptying the field from code closes the two buttons
    // just as deleting the text by hand does.
    connect(m_lock, &QLineEdit::textChanged, this, &TMinaEleverFrame::lockChanged);
    lockedLayout->addWidget(m_lock);
    auto *lockedButtons = new QHBoxLayout;
    m_remove = new QPushButton(t::removeStudent, locked);
    m_remove->setObjectName(QStringLiteral("TabortElevBtn"));
    m_handOverButton = new QPushButton(t::handOver, locked);
    m_handOverButton->setObjectName(QStringLiteral("OverforElevBtn"));
    connect(m_remove, &QPushButton::clicked, this, &TMinaEleverFrame::TabortElevBtnClick);
    connect(m_handOverButton, &QPushButton::clicked, this, &TMinaEleverFrame::OverforElevBtnClick);
    // lockChanged runs only when the text changes, so the starting state has to be set by hand.
    m_remove->setEnabled(false);
    m_handOverButton->setEnabled(false);
    lockedButtons->addWidget(m_remove);
    lockedButtons->addWidget(m_handOverButton);
    lockedLayout->addLayout(lockedButtons);
    column->addWidget(locked);
    return box;
}

// Builds the program choice with its reset button, and below them the panel of controls that
// PresentationSettingsBuilder makes for the settings dataset.
QWidget *TMinaEleverFrame::buildSettings()
{
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    auto *box = new QGroupBox(t::settingsHeading, this);
    box->setObjectName(QStringLiteral("InstGroupBox"));
    auto *column = new QVBoxLayout(box);
    auto *programLabel = new QLabel(t::settingsPerProgram, box);
    column->addWidget(programLabel);
    auto *top = new QHBoxLayout;
    m_program = new QComboBox(box);
    ui::labelFor(programLabel, m_program);
    m_program->setObjectName(QStringLiteral("ProgCombo"));
    m_program->addItems(t::settingsPrograms);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so the calls to
    // setCurrentIndex in studentScrolled and chooseSettingsProgram do not start this handler
    // again.
    connect(m_program, &QComboBox::activated, this, &TMinaEleverFrame::chooseSettingsProgram);
    top->addWidget(m_program, 1);
    m_reset = new QToolButton(box);
    m_reset->setObjectName(QStringLiteral("IniDefBtn"));
    m_reset->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_reset->setIconSize(QSize(24, 24));
    m_reset->setToolTip(t::restoreHint);
    ui::nameFor(m_reset, t::restoreHint);
    connect(m_reset, &QToolButton::clicked, this, &TMinaEleverFrame::IniDefBtnClick);
    top->addWidget(m_reset);
    column->addLayout(top);

    // A panel of its own, so that settingsReady can disable the settings while the program combo
    // outside it stays usable. Otherwise no program could be chosen to enable them again.
    m_settings = new QWidget(box);
    m_settings->setObjectName(QStringLiteral("SettingsPanel"));
    auto *inner = new QVBoxLayout(m_settings);
    inner->setContentsMargins(0, 0, 0, 0);
    const PresentationSettingsBuilder builder(
        settings, {t::shuffle, t::partsPerStep, t::displayTime, t::testTime, t::pressQuestion},
        {"PresRadioGroup", "TiderGroupBox", 25, false});
    m_presGroup = builder.presentation(m_settings, &m_presButtons);
    connect(m_presButtons, &QButtonGroup::idClicked, this,
            &TMinaEleverFrame::showPresentationControls);
    inner->addWidget(m_presGroup);

    m_shuffle = builder.shuffle(m_settings);
    inner->addWidget(m_shuffle);

    // The bindings enable their own controls by the row; the row enables the panel.
    m_partsRow = builder.partsRow(m_settings, &m_parts, &m_partsLabel);
    inner->addWidget(m_partsRow);

    QGridLayout *times = nullptr;
    m_timesGroup = builder.times(m_settings, &times);
    builder.displayTimeRow(m_timesGroup, times, 2, &m_displayTime, &m_testTime);
    connect(m_testTime, &QPushButton::clicked, this, &TMinaEleverFrame::Button1Click);
    // The grid has three columns. Row 1 holds the press-between control, row 2 the bounds as
    // minimum, "<>", maximum, and rows 3 and 4 the press label and its row of controls.
    times->addWidget(builder.pressBetween(m_timesGroup), 1, 0, 1, 3);
    builder.pressBounds(m_timesGroup, &m_minTime, &m_maxTime);
    times->addWidget(m_minTime, 2, 0);
    times->addWidget(new QLabel(QStringLiteral("<>"), m_timesGroup), 2, 1, Qt::AlignCenter);
    times->addWidget(m_maxTime, 2, 2);
    QLabel *pressLabel = nullptr;
    QHBoxLayout *pressRow = builder.pressRow(m_timesGroup, &pressLabel, &m_press);
    times->addWidget(pressLabel, 3, 0, 1, 3);
    times->addLayout(pressRow, 4, 0, 1, 3);
    inner->addWidget(m_timesGroup);
    column->addWidget(m_settings);
    column->addStretch();
    return box;
}

// ------------------------------------------------------------------------------------ students

void TMinaEleverFrame::lockChanged(const QString &text)
{
    // With no lock code set the buttons stay closed; without the first test an empty field would
    // match an empty code. The text is compared whole on every change, so one character too many
    // closes the buttons again.
    const bool open = !m_d.lockCode.isEmpty() && text == m_d.lockCode;
    m_remove->setEnabled(open);
    m_handOverButton->setEnabled(open);
}

// An empty style sheet gives the field back its normal look.
void TMinaEleverFrame::markName(bool wrong)
{
    m_name->setStyleSheet(wrong ? QStringLiteral("QLineEdit { background: red; }") : QString());
}

// Adds a student with a numbered name and a new GUID, and saves it at once instead of waiting for
// the save button. The list may be closed here, since TabortElevBtnClick closes it when the last
// student is gone.
void TMinaEleverFrame::NyElevBtnClick()
{
    ui::WaitCursor wait;
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    if (!students->isOpen())
        students->open();
    // Counted before the append, so the new row is not included: with 4 students the name ends in
    // 5, in an empty list in 1.
    const int count = students->recordCount();
    students->append();
    students->setText(u"namn", t::newStudentPrefix + QString::number(count + 1));
    students->setText(u"anvguid", QUuid::createUuid().toString(QUuid::WithBraces));
    students->setDateTime(u"skapad", QDateTime::currentDateTime());
    students->setInteger(u"tabortovn", 1);
    students->post();
    if (students->applyUpdates(0) != 0)
        return; // the reconcile dialog has told the teacher
    // Nothing here sets anvid, so it is read after the apply and before the refresh. It is then
    // used to make the new student current in the reloaded list.
    const QVariant key = students->value(u"anvid");
    students->refresh();
    students->locate(u"anvid", key);
}

// Saves the student first and then the settings. A name that is too short stops both: the alert
// sounds if there is one, the field turns red and gets the focus, and nothing is posted.
void TMinaEleverFrame::SparaCDSBtnClick()
{
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    if (!students->isOpen())
        return;
    if (m_name->text().size() < kShortestName) {
        if (m_d.alert)
            m_d.alert->playAndWait();
        markName(true);
        m_name->setFocus();
        return;
    }
    ui::WaitCursor wait;
    // The row being edited must be posted before changeCount is asked, so that the latest edit is
    // among the changes to send.
    if (students->state() == Dataset::State::Edit)
        students->post();
    if (students->changeCount() > 0) {
        const QVariant key = students->value(u"anvid");
        // Reloads only when the apply reported no errors and nothing is left pending; otherwise
        // the teacher's changes stay in the dataset. The key saved above leads back to the same
        // student.
        if (students->applyUpdates(0) == 0 && students->changeCount() == 0) {
            students->refresh();
            students->locate(u"anvid", key);
        }
    }
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    if (settings->isOpen()) {
        if (settings->state() == Dataset::State::Edit)
            settings->post();
        if (settings->changeCount() > 0)
            settings->applyUpdates(0);
        // Finds the chosen program's row again and puts it back in edit mode, as
        // chooseSettingsProgram left it, so the teacher can go on changing settings after a save.
        // With program 0 locateSettings is false and no edit starts.
        if (locateSettings())
            settings->edit();
    }
}

// Resets the settings side when the current student is a different one. No current row counts as
// an empty QVariant, so closing the list also ends here as a change.
void TMinaEleverFrame::studentScrolled()
{
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    const QVariant current =
        students->isOpen() && students->currentRow() >= 0 ? students->value(u"anvid") : QVariant();
    // The signal can also come while the same student is current, for instance after a reload.
    // Without this test the chosen program would be reset and its settings closed each time.
    if (current == m_settingsStudent)
        return;
    m_settingsStudent = current;
    markName(false);
    m_program->setCurrentIndex(0);
    // Set by hand because setCurrentIndex does not run chooseSettingsProgram. It must be 0 before
    // settingsReady, which reads it for the parts row.
    m_settingsProgram = 0;
    settingsReady(false);
    closeSettings();
}

void TMinaEleverFrame::closeSettings()
{
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    if (settings->isOpen())
        settings->close(); // sends the previous student's pending settings
}

// Asks first, then deletes the student and applies it at once. The lock is cleared before anything
// else, so the code must be typed again for the next removal even when the answer is no.
void TMinaEleverFrame::TabortElevBtnClick()
{
    m_remove->setEnabled(false);
    m_handOverButton->setEnabled(false);
    m_lock->clear();
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    if (!students->isOpen() || students->currentRow() < 0)
        return;
    if (!m_d.dialogs->askYesNo(t::removeQuestion(students->text(u"namn")), ui::DialogIcon::Warning))
        return;
    ui::WaitCursor wait;
    // Settings of a student about to go would only be refused afterwards.
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    if (settings->isOpen()) {
        // Pending settings are dropped before closing because close() would send them. When the
        // deletion moves the cursor, closeSettings then finds the dataset already closed.
        settings->cancelUpdates();
        settings->close();
    }
    // An unfinished edit of the student is given up, so the deletion starts from browse mode.
    if (students->state() != Dataset::State::Browse)
        students->cancel();
    students->remove();
    if (students->applyUpdates(0) == 0 && students->changeCount() == 0)
        students->refresh();
    if (m_d.studentsChanged)
        m_d.studentsChanged();
    // Closing the empty list fires afterClose, and studentScrolled then resets the settings side.
    // SparaCDSBtnClick does nothing while the list is closed, and NyElevBtnClick opens it again.
    if (students->isEmpty())
        students->close();
}

// Uses up the lock code in the same way as removal, then only opens the form. show() returns at
// once, so the lists are updated later, when the form calls afterHandOver.
void TMinaEleverFrame::OverforElevBtnClick()
{
    m_remove->setEnabled(false);
    m_handOverButton->setEnabled(false);
    m_lock->clear();
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    if (!students->isOpen() || students->currentRow() < 0)
        return;
    m_handOver->show();
    // If the form is already open behind another window, show() alone would not bring it forward.
    m_handOver->raise();
    m_handOver->activateWindow();
}

// Brings the lists up to date after a hand-over. Pending student edits are sent first, and the
// student list is reloaded only if none remain.
void TMinaEleverFrame::afterHandOver()
{
    ui::WaitCursor wait;
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    if (students->isOpen()) {
        if (students->state() == Dataset::State::Edit)
            students->post();
        if (students->changeCount() > 0)
            students->applyUpdates(0);
        if (students->changeCount() == 0)
            students->refresh();
    }
    for (const char16_t *name : {u"MinaElevInloggCDS", u"GetLoginEleverCDS", u"UpplaggElevCDS"}) {
        Dataset *list = m_d.module->dataset(QStringView(name));
        // A list that is closed, being edited or holding unsent changes is left alone, so the
        // reload cannot disturb unfinished work.
        if (list->isOpen() && list->state() == Dataset::State::Browse && list->changeCount() == 0)
            list->refresh();
    }
    if (m_d.studentsChanged)
        m_d.studentsChanged();
}

// ------------------------------------------------------------------------------------ settings

void TMinaEleverFrame::settingsReady(bool ready)
{
    // Must be set before showPresentationControls at the end, which asks whether the panel is
    // enabled. The reset button lies outside the panel and needs its own call.
    m_settings->setEnabled(ready);
    m_presGroup->setEnabled(ready);
    m_reset->setEnabled(ready);
    // The parts row is for program 1 only, the same program for which resetSettings copies
    // antalrimeseg.
    m_partsRow->setEnabled(ready && m_settingsProgram == 1);
    showPresentationControls();
}

// Makes the chosen program's row current as well as telling whether it exists, so callers can go
// straight on to edit(). False for program 0 or a closed dataset.
bool TMinaEleverFrame::locateSettings()
{
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    return settings->isOpen() && m_settingsProgram > 0 &&
           settings->locate(u"program", m_settingsProgram);
}

// Opens the student's settings if needed, finds or creates the row for the program, and leaves it
// in edit mode with the panel enabled. Entry 0, no current student or no row to edit leaves the
// panel disabled.
void TMinaEleverFrame::chooseSettingsProgram(int entry)
{
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    // Keeps the combo in step when the method is called directly and not through a choice in the
    // combo.
    if (m_program->currentIndex() != entry)
        m_program->setCurrentIndex(entry);
    const bool student = students->isOpen() && students->currentRow() >= 0;
    // USER is set only when the dataset opens. Changing program reuses the open rows, which is
    // right because studentScrolled closes them whenever the student changes.
    if (!settings->isOpen() && student) {
        settings->setParam(QStringLiteral("USER"), students->value(u"anvid"));
        settings->open();
    }
    m_settingsProgram = entry;
    if (settings->isOpen())
        settings->setIndexField(QStringLiteral("program"));
    if (entry <= 0 || !student || !settings->isOpen()) {
        settingsReady(false);
        return;
    }
    // resetSettings runs only when the row is missing, so existing settings are kept. For entry 3
    // without a row, it appends one with program 3 and the default values, saves it and makes it
    // current.
    if (!locateSettings() && !resetSettings()) {
        // Neither the student's row nor a default to make it from: nothing to edit.
        settingsReady(false);
        return;
    }
    settings->edit();
    settingsReady(true);
}

// Writes the program's defaults into the student's row, creating the row if there is none, and
// applies it. Afterwards the row is current but not in edit mode, so both callers call edit()
// themselves. False without a student, a program or a default row, and in those cases no setting
// is changed.
bool TMinaEleverFrame::resetSettings()
{
    Dataset *defaults = m_d.module->dataset(u"OberPlatDefCDS");
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    const int program = m_settingsProgram;
    if (program <= 0 || !settings->isOpen() || !students->isOpen() || students->currentRow() < 0)
        return false;
    if (!defaults->isOpen())
        defaults->open();
    if (!defaults->locate(u"program", program))
        return false;
    ui::WaitCursor wait;
    // An open edit is posted before locateSettings moves the cursor in the same dataset.
    if (settings->state() == Dataset::State::Edit)
        settings->post();
    // Reusing an existing row keeps it at one row per program for the student; append is only for
    // a program not found.
    if (locateSettings())
        settings->edit();
    else
        settings->append();
    settings->setInteger(u"plattform", 0);
    settings->setInteger(u"program", program);
    for (const char16_t *field : kDefaultFields)
        settings->setValue(QStringView(field), defaults->value(QStringView(field)));
    if (program == 1)
        settings->setValue(u"antalrimeseg", defaults->value(u"antalrimeseg"));
    settings->setValue(u"anvid", students->value(u"anvid"));
    settings->post();
    settings->applyUpdates(0);
    // With changes still pending the reload is skipped. The reload may leave another row current,
    // so the program is located once more for the result.
    if (settings->changeCount() == 0)
        settings->refresh();
    return locateSettings();
}

// When there are no defaults to copy, the panel is left as it was.
void TMinaEleverFrame::IniDefBtnClick()
{
    if (resetSettings()) {
        m_d.module->dataset(u"OberPlatIniCDS")->edit();
        settingsReady(true);
    }
}

// Hides the parts row and the times when the current row has pres 1. With no row or a disabled
// panel both are shown, so the empty page has its full layout. It runs after a click on a
// presentation button and at the end of settingsReady.
void TMinaEleverFrame::showPresentationControls()
{
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    const bool auditoryOnly = settings->isOpen() && settings->currentRow() >= 0 &&
                              m_settings->isEnabled() && settings->integer(u"pres") == 1;
    m_partsRow->setVisible(!auditoryOnly);
    m_timesGroup->setVisible(!auditoryOnly);
}

void TMinaEleverFrame::Button1Click()
{
    Dataset *settings = m_d.module->dataset(u"OberPlatIniCDS");
    if (!settings->isOpen() || settings->currentRow() < 0 || !m_settings->isEnabled())
        return;
    // The time comes from the settings row, in milliseconds. A value of 200 is shown for 200 ms,
    // while 10 or less shows nothing.
    const int ms = settings->integer(u"vistid");
    if (ms > 10)
        m_timeTest->showFor(ms);
}

} // namespace orvia

/*
 * Lets a teacher edit exercises and their words, using two shared datasets of the data module,
 * RedOvnCDS for the exercises and RedOrdlistaCDS for the words of the current one. Choosing an
 * exercise opens its words if they are closed, and runLayout then sets up the word grid from the
 * exercise's program. Dataset signals keep counts, buttons and the unbound property boxes in step
 * with the current record. Property and cell edits wait in the datasets until a handler applies
 * them, and several handlers leave the exercise in edit state afterwards. The words are closed
 * before the exercise list is reloaded.
 */
#include "teacher/editor/tredovnframe.h"

#include "common/programnames.h"
#include "common/soundcontainer.h"
#include "data/tclientmodule1.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/smallscreen.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/tstringclipgrid.h"
#include "platform/ui/waitcursor.h"
#include "teacher/editor/editortexts.h"
#include "teacher/editor/programlayout.h"
#include "teacher/exercisefields.h"
#include "training/errortypes.h"
#include "training/recordings/soundnames.h"
#include "training/resultlogs/loglist.h"
#include "training/wordvoice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::editor;

namespace {

// Header colour that runLayout gives the column named by correctColumn.
const QColor kLime(0x00, 0xFF, 0x00);

// Rows count from 0 here. Rows 0 and 1 become T1 and T2, and numbering starts again after them:
// row 2 shows 1, row 11 shows 10. The grid's label column and the delete question both use this
// function, so they name a row alike.
QString rowLabel(int row)
{
    return row < 2 ? QStringLiteral("T%1").arg(row + 1) : QString::number(row - 1);
}

// The parent owns the button, so the frame's plain pointer is valid for as long as the parent
// lives.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The parent must not be null: its style supplies the icon. The hint is the only wording on the
// button unless the caller sets a text too, as buildWords does for the record button.
QToolButton *toolButton(QStyle::StandardPixmap icon, const QString &hint, const char *name,
                        QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    return b;
}

QAction *action(const QString &text, const char *name, QObject *parent)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The declared width serves as the length limit for typed, pasted and joined text. The field must
// exist in the dataset, since the index found is used directly.
int fieldWidth(Dataset *ds, const QString &field)
{
    return ds->fields()[ds->fieldIndex(field)].width;
}

} // namespace

// Slots connected directly to the signal finish before the base class opens the list, which puts
// the program warning ahead of the choice instead of after it.
void ProgramCombo::showPopup()
{
    Q_EMIT aboutToShowPopup();
    QComboBox::showPopup();
}

// The dependencies must be stored before build(), which already reads the module's datasets and
// the book callbacks. The dataset connections come after build() because their slots use the
// widgets it creates.
TRedOvnFrame::TRedOvnFrame(Dependencies dependencies, QWidget *parent)
    : QWidget(parent), m_d(std::move(dependencies))
{
    setObjectName(QStringLiteral("TRedOvnFrame"));
    build();

    Dataset *ex = exercises();
    Dataset *w = words();
    connect(ex, &Dataset::afterOpen, this, &TRedOvnFrame::onExercisesOpened);
    connect(ex, &Dataset::afterScroll, this, &TRedOvnFrame::onExercisesScrolled);
    connect(ex, &Dataset::beforeClose, this, &TRedOvnFrame::onExercisesClosing);
    // The program, sharing, level and author widgets are not bound to fields, so they have to be
    // refreshed whenever the current record or its content may have changed.
    for (auto signal :
         {&Dataset::afterClose, &Dataset::afterPost, &Dataset::viewReset, &Dataset::afterApply})
        connect(ex, signal, this, &TRedOvnFrame::showExerciseFields);
    connect(ex, &Dataset::currentChanged, this, &TRedOvnFrame::showExerciseFields);
    connect(w, &Dataset::afterOpen, this, &TRedOvnFrame::onWordsOpened);
    for (auto signal : {&Dataset::viewRowInserted, &Dataset::viewRowRemoved})
        connect(w, signal, this, &TRedOvnFrame::onWordsChanged);
    connect(w, &Dataset::afterClose, this, [this] { showCount(m_wordCount, words()); });
    // The data module refreshes a refused row; the teacher learns why the change went away.
    for (Dataset *ds : {ex, w}) {
        connect(ds, &Dataset::reconcileError, this,
                [this](dataset::ReconcileError *error) { reportRefused(error->message); });
    }

    // At start only block marking is on.
    for (QWidget *c : std::initializer_list<QWidget *>{
             m_newExercise, m_deleteExercise, m_save, m_newWord, m_deleteWord, m_show,
             m_removeFilterBtn, m_filterBtn, m_rec, m_play, m_program})
        c->setEnabled(false);
    for (QAction *a : {m_tenRows, m_fill})
        a->setEnabled(false);
    m_headingMenu->setEnabled(false);
    setWordActions(false);
    // Runs the stored callbacks through the setter, so the import buttons get their first state by
    // the same rule as at a later call. The parameters are taken by value, so the callbacks are
    // copied before being assigned back.
    setBookWindows(m_d.openSpellingBook, m_d.openReadingBook);
    showExerciseFields();
}

// The module is required: the frame asks it for the dataset at each use and does not test the
// pointer. The std::function dependencies are optional and are tested before they are called.
Dataset *TRedOvnFrame::exercises() const
{
    return m_d.module->dataset(u"RedOvnCDS");
}

Dataset *TRedOvnFrame::words() const
{
    return m_d.module->dataset(u"RedOrdlistaCDS");
}

// May be called again after construction to connect or disconnect the book windows; an empty
// function turns the matching import button off. The two buttons for new books are not affected.
void TRedOvnFrame::setBookWindows(std::function<void()> spelling, std::function<void()> reading)
{
    m_d.openSpellingBook = std::move(spelling);
    m_d.openReadingBook = std::move(reading);
    m_importSpelling->setEnabled(bool(m_d.openSpellingBook));
    m_importReading->setEnabled(bool(m_d.openReadingBook));
}

// --- building

void TRedOvnFrame::build()
{
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(buildExerciseList(), 2);
    auto *right = new QVBoxLayout;
    right->addWidget(buildProperties());
    right->addWidget(buildWords(), 1);
    layout->addLayout(right, 5);
    buildWordMenu();
    // Focus events arrive at the grid itself, but mouse presses arrive at its viewport. This
    // covers the first kind, and buildWords installs the same filter on the viewport for the
    // second.
    m_words->installEventFilter(this);
    m_level->installEventFilter(this);
}

QWidget *TRedOvnFrame::buildExerciseList()
{
    auto *box = new QGroupBox(t::myExercises, this);
    auto *v = new QVBoxLayout(box);

    auto *filterRow = new QHBoxLayout;
    m_filter = new QLineEdit(box);
    m_filter->setObjectName(QStringLiteral("RubrikEdit"));
    m_filter->setToolTip(t::filterHint);
    m_filter->setPlaceholderText(t::filterHint);
    m_filterBtn =
        toolButton(QStyle::SP_FileDialogContentsView, t::filterButtonHint, "FiltreraBtn", box);
    m_removeFilterBtn =
        toolButton(QStyle::SP_DialogResetButton, t::removeFilterHint, "TabortFilterBtn", box);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_filterBtn);
    filterRow->addWidget(m_removeFilterBtn);
    v->addLayout(filterRow);
    // Emptying the box by hand counts as removing the filter and reloads the full list.
    // TabortFilterBtnClick clears the box with its signals blocked, so it does not come back
    // through here.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filterBtn->setEnabled(!text.isEmpty());
        m_removeFilterBtn->setEnabled(!text.isEmpty());
        if (text.isEmpty())
            TabortFilterBtnClick();
    });
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        if (m_filterBtn->isEnabled())
            FiltreraBtnClick();
    });
    connect(m_filterBtn, &QToolButton::clicked, this, &TRedOvnFrame::FiltreraBtnClick);
    connect(m_removeFilterBtn, &QToolButton::clicked, this, &TRedOvnFrame::TabortFilterBtnClick);

    m_exercises = new ui::StyledGrid(box);
    m_exercises->setObjectName(QStringLiteral("OvnRedRubGrid"));
    m_exercises->setAccessibleName(t::myExercises);
    m_exerciseModel = new dataset::DatasetTableModel(
        exercises(),
        {{QStringLiteral("program"), QString()}, {QStringLiteral("rubrik"), t::heading}},
        m_exercises);
    m_exercises->setModel(m_exerciseModel);
    // Must follow setModel, which gives the view a new selection model; one fetched earlier would
    // no longer belong to the grid.
    m_exerciseModel->followSelection(m_exercises->selectionModel());
    m_exercises->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_exercises->setPictureColumn(0, resultlogs::programPictures(), QSize(20, 20),
                                  programs::numberedEntries(QString()));
    m_exercises->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_exercises->setColumnWidth(0, 30);
    m_exercises->horizontalHeader()->setStretchLastSection(true);
    connect(m_exercises, &ui::StyledGrid::selectionReleased, this, &TRedOvnFrame::exerciseChosen);
    // The word in the sound label belongs to the exercise that was shown until now, so it is
    // cleared already at the press, and playing is turned off with it.
    connect(m_exercises, &QAbstractItemView::pressed, this, [this] {
        m_ordLabel->clear();
        m_play->setEnabled(false);
    });
    v->addWidget(m_exercises, 1);

    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(t::exerciseCount, box));
    m_exerciseCount = new QLabel(QStringLiteral("0"), box);
    m_exerciseCount->setObjectName(QStringLiteral("AntOvnLab"));
    countRow->addWidget(m_exerciseCount, 1);
    v->addLayout(countRow);

    auto *buttons = new QGridLayout;
    m_newExercise = button(t::newExercise, "NyOvnBtn", box);
    m_deleteExercise = button(t::deleteExercise, "RaderaOvnBtn", box);
    m_save = button(t::saveExercise, "SparaOvnBtn", box);
    m_show = button(t::showExercise, "VisaOvnBtn", box);
    m_importReading = button(t::importReading, "ImportZervaBtn", box);
    m_importSpelling = button(t::importSpelling, "ImportVKBtn", box);
    buttons->addWidget(m_newExercise, 0, 0);
    buttons->addWidget(m_deleteExercise, 0, 1);
    buttons->addWidget(m_save, 1, 0);
    buttons->addWidget(m_show, 1, 1);
    buttons->addWidget(m_importReading, 2, 0);
    buttons->addWidget(m_importSpelling, 2, 1);
    m_newReadingBook = button(t::newReadingBook, "NyZervaBokBtn", box);
    m_newSpellingBook = button(t::newSpellingBook, "NyVKBokBtn", box);
    for (QPushButton *b : {m_newReadingBook, m_newSpellingBook})
        b->setToolTip(t::newBookHint);
    // These two callbacks are read for the button state only here, so they must be among the
    // dependencies given to the constructor for the buttons to be usable.
    m_newReadingBook->setEnabled(bool(m_d.newReadingBook));
    m_newSpellingBook->setEnabled(bool(m_d.newSpellingBook));
    buttons->addWidget(m_newReadingBook, 3, 0);
    buttons->addWidget(m_newSpellingBook, 3, 1);
    v->addLayout(buttons);
    connect(m_newExercise, &QPushButton::clicked, this, &TRedOvnFrame::NyOvnBtnClick);
    connect(m_deleteExercise, &QPushButton::clicked, this, &TRedOvnFrame::RaderaOvnBtnClick);
    connect(m_save, &QPushButton::clicked, this, &TRedOvnFrame::SparaOvnBtnClick);
    connect(m_show, &QPushButton::clicked, this, &TRedOvnFrame::VisaOvnBtnClick);
    connect(m_importReading, &QPushButton::clicked, this, [this] {
        if (m_d.openReadingBook)
            m_d.openReadingBook();
    });
    connect(m_importSpelling, &QPushButton::clicked, this, [this] {
        if (m_d.openSpellingBook)
            m_d.openSpellingBook();
    });
    connect(m_newReadingBook, &QPushButton::clicked, this, [this] {
        if (m_d.newReadingBook)
            m_d.newReadingBook();
    });
    connect(m_newSpellingBook, &QPushButton::clicked, this, [this] {
        if (m_d.newSpellingBook)
            m_d.newSpellingBook();
    });
    return box;
}

// Heading, subject, description and stages are bound straight to fields of the exercise dataset.
// Program, sharing and level are instead shown by showExerciseFields and stored through
// writeExerciseField: a program choice also rewrites headings and error codes, and a level is
// clamped before it is stored.
QWidget *TRedOvnFrame::buildProperties()
{
    auto *box = new QGroupBox(this);
    auto *g = new QGridLayout(box);
    Dataset *ex = exercises();

    auto *headingLabel = new QLabel(t::heading, box);
    g->addWidget(headingLabel, 0, 0);
    m_heading = new QLineEdit(box);
    ui::labelFor(headingLabel, m_heading);
    m_heading->setObjectName(QStringLiteral("RubDBEdit"));
    // Typing stops at the field's declared width, so a heading cannot be typed longer than its
    // field.
    m_heading->setMaxLength(fieldWidth(ex, QStringLiteral("rubrik")));
    dataset::bindLineEdit(m_heading, ex, QStringLiteral("rubrik"));
    g->addWidget(m_heading, 0, 1, 1, 3);

    auto *programLabel = new QLabel(t::program, box);
    g->addWidget(programLabel, 1, 0);
    m_program = new ProgramCombo(box);
    ui::labelFor(programLabel, m_program);
    m_program->setObjectName(QStringLiteral("ProgCombo"));
    m_program->addItems(editor::programEntries());
    ui::letShrink(m_program);
    g->addWidget(m_program, 1, 1);
    connect(m_program, &ProgramCombo::aboutToShowPopup, this, [this] {
        // An exercise still at program 0 gets no warning, and neither does a closed or empty list.
        Dataset *e = exercises();
        if (e->isOpen() && !e->isEmpty() && e->integer(u"program") > 0)
            m_d.dialogs->notify(t::programWarning, ui::DialogIcon::Warning);
    });
    // activated is emitted for the teacher's own choice, not for setCurrentIndex, so showing
    // another exercise does not run the program change.
    connect(m_program, &QComboBox::activated, this, &TRedOvnFrame::ProgComboDropUp);

    auto *levelLabel = new QLabel(t::level + QStringLiteral(" ") + t::levelRange, box);
    g->addWidget(levelLabel, 1, 2);
    m_level = new QLineEdit(box);
    ui::labelFor(levelLabel, m_level);
    m_level->setObjectName(QStringLiteral("NivaDBEdit"));
    m_level->setMaximumWidth(50);
    // Digits and a sign only, so the level is always a number when it reaches the record.
    m_level->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?\\d{0,3}")), m_level));
    connect(m_level, &QLineEdit::textEdited, this, &TRedOvnFrame::levelEdited);
    g->addWidget(m_level, 1, 3);

    // Wraps on a small screen, so the sharing box beside it can show its entries whole.
    auto *sharedLabel = new QLabel(t::sharedWith, box);
    sharedLabel->setWordWrap(true);
    g->addWidget(sharedLabel, 2, 0);
    m_shared = new QComboBox(box);
    m_shared->setObjectName(QStringLiteral("UtdeladCombo"));
    ui::labelFor(sharedLabel, m_shared);
    for (const QString &entry : t::sharingEntries)
        m_shared->addItem(entry);
    ui::letShrink(m_shared);
    // The entry's index is itself the value stored in utdelad.
    connect(m_shared, &QComboBox::activated, this,
            [this](int index) { writeExerciseField("utdelad", index); });
    g->addWidget(m_shared, 2, 1);

    auto *subjectLabel = new QLabel(t::subject, box);
    g->addWidget(subjectLabel, 2, 2);
    m_subject = new QComboBox(box);
    ui::labelFor(subjectLabel, m_subject);
    m_subject->setObjectName(QStringLiteral("AmneDBLookupCombo"));
    dataset::bindLookupCombo(m_subject, ex, QStringLiteral("bokamneid"),
                             m_d.module->dataset(u"BokamnenCDS"), QStringLiteral("bokamneid"),
                             {QStringLiteral("amnesnamn")});
    ui::letShrink(m_subject);
    g->addWidget(m_subject, 2, 3);

    auto *descriptionLabel = new QLabel(t::description, box);
    g->addWidget(descriptionLabel, 3, 0, Qt::AlignTop);
    m_description = new QPlainTextEdit(box);
    ui::labelFor(descriptionLabel, m_description);
    m_description->setTabChangesFocus(true);
    m_description->setObjectName(QStringLiteral("BeskrivningMemo"));
    m_description->setMaximumHeight(70);
    dataset::bindTextEdit(m_description, ex, QStringLiteral("beskrivning"));
    g->addWidget(m_description, 3, 1);

    auto *stages = new QGroupBox(t::stages, box);
    auto *sg = new QGridLayout(stages);
    int i = 0;
    for (const auto &[field, text] : exercisefields::stages) {
        auto *c = new QCheckBox(QString::fromUtf8(text), stages);
        c->setObjectName(QString::fromLatin1(field));
        dataset::bindCheckBox(c, ex, QString::fromLatin1(field));
        // Two boxes to a row: boxes 0 and 1 land in row 0, boxes 2 and 3 in row 1.
        sg->addWidget(c, i / 2, i % 2);
        m_stages.append(c);
        ++i;
    }
    g->addWidget(stages, 3, 2, 1, 2);

    m_author = new QLabel(box);
    m_author->setObjectName(QStringLiteral("SkapadAvLabel"));
    g->addWidget(m_author, 4, 0, 1, 4);
    return box;
}

QWidget *TRedOvnFrame::buildWords()
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_newWord = button(t::newWord, "NyttOrdBtn", box);
    m_deleteWord = button(t::deleteWord, "RaderaOrdBtn", box);
    row->addWidget(m_newWord);
    row->addWidget(m_deleteWord);
    row->addSpacing(12);
    row->addWidget(new QLabel(t::wordCount, box));
    m_wordCount = new QLabel(QStringLiteral("0"), box);
    m_wordCount->setObjectName(QStringLiteral("AntOrdLabel"));
    row->addWidget(m_wordCount);
    row->addStretch(1);
    m_ordLabel = new QLabel(box);
    m_ordLabel->setObjectName(QStringLiteral("OrdLabel"));
    m_ordLabel->setMinimumWidth(140);
    QFont f = m_ordLabel->font();
    f.setBold(true);
    m_ordLabel->setFont(f);
    row->addWidget(m_ordLabel);
    m_rec = toolButton(QStyle::SP_DialogYesButton, t::recordHint, "RecBtn", box);
    m_play = toolButton(QStyle::SP_MediaPlay, t::playHint, "PlayBtn", box);
    m_speak = toolButton(QStyle::SP_MediaVolume, t::speakHint, "PlayTTSBtn", box);
    m_rec->setText(t::recordHint);
    m_rec->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(m_rec);
    row->addWidget(m_play);
    row->addWidget(m_speak);
    v->addLayout(row);
    connect(m_newWord, &QPushButton::clicked, this, &TRedOvnFrame::NyttOrdBtnClick);
    connect(m_deleteWord, &QPushButton::clicked, this, &TRedOvnFrame::RaderaOrdBtnClick);
    connect(m_rec, &QToolButton::clicked, this, &TRedOvnFrame::RecBtnClick);
    connect(m_play, &QToolButton::clicked, this, &TRedOvnFrame::PlayBtnClick);
    connect(m_speak, &QToolButton::clicked, this, &TRedOvnFrame::PlayTTSBtnClick);

    m_words = new ui::StyledGrid(box);
    m_words->setObjectName(QStringLiteral("OrdDBAdvGrid"));
    m_words->setAccessibleName(t::wordsName);
    // Column 0 has no field and carries the row labels, so grid column c shows
    // exercisefields::words[c - 1]. PasteClick counts on this offset, and the word columns are
    // numbered 1 to 9 throughout the frame.
    QList<dataset::DatasetTableModel::Column> columns{{QString(), QString()}};
    for (const QString &field : exercisefields::words)
        columns.append({field, QString()});
    m_wordModel = new dataset::DatasetTableModel(words(), columns, m_words);
    m_words->setModel(m_wordModel);
    m_wordModel->followSelection(m_words->selectionModel());
    m_words->setLabelColumn(0, rowLabel);
    m_words->setColumnStyle(0, true, Qt::AlignCenter);
    m_words->setRowTints(QColor(0xDF, 0xEB, 0xFF), QColor(0xF4, 0xF7, 0xFC));
    m_words->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(m_words, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { wordCellClicked(index.row(), index.column()); });
    // Reacts to moves with the keys as well as to clicks, so the error heading menu follows the
    // current column either way.
    connect(m_words->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) { currentColumnChanged(current.column()); });
    // What the teacher typed becomes the word of the sound buttons.
    connect(m_words->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            [this](QWidget *editor) {
                // Only a line edit has text to offer here; any other kind of editor leaves the
                // sound word as it is.
                if (auto *line = qobject_cast<QLineEdit *>(editor))
                    setWordForSound(line->text(), true);
            });
    connect(m_words, &QAbstractItemView::doubleClicked, this, &TRedOvnFrame::wordCellDoubleClicked);
    m_words->viewport()->installEventFilter(this);
    v->addWidget(m_words, 1);
    // Which of the grid's two modes is on, and the way into the other.
    m_modeHint = new QLabel(box);
    m_modeHint->setObjectName(QStringLiteral("OrdLageLabel"));
    m_modeHint->setWordWrap(true);
    m_modeHint->setStyleSheet(QStringLiteral("color: #4a5a70;"));
    v->addWidget(m_modeHint);
    return box;
}

void TRedOvnFrame::buildWordMenu()
{
    // The grid brings its own copy action, found by this object name, and it must exist because it
    // is used below. It is taken out and added again so that it comes after undo in the menu. What
    // the grid connected to it stays in force, so it gets no connection here.
    QAction *gridCopy = m_words->findChild<QAction *>(QStringLiteral("Kopiera"));
    m_words->removeAction(gridCopy);
    m_copy = gridCopy;
    m_undo = action(t::undo, "Angra", m_words);
    m_paste = action(t::paste, "Klistrain1", m_words);
    m_tenRows = action(t::tenRows, "Skapa10nyavningsord1", m_words);
    m_fill = action(t::fillWholeWords, "FyllHelord", m_words);
    m_markBlock = action(t::markBlock, "MarkeraBlock", m_words);
    m_edit = action(t::editWords, "Redigera", m_words);
    m_markBlock->setCheckable(true);
    m_edit->setCheckable(true);
    m_headingMenu = errortypes::buildHeadingMenu(errortypes::MenuFor::ExerciseEditor, m_words,
                                                 [this](int code) { errorHeadingChosen(code); });
    m_headingMenu->setObjectName(QStringLiteral("Felrubrik"));
    for (QAction *a : {m_undo, m_copy, m_paste, m_tenRows, m_fill, m_markBlock, m_edit})
        m_words->addAction(a);
    m_words->addAction(m_headingMenu->menuAction());
    connect(m_undo, &QAction::triggered, this, &TRedOvnFrame::UndoClick);
    connect(m_paste, &QAction::triggered, this, &TRedOvnFrame::PasteClick);
    connect(m_tenRows, &QAction::triggered, this, &TRedOvnFrame::Skapa10Click);
    connect(m_fill, &QAction::triggered, this, &TRedOvnFrame::FyllHelordClick);
    connect(m_markBlock, &QAction::triggered, this, &TRedOvnFrame::MarkeraBlockClick);
    connect(m_edit, &QAction::triggered, this, &TRedOvnFrame::RedigeraClick);
    // Puts the grid in block marking from the start. It needs both mode actions, created above,
    // and the mode label from buildWords, so buildWords has to run before this function.
    MarkeraBlockClick();
}

bool TRedOvnFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the empty grid by the keyboard or a left click says how to get words into it;
    // a right click opens the menu instead, whose "Skapa 10 nya rader" is one way.
    const bool entered =
        (watched == m_words && event->type() == QEvent::FocusIn &&
         static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason &&
         static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) ||
        (watched == m_words->viewport() && event->type() == QEvent::MouseButtonPress &&
         static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton);
    if (entered) {
        // A closed word list gives no message; only an open one without rows does.
        Dataset *w = words();
        if (w->isOpen() && w->isEmpty())
            m_d.dialogs->notify(t::noWords);
    } else if (watched == m_level && event->type() == QEvent::MouseButtonRelease) {
        // Done at the release because the line edit's own handling of the press places the cursor
        // and would drop a selection made then. With the level selected, the next digit replaces
        // it.
        m_level->selectAll();
    }
    // The event is passed on in every case, so focus changes and clicks keep their normal effect
    // after the message.
    return QWidget::eventFilter(watched, event);
}

// --- dataset events

void TRedOvnFrame::showCount(QLabel *label, Dataset *ds)
{
    label->setText(QString::number(ds->isOpen() ? ds->recordCount() : 0));
}

// An empty list turns on only the button for a new exercise. Deleting and showing are left to
// setExerciseButtons, which follows the current record.
void TRedOvnFrame::onExercisesOpened()
{
    Dataset *ex = exercises();
    showCount(m_exerciseCount, ex);
    m_newExercise->setEnabled(true);
    if (!ex->isEmpty()) {
        for (QWidget *c : std::initializer_list<QWidget *>{m_newWord, m_program, m_save})
            c->setEnabled(true);
        m_tenRows->setEnabled(true);
    }
}

void TRedOvnFrame::setExerciseButtons(bool on)
{
    for (QWidget *c :
         std::initializer_list<QWidget *>{m_newWord, m_program, m_save, m_deleteExercise, m_show})
        c->setEnabled(on);
    m_tenRows->setEnabled(on);
}

void TRedOvnFrame::onExercisesScrolled()
{
    Dataset *ex = exercises();
    // An exercise whose ovnid is not above 0 counts as unsaved: its buttons go off and no words
    // are fetched for it.
    const bool saved = ex->isOpen() && !ex->isEmpty() && ex->integer(u"ovnid") > 0;
    setExerciseButtons(saved);
    if (!saved)
        return;
    // Shows 0 until onWordsOpened puts in the real number.
    m_wordCount->setText(QStringLiteral("0"));
    // Moving with the keys shows the words too, once the move has settled.
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop, after the handler has returned, so the state is tested
        // anew: the list may have been closed or emptied since. Words already opened meanwhile,
        // for instance by exerciseChosen, are left alone.
        Dataset *e = exercises();
        if (e->isOpen() && !e->isEmpty() && e->integer(u"ovnid") > 0 && !words()->isOpen()) {
            openWordsIfClosed();
            layOut();
        }
    });
}

void TRedOvnFrame::onExercisesClosing()
{
    // Goes off before the list closes, since new words need a current exercise; onExercisesOpened
    // turns both back on if the list has rows.
    m_newWord->setEnabled(false);
    m_tenRows->setEnabled(false);
}

void TRedOvnFrame::showExerciseFields()
{
    Dataset *ex = exercises();
    const bool row = ex->isOpen() && !ex->isEmpty();
    // With the signals held back, filling the boxes from the record is not taken for a choice by
    // the teacher.
    const QSignalBlocker b1(m_program), b2(m_shared);
    // The clamp keeps a stored number outside the list from selecting nothing: a program of 9 is
    // shown as entry 6, a negative one as entry 0.
    m_program->setCurrentIndex(row ? std::clamp(ex->integer(u"program"), 0, 6) : 0);
    m_shared->setCurrentIndex(row ? std::clamp(ex->integer(u"utdelad"), 0, 2) : 0);
    m_shared->setEnabled(row);
    m_level->setEnabled(row);
    // While the teacher types here the box is left alone; a refresh would replace the text and
    // move the cursor.
    if (!m_level->hasFocus())
        m_level->setText(row ? ex->text(u"niva") : QString());
    m_author->setText(row ? t::author + ex->text(u"skapadav") : QString());
}

// Without words the grid also goes back to block marking, as there is no cell to type in. Filling
// whole words is only turned off here: turning it on depends on the program and is decided in
// runLayout and appendWords.
void TRedOvnFrame::setWordActions(bool haveWords)
{
    m_deleteWord->setEnabled(haveWords);
    m_paste->setEnabled(haveWords);
    m_copy->setEnabled(haveWords);
    m_edit->setEnabled(haveWords);
    if (!haveWords) {
        m_fill->setEnabled(false);
        MarkeraBlockClick();
    }
}

void TRedOvnFrame::onWordsOpened()
{
    Dataset *w = words();
    setWordActions(!w->isEmpty());
    // A missing synthesisOn callback counts as speech being off.
    if (!w->isEmpty())
        m_speak->setEnabled(m_d.synthesisOn && m_d.synthesisOn());
    // The word of the exercise left behind is not this one's, whether it has words or not.
    m_ordLabel->clear();
    m_rec->setEnabled(false);
    m_play->setEnabled(false);
    showCount(m_wordCount, w);
}

void TRedOvnFrame::onWordsChanged()
{
    showCount(m_wordCount, words());
    m_words->viewport()->update(); // the labels follow the rows
}

void TRedOvnFrame::reportRefused(const QString &message)
{
    m_d.dialogs->notify(t::changeRefused(message), ui::DialogIcon::Warning);
}

// --- opening and layout

void TRedOvnFrame::openWordsIfClosed()
{
    Dataset *ex = exercises();
    // An open word list is left untouched, unsaved changes included, so handlers can call this
    // after any step. To force a fresh load, use reopenWords.
    if (words()->isOpen() || !ex->isOpen() || ex->isEmpty())
        return;
    words()->open();
    m_d.module->keys(u"RedOrdlistaCDS")->reset();
}

void TRedOvnFrame::reopenWords()
{
    words()->close();
    // Opens nothing when the exercise list is closed or empty; the words then stay closed.
    openWordsIfClosed();
    m_d.module->keys(u"RedOrdlistaCDS")->reset();
}

// Loads the exercise list anew for a heading pattern, where "%" alone stands for all. The words
// close first because they belong to the exercise being left, and the parameter is set while the
// list is closed, for the open that follows. The words are closed on return: both filter handlers
// open them and lay out the grid themselves.
void TRedOvnFrame::reopenExercises(const QString &pattern)
{
    ui::WaitCursor wait;
    Dataset *ex = exercises();
    words()->close();
    ex->close();
    ex->setParam(QStringLiteral("RUBURVAL"), pattern);
    ex->open();
    m_d.module->keys(u"RedOvnCDS")->reset();
}

// Only a closed list is loaded. Coming back to the page with the list open keeps the current
// exercise, filter and pending changes, and just fits the columns.
void TRedOvnFrame::openPage()
{
    Dataset *ex = exercises();
    if (!ex->isOpen()) {
        ui::WaitCursor wait;
        ex->setParam(QStringLiteral("RUBURVAL"), QStringLiteral("%"));
        ex->open();
        m_d.module->keys(u"RedOvnCDS")->reset();
        if (!ex->isEmpty()) {
            reopenWords();
            layOut();
        } else {
            // An empty list does not stay open, so the next call asks the server again.
            ex->close();
        }
    }
    fitColumns();
}

// Makes an exercise saved by a book window the current one. The count is refreshed even if the
// exercise is not in the list, for example because a filter leaves it out; nothing else changes
// then. The search runs only when another exercise is current.
void TRedOvnFrame::exerciseSaved(int ovnid)
{
    Dataset *ex = exercises();
    if (!ex->isOpen())
        return;
    showCount(m_exerciseCount, ex);
    if (ex->integer(u"ovnid") != ovnid && !ex->locate(u"ovnid", ovnid))
        return;
    onExercisesScrolled();
    if (ex->state() == Dataset::State::Browse)
        ex->edit();
    openWordsIfClosed();
    // The words came in by the book window: the list starts at its first word, not the last
    // one appended.
    if (words()->isOpen() && !words()->isEmpty())
        words()->first();
    // The list was opened empty and filled since: its buttons and count as for a chosen one.
    onWordsOpened();
    layOut();
    m_exercises->scrollTo(m_exerciseModel->index(ex->currentRow(), 1));
    // Column 1 is the first word column, after the labels. The lower bound of 0 covers a word list
    // without a current row.
    m_words->setCurrentIndex(m_wordModel->index(std::max(words()->currentRow(), 0), 1));
    m_words->scrollToTop();
}

// Fits each column to its content but keeps a least width. A word column that needs 60 pixels gets
// 90, and one that needs 140 keeps 140.
void TRedOvnFrame::fitColumns()
{
    m_words->resizeColumnsToContents();
    m_words->setColumnWidth(0, std::max(m_words->columnWidth(0), 36));
    // Room to type a word in every column, not only the width of what is there already.
    for (int c = 1; c <= 9; ++c)
        m_words->setColumnWidth(c, std::max(m_words->columnWidth(c), 90));
}

void TRedOvnFrame::layOut()
{
    runLayout(false, -1);
}

void TRedOvnFrame::ProgComboDropUp(int index)
{
    runLayout(true, index);
}

// Puts the record in edit state first if it is only being browsed, and does not post. The value
// therefore waits with the teacher's other edits until something posts the record. Without a
// current exercise the value is dropped.
void TRedOvnFrame::writeExerciseField(const char *field, const QVariant &value)
{
    Dataset *ex = exercises();
    if (!ex->isOpen() || ex->isEmpty())
        return;
    if (ex->state() == Dataset::State::Browse)
        ex->edit();
    ex->setValue(QString::fromLatin1(field), value);
}

// Works in two steps. A program picked from the list that differs from the stored one is first
// written to the record with its headings and error codes; the grid is then laid out from the
// record. The order matters, because the headers are read back from redrub1 to redrub9. Going from
// program 1 to 2, for example, stores 2, its headings and its code in zefeltyp1 to zefeltyp4,
// clears the whole words, locks column 1 and hides columns 7 to 9.
void TRedOvnFrame::runLayout(bool fromProgramList, int index)
{
    m_fill->setEnabled(false);
    // Undoes what the previous exercise's program hid. It stands before the early return and
    // outside the program's own layout, so with no exercise, or with program 0, all nine columns
    // show.
    for (int c = 1; c <= 9; ++c)
        m_words->setColumnHidden(c, false);
    Dataset *ex = exercises();
    if (!ex->isOpen() || ex->isEmpty())
        return;
    int program = ex->integer(u"program");
    // Picking the program the exercise already has writes nothing, so headings changed through the
    // error heading menu survive it.
    if (fromProgramList && index >= 0 && index != program) {
        const editor::ProgramLayout chosen = editor::layoutOf(index);
        writeExerciseField("program", index);
        // Program 0 comes with no headings and no error code, so choosing it leaves the stored
        // ones as they are.
        for (int i = 0; i < chosen.headings.size(); ++i)
            writeExerciseField(QStringLiteral("redrub%1").arg(i + 1).toLatin1().constData(),
                               chosen.headings[i]);
        if (chosen.errorCode) {
            for (int i = 1; i <= 4; ++i)
                writeExerciseField(QStringLiteral("zefeltyp%1").arg(i).toLatin1().constData(),
                                   *chosen.errorCode);
        }
        program = index;
        // Only a real change of program clears the whole words: a plain selection of an
        // imported exercise keeps them.
        if (chosen.clearsWholeWords)
            clearWholeWords();
    }
    for (int k = 1; k <= 9; ++k)
        m_wordModel->setHeader(k, ex->text(QStringLiteral("redrub%1").arg(k)));

    const editor::ProgramLayout layout = editor::layoutOf(program);
    if (layout.changesGrid) {
        m_words->setColumnReadOnly(1, layout.column1ReadOnly);
        for (int c = 7; c <= 9; ++c)
            m_words->setColumnHidden(c, layout.hidesColumns7to9);
        // Both headers are set on each pass, because the program shown before may have marked the
        // other one. An invalid colour stands for no marking.
        m_words->setHeaderColour(1, layout.correctColumn == 1 ? kLime : QColor());
        m_words->setHeaderColour(2, layout.correctColumn == 2 ? kLime : QColor());
        // The action was turned off at the top, so it stays off for the other programs.
        if (program == 1)
            m_fill->setEnabled(words()->isOpen() && !words()->isEmpty());
    }
    // Called directly because a new program can change whether the menu applies while the current
    // column, and with it the selection signal, stays the same.
    currentColumnChanged(m_words->currentIndex().column());
    fitColumns();
}

void TRedOvnFrame::clearWholeWords()
{
    Dataset *w = words();
    if (!w->isOpen() || w->isEmpty())
        return;
    // Looks for a whole word that has text before changing anything, so a list without one gets no
    // edits and no pending changes.
    bool any = false;
    const int helord = w->fieldIndex(u"helord");
    for (int r = 0; r < w->recordCount() && !any; ++r)
        any = !w->valueAt(r, helord).toString().isEmpty();
    if (!any)
        return;
    const int at = w->recNo();
    // moveTo and recNo count records from 1, while valueAt above and the grid's rows count from 0.
    for (int r = 1; r <= w->recordCount(); ++r) {
        w->moveTo(r);
        w->edit();
        w->setText(u"helord", QString());
        w->post();
    }
    w->moveTo(at);
}

// --- filter

void TRedOvnFrame::FiltreraBtnClick()
{
    // "sol" is sent as the pattern "%sol%", so it may stand anywhere in the heading.
    const QString text = m_filter->text();
    if (text.isEmpty())
        return;
    // The server matches the text itself; '%' and '_' typed here are plain characters.
    reopenExercises(QStringLiteral("%") + text + QStringLiteral("%"));
    reopenWords();
    layOut();
}

void TRedOvnFrame::TabortFilterBtnClick()
{
    {
        // Without the blocker, clearing the box would emit textChanged, whose handler calls this
        // function again, and the list would be loaded twice.
        const QSignalBlocker block(m_filter);
        m_filter->clear();
    }
    // The handler that normally sets these buttons does not run while the signals are blocked, so
    // they are turned off by hand.
    m_filterBtn->setEnabled(false);
    m_removeFilterBtn->setEnabled(false);
    reopenExercises(QStringLiteral("%"));
    openWordsIfClosed();
    layOut();
}

// --- exercises

void TRedOvnFrame::exerciseChosen()
{
    // The delayed call in onExercisesScrolled may also open the words. Whichever comes second
    // finds them open, so they are fetched once.
    openWordsIfClosed();
    layOut();
}

void TRedOvnFrame::NyOvnBtnClick()
{
    Dataset *ex = exercises();
    if (!ex->isOpen()) {
        // The list can be closed here although the page was visited: openPage closes an empty
        // list, and so does deleting the last exercise.
        ex->open();
        m_d.module->keys(u"RedOvnCDS")->reset();
        reopenWords();
        layOut();
        fitColumns();
    }
    words()->close(); // saves the words of the exercise left behind
    ex->append();
    ex->setText(u"rubrik", t::newExerciseHeading);
    ex->setText(u"orgmarkning", m_d.organisation ? m_d.organisation() : QString());
    ex->setText(u"skapadav", m_d.userName ? m_d.userName() : QString());
    ex->setInteger(u"niva", 1);
    // Posted and applied at once instead of waiting for a save, because appendWords refuses words
    // for an exercise whose ovnid is not above 0.
    ex->post();
    ex->applyUpdates(0);
    m_d.module->keys(u"RedOvnCDS")->reset();
    onExercisesScrolled();
    showCount(m_exerciseCount, ex);
    if (ex->state() == Dataset::State::Browse)
        ex->edit();
    openWordsIfClosed();
    layOut();
    m_exercises->scrollTo(m_exerciseModel->index(ex->currentRow(), 1));
    // With the default heading selected, the first key pressed replaces it.
    m_heading->setFocus();
    m_heading->selectAll();
}

void TRedOvnFrame::RaderaOvnBtnClick()
{
    Dataset *ex = exercises();
    if (!ex->isOpen() || ex->isEmpty())
        return;
    if (!m_d.dialogs->askYesNo(t::deleteExerciseQuestion(ex->text(u"rubrik"))))
        return;
    // The words go with the exercise on the server; nothing of them may stay pending.
    words()->close();
    // An open edit is dropped, not posted, since the record is about to go.
    if (ex->state() != Dataset::State::Browse)
        ex->cancel();
    ex->remove();
    ex->applyUpdates(0);
    showCount(m_exerciseCount, ex);
    // After the last exercise there is nothing to edit or lay out. The list is closed, the buttons
    // go off and the property boxes are emptied; otherwise the exercise that is current after the
    // removal is opened for editing.
    if (ex->isEmpty()) {
        ex->close();
        setExerciseButtons(false);
        showExerciseFields();
        return;
    }
    if (ex->state() == Dataset::State::Browse)
        ex->edit();
    openWordsIfClosed();
    layOut();
}

void TRedOvnFrame::connectionRestored()
{
    if (!m_saveWanted)
        return;
    SparaOvnBtnClick(); // a failure again goes to the handler, and is tried again after it
    if (!m_saveWanted)
        m_d.dialogs->notify(t::savedAfterReconnect, ui::DialogIcon::Information);
}

void TRedOvnFrame::SparaOvnBtnClick()
{
    ui::WaitCursor wait;
    // Set before the first server call and cleared after the last one. A failure that leaves this
    // function midway keeps it set, and connectionRestored then runs the whole save again.
    m_saveWanted = true;
    Dataset *w = words();
    if (w->isOpen()) {
        // Posting comes before the change count, so the row being typed is among the changes sent.
        if (w->state() != Dataset::State::Browse)
            w->post();
        if (w->changeCount() > 0) {
            w->applyUpdates(0);
            m_d.module->keys(u"RedOrdlistaCDS")->reset();
        }
    }
    Dataset *ex = exercises();
    if (!ex->isOpen())
        return;
    ex->post();
    // Without pending changes no update is sent, so pressing save twice does not store the
    // exercise twice.
    if (ex->changeCount() > 0) {
        ex->applyUpdates(0);
        m_d.module->keys(u"RedOvnCDS")->reset();
    }
    m_saveWanted = false;
    // Back to edit state, so the teacher can go on changing the properties after a save.
    if (!ex->isEmpty() && ex->state() == Dataset::State::Browse)
        ex->edit();
    openWordsIfClosed();
    layOut();
}

void TRedOvnFrame::VisaOvnBtnClick()
{
    Dataset *ex = exercises();
    // The viewer is given only the id, so an exercise without one cannot be shown.
    if (!ex->isOpen() || ex->isEmpty() || ex->integer(u"ovnid") <= 0 || !m_d.showExercise)
        return;
    m_d.showExercise(ex->integer(u"ovnid"));
}

// Corrects the box at each keystroke, so the record gets a number from 1 to 9. Typing 12 turns
// into 9, and an emptied box or a lone sign into 1. setText does not emit textEdited, so the
// correction does not call this function again.
void TRedOvnFrame::levelEdited(const QString &text)
{
    const QString level = editor::clampedLevel(text);
    if (level != text)
        m_level->setText(level);
    writeExerciseField("niva", level.toInt());
}

// --- words

void TRedOvnFrame::appendWords(int count)
{
    Dataset *ex = exercises();
    if (!ex->isOpen() || ex->isEmpty() || ex->integer(u"ovnid") <= 0)
        return;
    openWordsIfClosed();
    Dataset *w = words();
    const int ovnid = ex->integer(u"ovnid");
    // Each row is posted by itself, but all of them go to the server in the one applyUpdates after
    // the loop. Every row carries the exercise's ovnid, which ties it to the exercise.
    for (int i = 0; i < count; ++i) {
        w->append();
        w->setText(u"od1_ratt", QString());
        w->setInteger(u"ovnid", ovnid);
        w->post();
    }
    w->applyUpdates(0);
    m_d.module->keys(u"RedOrdlistaCDS")->reset();
    showCount(m_wordCount, w);
    if (!w->isEmpty()) {
        setWordActions(true);
        m_play->setEnabled(false);
        // Same rule as in runLayout, repeated because the first words may just have been added to
        // an empty list, for which the action was off.
        m_fill->setEnabled(ex->integer(u"program") == 1);
        m_words->viewport()->update();
    }
    m_words->setCurrentIndex(m_wordModel->index(std::max(w->currentRow(), 0), 1));
}

void TRedOvnFrame::NyttOrdBtnClick()
{
    appendWords(1);
}

void TRedOvnFrame::Skapa10Click()
{
    appendWords(10);
    if (words()->isOpen() && !words()->isEmpty())
        words()->edit();
}

void TRedOvnFrame::RaderaOrdBtnClick()
{
    Dataset *w = words();
    if (!w->isOpen() || w->isEmpty())
        return;
    // The question names the row by its label, so the second row is asked about as T2.
    if (!m_d.dialogs->askYesNo(t::deleteWordQuestion(rowLabel(w->currentRow()))))
        return;
    m_words->setFocus(); // leaves a cell editor, keeping what was typed
    // Tested after the focus change, which can still commit typed text. A row that is only being
    // inserted is abandoned; a posted one is removed.
    if (w->state() == Dataset::State::Insert)
        w->cancel();
    else
        w->remove();
    // The removal is not applied here; SparaOvnBtnClick sends what is pending.
    onWordsChanged();
    if (w->isEmpty())
        setWordActions(false);
}

void TRedOvnFrame::FyllHelordClick()
{
    Dataset *w = words();
    if (!w->isOpen() || w->isEmpty())
        return;
    // The server refuses a whole word longer than its field, so the joined text is cut to it.
    const int width = fieldWidth(w, QStringLiteral("helord"));
    const int at = w->recNo();
    for (int r = 1; r <= w->recordCount(); ++r) {
        w->moveTo(r);
        QStringList parts;
        // Starts at 1, so the first field of the list is left out of the join. Parts "sk", "o" and
        // "la" give "skola".
        for (int i = 1; i < exercisefields::words.size(); ++i)
            parts << w->text(exercisefields::words[i]);
        w->edit();
        w->setText(u"helord", editor::joinedWholeWord(parts, width));
        w->post();
    }
    w->moveTo(at);
}

void TRedOvnFrame::UndoClick()
{
    if (words()->isOpen())
        words()->undoLastChange();
}

void TRedOvnFrame::PasteClick()
{
    Dataset *w = words();
    // The current cell is the upper left corner of the paste. Rows are not added: in a list of
    // five rows, four clipboard lines pasted at row index 3 fill rows 3 and 4, and the last two
    // lines are dropped.
    const QModelIndex start = m_words->currentIndex();
    if (!w->isOpen() || w->isEmpty() || !start.isValid())
        return;
    const QList<QStringList> lines = ui::clipboardRows(QApplication::clipboard()->text());
    const int at = w->recNo();
    for (int i = 0; i < lines.size() && start.row() + i < w->recordCount(); ++i) {
        // The extra 1 turns the grid's row index, counted from 0, into a record number, counted
        // from 1.
        w->moveTo(start.row() + i + 1);
        w->edit();
        const QStringList &cells = lines[i];
        for (int j = 0; j < cells.size(); ++j) {
            // A paste started in the label column begins in column 1 instead.
            const int column = std::max(start.column(), 1) + j;
            // A cell meant for a locked or hidden column is skipped but still uses up its place,
            // so the cells after it land in their own columns. Three cells pasted at column 8 fill
            // 8 and 9, and the third is dropped.
            if (column > 9 || m_words->isColumnReadOnly(column) || m_words->isColumnHidden(column))
                continue;
            const QString &field = exercisefields::words[column - 1];
            // Cut to the field's width, as setText bypasses the limits of a cell editor.
            w->setText(field, cells[j].left(fieldWidth(w, field)));
        }
        w->post();
    }
    w->moveTo(at);
}

// Counterpart of MarkeraBlockClick: edit triggers, selection mode, menu marks and hint must change
// together, or the hint would describe the wrong mode. setChecked emits toggled but not triggered,
// so setting the marks does not call the handlers again.
void TRedOvnFrame::RedigeraClick()
{
    m_editing = true;
    m_edit->setChecked(true);
    m_markBlock->setChecked(false);
    m_words->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_words->setSelectionMode(QAbstractItemView::SingleSelection);
    m_modeHint->setText(t::editModeHint);
}

// Also the state the grid falls back to when the words run out. With no edit triggers, dragging
// marks a rectangle of cells and typing changes nothing.
void TRedOvnFrame::MarkeraBlockClick()
{
    m_editing = false;
    m_edit->setChecked(false);
    m_markBlock->setChecked(true);
    m_words->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_words->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_modeHint->setText(t::blockModeHint);
}

void TRedOvnFrame::wordCellDoubleClicked(const QModelIndex &index)
{
    // In block marking a double click is the way into typing: it turns editing on there.
    if (m_editing || !m_edit->isEnabled() || !index.isValid() ||
        !(m_wordModel->flags(index) & Qt::ItemIsEditable))
        return;
    // The mode changes first, because it also changes how cells are selected; the cell is then
    // made current and opened. edit() has to be called here since the double click came while edit
    // triggers were off. In edit mode the grid opens the cell by itself, which is why that case
    // returns above.
    RedigeraClick();
    m_words->setCurrentIndex(index);
    m_words->edit(index);
}

void TRedOvnFrame::currentColumnChanged(int column)
{
    Dataset *ex = exercises();
    // Without a current exercise the program counts as 0 for the menu.
    const int program = ex->isOpen() && !ex->isEmpty() ? ex->integer(u"program") : 0;
    m_headingMenu->setEnabled(errortypes::editorMenuEnabled(program, column));
}

void TRedOvnFrame::errorHeadingChosen(int code)
{
    const int column = m_words->currentIndex().column();
    Dataset *ex = exercises();
    // Repeats the menu's own condition, so a call for a column or program without error headings
    // changes nothing.
    if (!ex->isOpen() || ex->isEmpty() ||
        !errortypes::editorMenuEnabled(ex->integer(u"program"), column))
        return;
    const errortypes::ExerciseHeading h = errortypes::exerciseHeading(column, code);
    m_wordModel->setHeader(column, h.header);
    // Without a field to store it in, the heading changes only in the grid. Otherwise the text and
    // its code are written together, so the stored pair matches.
    if (!h.textField.isEmpty()) {
        writeExerciseField(h.textField.toLatin1().constData(), h.header);
        writeExerciseField(h.codeField.toLatin1().constData(), h.code);
    }
    fitColumns();
}

// --- sound

QString TRedOvnFrame::soundContainer() const
{
    // The container follows the anvid of the current exercise, so looking up and playing a
    // recording use the same place.
    return soundContainerOf(exercises()->integer(u"anvid"));
}

// The label is more than display: the record, play and speak handlers read their word from it. A
// typed word is not looked up, so play goes off and only recording is offered; a clicked word is
// looked up, and play follows the answer.
void TRedOvnFrame::setWordForSound(const QString &text, bool typed)
{
    m_ordLabel->setText(text);
    if (typed) {
        m_play->setEnabled(false);
        m_rec->setEnabled(!text.isEmpty());
        return;
    }
    if (text.isEmpty()) {
        m_rec->setEnabled(false);
        m_play->setEnabled(false);
        return;
    }
    m_rec->setEnabled(true);
    ui::WaitCursor wait;
    // Without a recordings service play stays off.
    m_play->setEnabled(m_d.recordings && m_d.recordings->recordingExists(
                                             soundContainer(), recordings::soundFileName(text)));
}

void TRedOvnFrame::wordCellClicked(int row, int column)
{
    // A click on the label column or outside the rows leaves the current sound word in place.
    if (column < 1 || row < 0 || row >= m_wordModel->rowCount())
        return;
    setWordForSound(m_wordModel->index(row, column).data().toString(), false);
}

void TRedOvnFrame::RecBtnClick()
{
    const QString word = m_ordLabel->text();
    if (word.isEmpty() || !m_d.recordWord)
        return;
    m_d.recordWord(word);
    // Looks the word up again once recordWord has returned, so a recording that exists by then
    // turns play on.
    setWordForSound(word, false);
}

void TRedOvnFrame::PlayBtnClick()
{
    const QString word = m_ordLabel->text();
    if (word.isEmpty() || !m_d.recordings)
        return;
    m_d.recordings->playRecording(soundContainer(), recordings::soundFileName(word));
}

void TRedOvnFrame::PlayTTSBtnClick()
{
    if (m_d.speak)
        m_d.speak(m_ordLabel->text());
}

} // namespace orvia

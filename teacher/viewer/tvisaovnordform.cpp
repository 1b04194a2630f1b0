/*
 * Shows one exercise read-only, with its details, its words in a grid, sound for a clicked word
 * and a printout. load() opens the exercise and word datasets in the client module for an exercise
 * id, and fill() then copies the details into the widgets and adapts grid and colours to the
 * program. A clicked cell puts its word in the word label, which both sound handlers read, so the
 * label is the state they share. The printout is built from the datasets, not the widgets, and
 * must be made while they are open. Closing the window closes the word dataset.
 */
#include "teacher/viewer/tvisaovnordform.h"

#include "common/soundcontainer.h"
#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "teacher/exercisefields.h"
#include "teacher/viewer/viewertexts.h"
#include "training/recordings/soundnames.h"
#include "training/wordvoice.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::viewer;

namespace {

// Marks the header of one word column, picked by program in fill().
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kSpellingWindow(0xEE, 0xF5, 0xFF);
const QColor kReadingWindow(0xFF, 0xFF, 0xE0);
// The window's colour until an exercise with a colour of its own has been loaded.
const QColor kFirstShown(0xF4, 0xF7, 0xFC);
const QColor kSpellingOdd(0xDF, 0xEB, 0xFF);
const QColor kEven(0xF4, 0xF7, 0xFC);

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TVisaOvnOrdForm::TVisaOvnOrdForm(Dependencies dependencies, QWidget *parent)
    : QDialog(parent), m_d(std::move(dependencies))
{
    setObjectName(QStringLiteral("TVisaOvnOrdForm"));
    setWindowTitle(t::title);
    build();
    QPalette p = palette();
    p.setColor(QPalette::Window, kFirstShown);
    setPalette(p);
    setAutoFillBackground(true);
    resize(900, 600);
}

// Creates the widgets once, without any exercise data; fill() sets their contents for each
// exercise loaded.
void TVisaOvnOrdForm::build()
{
    auto *v = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    const auto caption = [this](const QString &text) { return new QLabel(text, this); };
    m_rubrik = valueLabel(this, "RubrikLabel");
    QFont bold = m_rubrik->font();
    bold.setBold(true);
    m_rubrik->setFont(bold);
    m_niva = valueLabel(this, "NivaLabel");
    m_program = valueLabel(this, "ProgramLabel");
    m_subject = valueLabel(this, "AmneLabel");
    m_author = valueLabel(this, "SkapadAvLabel");
    m_email = valueLabel(this, "EpostLabel");
    m_emailCaption = caption(t::email);
    head->addWidget(caption(t::heading), 0, 0);
    head->addWidget(m_rubrik, 0, 1, 1, 3);
    head->addWidget(caption(t::level), 1, 0);
    head->addWidget(m_niva, 1, 1);
    head->addWidget(caption(t::program), 1, 2);
    head->addWidget(m_program, 1, 3);
    head->addWidget(caption(t::subject), 2, 0);
    head->addWidget(m_subject, 2, 1);
    head->addWidget(caption(t::author), 2, 2);
    head->addWidget(m_author, 2, 3);
    head->addWidget(m_emailCaption, 3, 2);
    head->addWidget(m_email, 3, 3);
    m_description = new QPlainTextEdit(this);
    m_description->setTabChangesFocus(true);
    m_description->setObjectName(QStringLiteral("BeskrivningMemo"));
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(60);
    m_description->setAccessibleName(QStringLiteral("Beskrivning"));
    head->addWidget(m_description, 4, 0, 1, 4);
    auto *stages = new QGroupBox(this);
    auto *sg = new QVBoxLayout(stages);
    for (const auto &[field, text] : exercisefields::stages) {
        auto *c = new QCheckBox(QString::fromUtf8(text), stages);
        // The object name doubles as the dataset field name: fill() reads the tick from the field
        // called c->objectName(). Renaming a box would break that lookup.
        c->setObjectName(QString::fromLatin1(field));
        c->setEnabled(false);
        sg->addWidget(c);
        m_stages.append(c);
    }
    head->addWidget(stages, 0, 4, 5, 1);
    head->setColumnStretch(3, 1);
    head->setColumnMinimumWidth(1, 140);
    head->setHorizontalSpacing(12);
    v->addLayout(head);

    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("OrdDBAdvGrid"));
    m_grid->setAccessibleName(QStringLiteral("Övningens ord"));
    // The first column has no field and carries the line label. It puts word field k in grid
    // column k, which the loops over 1 to 9 in fill() rely on.
    QList<dataset::DatasetTableModel::Column> columns{{QString(), QString()}};
    for (const QString &field : exercisefields::words)
        columns.append({field, QString()});
    // The model stays on the module's word dataset for the life of the grid, so load() only has to
    // reopen the dataset and never replaces the model.
    m_model = new dataset::DatasetTableModel(m_d.module->dataset(u"GetOvnOrdCDS"), columns, m_grid);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setLabelColumn(0, viewer::lineLabel);
    m_grid->setColumnStyle(0, true, Qt::AlignCenter);
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { cellClicked(index.row(), index.column()); });
    m_menuPlay = new QAction(t::menuPlayRecording, m_grid);
    m_menuPlay->setObjectName(QStringLiteral("Spelauppinspelatljud1"));
    m_menuSpeak = new QAction(t::menuSpeak, m_grid);
    m_menuSpeak->setObjectName(QStringLiteral("Spelauptalsyntes1"));
    // The menu actions share their handlers with the two sound buttons, and fill() and
    // cellClicked() have to enable or disable each pair together.
    m_grid->addAction(m_menuPlay);
    m_grid->addAction(m_menuSpeak);
    connect(m_menuPlay, &QAction::triggered, this, &TVisaOvnOrdForm::PlayBtnClick);
    connect(m_menuSpeak, &QAction::triggered, this, &TVisaOvnOrdForm::PlayTTSBtnClick);
    v->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(caption(t::wordCount));
    m_count = valueLabel(this, "AntalOrdLabel");
    bottom->addWidget(m_count);
    bottom->addSpacing(20);
    auto *sound = new QGroupBox(t::sound, this);
    auto *sh = new QHBoxLayout(sound);
    m_word = valueLabel(sound, "OrdLabel");
    m_word->setMinimumWidth(160);
    m_word->setFont(bold);
    m_play = new QPushButton(t::playRecording, sound);
    m_play->setObjectName(QStringLiteral("PlayBtn"));
    m_speak = new QPushButton(t::speak, sound);
    m_speak->setObjectName(QStringLiteral("PlayTTSBtn"));
    sh->addWidget(m_word, 1);
    sh->addWidget(m_play);
    sh->addWidget(m_speak);
    bottom->addWidget(sound, 1);
    auto *print = new QPushButton(t::print, this);
    print->setObjectName(QStringLiteral("UtskriftBtn"));
    auto *close = new QPushButton(t::close, this);
    close->setObjectName(QStringLiteral("StangBtn"));
    bottom->addWidget(print);
    bottom->addWidget(close);
    v->addLayout(bottom);
    connect(m_play, &QPushButton::clicked, this, &TVisaOvnOrdForm::PlayBtnClick);
    connect(m_speak, &QPushButton::clicked, this, &TVisaOvnOrdForm::PlayTTSBtnClick);
    connect(print, &QPushButton::clicked, this, &TVisaOvnOrdForm::UtskriftBtnClick);
    // reject() goes through done(), so this button also releases the word dataset.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns false when the server has no such exercise; fill() has then not run and the widgets keep
// their earlier contents. An exercise without words still loads, with a count of 0. A failure to
// open either dataset is passed on as an exception.
bool TVisaOvnOrdForm::load(int ovnid)
{
    // Closing a visible window runs done(), which closes the word dataset. It has to happen before
    // the new words are opened, or it would close those instead.
    if (isVisible())
        close();
    for (const char16_t *name : {u"VisaEnOvnCDS", u"GetOvnOrdCDS"}) {
        Dataset *ds = m_d.module->dataset(name);
        // Both datasets are closed before the parameter changes, so that opening them fetches the
        // new exercise and not the one shown before.
        ds->close();
        ds->setParam(QStringLiteral("OVNID"), ovnid);
    }
    try {
        m_d.module->dataset(u"VisaEnOvnCDS")->open();
        m_d.module->dataset(u"GetOvnOrdCDS")->open();
    } catch (...) {
        // One dataset may already be open when the other fails, so the module is told to give up
        // the load before the exception goes on to the caller.
        m_d.module->abandonExerciseLoad();
        throw;
    }
    if (m_d.module->dataset(u"VisaEnOvnCDS")->isEmpty())
        return false;
    fill();
    return true;
}

// Searches the subject dataset line by line and returns an empty text for an unknown id. It does
// not open the dataset; fill() does that before its call, and printout() relies on it having been
// done.
QString TVisaOvnOrdForm::subjectName(int bokamneid) const
{
    Dataset *subjects = m_d.module->dataset(u"BokamnenCDS");
    const int key = subjects->fieldIndex(u"bokamneid");
    const int name = subjects->fieldIndex(u"amnesnamn");
    for (int r = 0; r < subjects->recordCount(); ++r) {
        if (subjects->valueAt(r, key).toInt() == bokamneid)
            return subjects->valueAt(r, name).toString();
    }
    return {};
}

// Shared by fill() and printout(), so window and paper name the author alike.
QString TVisaOvnOrdForm::authorText() const
{
    Dataset *ex = m_d.module->dataset(u"VisaEnOvnCDS");
    return ex->text(u"skapadav") + QStringLiteral(", ") + ex->text(u"orgmarkning");
}

void TVisaOvnOrdForm::fill()
{
    ui::WaitCursor wait;
    Dataset *subjects = m_d.module->dataset(u"BokamnenCDS");
    // The subjects do not depend on the exercise, so they are fetched once and left open for the
    // next one.
    if (!subjects->isOpen())
        subjects->open();
    // No word is chosen yet, so playing a recording stays off until cellClicked() finds one.
    // Speech depends on the synthesis setting alone, and a missing callback counts as off.
    m_play->setEnabled(false);
    m_menuPlay->setEnabled(false);
    const bool speech = m_d.synthesisOn && m_d.synthesisOn();
    m_speak->setEnabled(speech);
    m_menuSpeak->setEnabled(speech);
    m_word->clear();
    for (int c = 1; c <= 9; ++c)
        m_grid->setColumnHidden(c, false);

    Dataset *ex = m_d.module->dataset(u"VisaEnOvnCDS");
    Dataset *words = m_d.module->dataset(u"GetOvnOrdCDS");
    const bool found = !ex->isEmpty();
    // Recordings are looked up under the anvid stored with the exercise. An empty container makes
    // cellClicked() and PlayBtnClick() skip the recordings.
    m_container = found ? soundContainerOf(ex->integer(u"anvid")) : QString();
    const int program = found ? ex->integer(u"program") : 0;
    m_rubrik->setText(found ? ex->text(u"rubrik") : QString());
    m_niva->setText(found ? ex->text(u"niva") : QString());
    m_program->setText(t::programName(program));
    m_subject->setText(found ? subjectName(ex->integer(u"bokamneid")) : QString());
    m_author->setText(found ? authorText() : QString());
    // The exercise record carries no e-mail; it is shown only where the server sends one.
    const QString email = found && ex->hasField(u"epost") ? ex->text(u"epost") : QString();
    m_email->setText(email);
    m_email->setVisible(!email.isEmpty());
    m_emailCaption->setVisible(!email.isEmpty());
    m_description->setPlainText(found ? ex->text(u"beskrivning") : QString());
    for (QCheckBox *c : m_stages)
        c->setChecked(found && ex->boolean(c->objectName()));
    m_count->setText(QString::number(words->recordCount()));
    // The headings come from the exercise record, not the word dataset: redrub3 becomes the header
    // of column 3, over the third word field.
    for (int k = 1; k <= 9; ++k)
        m_model->setHeader(k, found ? ex->text(QStringLiteral("redrub%1").arg(k)) : QString());

    // A default QColor is invalid and here means that the program has no window colour of its own;
    // the palette is then left as it is.
    QColor window;
    if (program == 1)
        window = kSpellingWindow;
    else if (program >= 2 && program <= 6)
        window = kReadingWindow;
    if (window.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, window);
        setPalette(p);
    }
    const bool reading = program >= 2 && program <= 6;
    // Programs 2 to 6 show six word columns. The flag is set both ways, so the columns return when
    // the next exercise belongs to another program.
    for (int c = 7; c <= 9; ++c)
        m_grid->setColumnHidden(c, reading);
    // Program 1 marks the first word column and programs 3 to 6 the second; program 2 marks
    // neither.
    m_grid->setHeaderColour(1, program == 1 ? kLime : QColor());
    m_grid->setHeaderColour(2, program >= 3 && program <= 6 ? kLime : QColor());
    m_grid->setRowTints(reading ? kReadingWindow : kSpellingOdd, kEven);
    m_grid->resizeColumnsToContents();
    // Fitting to contents can make the label column very narrow, so it gets at least 36 pixels: 20
    // becomes 36, while 50 stays.
    m_grid->setColumnWidth(0, std::max(m_grid->columnWidth(0), 36));
}

// Gives the colour as "#rrggbb"; after a program 1 exercise it is "#eef5ff".
QString TVisaOvnOrdForm::windowColour() const
{
    return palette().color(QPalette::Window).name();
}

// Makes the clicked word the current one for both sound handlers. Clicks on the label column or
// outside the lines are ignored and leave the previous word in place.
void TVisaOvnOrdForm::cellClicked(int row, int column)
{
    if (column < 1 || row < 0 || row >= m_model->rowCount())
        return;
    ui::WaitCursor wait;
    const QString word = m_model->index(row, column).data().toString();
    m_word->setText(word);
    // The conditions run from cheap to costly: the recordings are asked only when there is a word,
    // a recordings object and a container. An empty cell therefore clears the word and switches
    // playing off.
    const bool exists =
        !word.isEmpty() && m_d.recordings && !m_container.isEmpty() &&
        m_d.recordings->recordingExists(m_container, recordings::soundFileName(word));
    m_play->setEnabled(exists);
    m_menuPlay->setEnabled(exists);
}

void TVisaOvnOrdForm::PlayBtnClick()
{
    const QString word = m_word->text();
    if (word.isEmpty() || !m_d.recordings || m_container.isEmpty())
        return;
    // The file name is derived exactly as in cellClicked(), so the recording played is the one
    // whose existence was checked there.
    m_d.recordings->playRecording(m_container, recordings::soundFileName(word));
}

// The button can be enabled before any cell is clicked, so an empty word has to be ignored here.
void TVisaOvnOrdForm::PlayTTSBtnClick()
{
    if (m_d.speak && !m_word->text().isEmpty())
        m_d.speak(m_word->text());
}

// Collects the printout's data from the datasets. Without an open exercise it returns the empty
// default, program 0 with no headings or words; with the word dataset closed it still gives the
// details and headings.
viewer::ExercisePrintout TVisaOvnOrdForm::printout() const
{
    Dataset *ex = m_d.module->dataset(u"VisaEnOvnCDS");
    Dataset *words = m_d.module->dataset(u"GetOvnOrdCDS");
    viewer::ExercisePrintout e;
    if (!ex->isOpen() || ex->isEmpty())
        return e;
    e.program = ex->integer(u"program");
    e.rubrik = ex->text(u"rubrik");
    e.niva = ex->text(u"niva");
    e.subject = subjectName(ex->integer(u"bokamneid"));
    e.author = authorText();
    e.organisation = m_d.organisation ? m_d.organisation() : QString();
    for (int k = 1; k <= 9; ++k)
        e.headings << ex->text(QStringLiteral("redrub%1").arg(k));
    if (words->isOpen()) {
        for (int r = 0; r < words->recordCount(); ++r) {
            QStringList line;
            // The order of exercisefields::words sets the order of the cells, the same as in the
            // grid, so cell k of a line belongs under heading k.
            for (const QString &field : exercisefields::words)
                line << words->valueAt(r, words->fieldIndex(field)).toString();
            e.words.append(line);
        }
    }
    return e;
}

void TVisaOvnOrdForm::UtskriftBtnClick()
{
    ui::WaitCursor wait;
    const report::Report r = viewer::buildExerciseReport(printout());
    wait.restore();
    if (m_d.showReport)
        m_d.showReport(r);
}

// accept(), reject() and closing the window all pass through here, which makes it the one place to
// release the words. The exercise dataset is left open; load() closes it before the next exercise.
void TVisaOvnOrdForm::done(int result)
{
    Dataset *words = m_d.module->dataset(u"GetOvnOrdCDS");
    if (words->isOpen())
        words->close();
    QDialog::done(result);
}

} // namespace orvia

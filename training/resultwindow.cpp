/*
 * Shows one training result, fresh from the session or read back from a log dataset, and lets a
 * fresh one be scored, corrected, printed and saved. makeCounts, makeGrid and build must have made
 * the widgets before showResult fills them. A fresh result is copied to disk when shown and after
 * a correction run, and the copy goes when the result is saved or knowingly dropped. Closing and
 * Escape both pass through letGo, which asks about unsaved results. The buttons carry state too:
 * an enabled save button means unsaved, an enabled score button means not yet scored.
 */
#include "training/resultwindow.h"

#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultpictures.h"
#include "training/resultsaving.h"
#include "training/resultscoring.h"
#include "training/resultwindowtexts.h"
#include "training/trainingsession.h"
#include "training/unsentresults.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvia {

using dataset::Dataset;
namespace t = texts::result;

namespace {

// The locale is fixed to Swedish, so dates look the same whatever language the computer is set to.
QString shortDate(const QDate &date)
{
    return QLocale(QLocale::Swedish, QLocale::Sweden).toString(date, QLocale::ShortFormat);
}

} // namespace

// Module and session are held by reference and the dataset name as a bare pointer, so all three
// must outlive the window; a string literal does for the name.
ResultWindow::ResultWindow(TClientModule1 &module, TrainingSession &session,
                           Dependencies dependencies, const char16_t *answersDataset,
                           QWidget *parent)
    : QDialog(parent), m_module(module), m_session(session), m_deps(std::move(dependencies)),
      m_answersDataset(answersDataset)
{
    setWindowTitle(t::initialCaption);
}

// Makes the labels without placing them; their position comes from the list given to build. The
// extra label is made only when a name is given, otherwise the result is null and must not go into
// that list.
QLabel *ResultWindow::makeCounts(const char *afterTime)
{
    m_answered = makeLabel("AntSvarLab");
    m_correct = makeLabel("AntRattLab");
    m_time = makeLabel("VisTidLab");
    QLabel *own = afterTime ? makeLabel(afterTime) : nullptr;
    m_score = makeLabel("PoangLab");
    m_f4 = makeLabel("F4Lab");
    m_f5 = makeLabel("F5Lab");
    return own;
}

ResultWindow::~ResultWindow() = default;

QLabel *ResultWindow::makeLabel(const char *name)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

ui::StyledGrid *ResultWindow::makeGrid(const char *name,
                                       QList<dataset::DatasetTableModel::Column> columns,
                                       const QColor &oddRows)
{
    auto *grid = new ui::StyledGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(t::answersName);
    // The category column has to be found before the list is moved into the model, since it can't
    // be relied on afterwards. Without a feltypid column the index stays -1 and no pictures are
    // set.
    const auto category = std::find_if(columns.cbegin(), columns.cend(), [](const auto &c) {
        return c.field == QLatin1String("feltypid");
    });
    const int categoryColumn =
        category == columns.cend() ? -1 : int(std::distance(columns.cbegin(), category));
    auto *model = new dataset::DatasetTableModel(&answers(), std::move(columns), grid);
    grid->setModel(model);
    model->followSelection(grid->selectionModel());
    grid->setRowTints(oddRows, ui::StyledGrid::kPaleRow, 2);
    if (categoryColumn >= 0) {
        grid->setPictureColumn(categoryColumn, categoryPictures(), QSize(16, 16),
                               categoryPictureNames());
        grid->setColumnWidth(categoryColumn, 36);
    }
    m_grid = grid;
    return grid;
}

// Needs m_grid, so makeGrid comes first. The hook keeps its own copies of the arguments and calls
// `right` whenever a cell is styled, so whatever `right` refers to must live as long as the grid.
// An empty answer from it leaves the cell in its ordinary style.
void ResultWindow::markAnswers(QList<int> columns,
                               std::function<std::optional<bool>(int row)> right,
                               const QString &wrongMeaning)
{
    m_grid->setStyleHook([=](const QModelIndex &index, ui::StyledGrid::CellStyle &style) {
        // Like the tints, the colours need at least two answers to mean anything.
        if (!columns.contains(index.column()) || index.model()->rowCount() < 2)
            return;
        const std::optional<bool> isRight = right(index.row());
        if (!isRight)
            return;
        style.italic = !*isRight;
        style.text = *isRight ? kRightAnswerText : QColor(Qt::red);
        if (!*isRight)
            style.meaning = wrongMeaning;
    });
}

void ResultWindow::build(const QList<QLabel *> &counts, ui::StyledGrid *grid)
{
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    head->setHorizontalSpacing(18);
    m_title = makeLabel("OvningLab");
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_title->setFont(bold);
    m_date = makeLabel("LDatum");
    m_pres = makeLabel("LPres");
    m_allCorrected = makeLabel("LAllaRattade");
    m_allCorrected->setText(t::allCorrected);
    head->addWidget(m_title, 0, 0, 1, 3);
    head->addWidget(m_date, 0, 3);
    head->addWidget(m_pres, 0, 4);
    head->addWidget(m_allCorrected, 0, 5, 1, 2);
    m_disturbed = makeLabel("LStorda");
    head->addWidget(m_disturbed, 0, 7, 1, 2);
    for (int i = 0; i < counts.size(); ++i)
        head->addWidget(counts[i], 1, i);
    layout->addLayout(head);

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are otherwise auto-default, and Enter would press whichever has the
        // focus instead of the one showResult chooses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // Alt and the underlined letter press a button wherever the keyboard is in the window.
    const auto key = [](const QString &text, int letter) {
        // The position counts from 0, so 1 turns "Abc" into "A&bc". Two buttons with the same
        // letter would make the shortcut ambiguous, hence the 1 for the close button.
        return QString(text).insert(letter, QLatin1Char('&'));
    };
    m_poang = button(key(t::scoreButton, 0), "PoangBtn");
    m_ratta = button(key(t::correctButton, 0), "RattaBtn");
    m_spara = button(key(t::saveButton, 0), "SparaBtn");
    m_utskrift = button(key(t::printButton, 0), "UtskriftBtn");
    m_stang = button(key(t::closeButton, 1), "StangBtn");
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_poang, &QPushButton::clicked, this, &ResultWindow::PoangBtnClick);
    connect(m_ratta, &QPushButton::clicked, this, &ResultWindow::RattaBtnClick);
    connect(m_spara, &QPushButton::clicked, this, &ResultWindow::SparaBtnClick);
    connect(m_utskrift, &QPushButton::clicked, this, &ResultWindow::UtskriftBtnClick);
    connect(m_stang, &QPushButton::clicked, this, &ResultWindow::StangBtnClick);

    m_grid = grid;
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { gridDoubleClicked(index.row()); });
    layout->addWidget(m_grid, 1);
}

// Looked up by name at each call and dereferenced at once, so the name must be one the module has.
Dataset &ResultWindow::answers() const
{
    return *m_module.dataset(m_answersDataset);
}

// Read from the session each time rather than remembered. The two flags must therefore stay as
// they are while the window is open, or closing would treat a fresh result as a stored one.
bool ResultWindow::isFresh() const
{
    return !m_session.ownResultView && !m_session.studentResultView;
}

bool ResultWindow::heardOnly() const
{
    return presentationOf(m_session.visual, m_session.auditory) == Presentation::Auditory;
}

// After a correction run the result is the same one, so loading is skipped and just the counts,
// default button and focus are renewed. Otherwise everything left from the previous result is
// reset first.
void ResultWindow::showResult()
{
    if (!m_session.correctionRun) {
        closeCategories();
        Dataset &a = answers();
        // Categories of the previous stored result get one more try before it goes.
        const bool stored = a.param(QStringLiteral("RESULTATID")).toInt() > 0;
        // The sending is itself part of the condition: it is tried for a stored result still open
        // behind a hidden window, and the warning comes only if it fails. It must precede the
        // close below.
        if (stored && a.isOpen() && !isVisible() && !resultsaving::sendCategories(a) &&
            m_deps.dialogs)
            m_deps.dialogs->notify(t::categoriesLost, ui::DialogIcon::Warning);
        a.close();
        // 0 means the server has no log for this result. An old key left here would make save skip
        // the log and file the new answers under the previous one.
        m_savedLogId = 0;
        m_closingAfterSave = false;
        const bool fresh = isFresh();
        for (QPushButton *b : {m_spara, m_poang, m_ratta})
            b->setEnabled(fresh);
        if (fresh) {
            setWindowTitle((m_deps.userName ? m_deps.userName() : QString()) + t::captionSuffix);
            m_title->setText(m_session.trained.rubrik);
            m_date->setText(shortDate(QDate::currentDate()));
            m_pres->setText(presentationText(presentationOf(m_session.visual, m_session.auditory)));
            m_score->hide();
            m_allCorrected->hide();
            // Not stored with the log: it tells of this computer during this session.
            m_disturbed->setText(t::disturbed(m_session.disturbedPresentations));
            m_disturbed->setVisible(m_session.disturbedPresentations > 0);
            fillFresh();
        } else {
            Dataset &log =
                *m_module.dataset(m_session.ownResultView ? u"MinResLogCDS" : u"ElevLoggarCDS");
            const QString name = m_session.ownResultView
                                     ? (m_deps.userName ? m_deps.userName() : QString())
                                     : log.text(u"namn");
            setWindowTitle(name + t::captionSuffix);
            m_title->setText(log.text(u"rubrik"));
            m_pres->setText(log.text(u"presval"));
            m_date->setText(shortDate(log.dateTime(u"datum").date()));
            m_score->setText(t::scorePrefix + QString::number(log.integer(u"point")));
            m_score->show();
            m_allCorrected->setVisible(log.integer(u"rattat") == 1);
            m_disturbed->hide();
            // A stored result takes its time from the log and isn't averaged again, so the window,
            // the session and the log show the same figure.
            m_meanTime = m_loggedMeanTime = log.integer(u"medtid");
            m_session.tally.averageTime = m_meanTime;
            fillStored(log);
            a.setParam(QStringLiteral("RESULTATID"), log.value(u"reslogid"));
            a.open();
        }
    }
    showCounts();
    // A fresh result goes to disk before the student has pressed anything; for a stored one
    // keepUnsent returns at once.
    if (!m_session.correctionRun) {
        m_keptFile.clear(); // a new result
        keepUnsent();
    }
    // Enter, wherever the keyboard is in the window, saves a fresh result, else closes.
    (m_spara->isEnabled() ? m_spara : m_stang)->setDefault(true);
    show();
    raise();
    activateWindow();
    m_grid->setFocus();
}

void ResultWindow::fillFresh()
{
    SessionTally &tally = m_session.tally;
    Dataset *table = m_module.dataset(u"TraningTable");
    Dataset &a = answers();
    int displayTotal = 0;
    table->setIndexField(QStringLiteral("visordning"));
    // Filling starts at the third row, as the first two are test words and don't count. With 10
    // answers, 12 rows pass the test (12 > 11) but 10 rows don't, and then the answers dataset
    // stays closed and the display total 0.
    if (table->recordCount() > tally.answered + 1 && table->locate(u"visordning", 3)) {
        a.setParam(QStringLiteral("RESULTATID"), -1);
        a.openEmpty();
        // Keeps the grid from following every appended row; first() comes before the controls are
        // enabled again, so it wakes up at the top.
        a.disableControls();
        for (; !table->eof(); table->next()) {
            a.append();
            a.setInteger(u"reslogid", -1);
            fillAnswer(a, *table);
            a.post();
            displayTotal += table->integer(u"vistid");
        }
        a.first();
        a.enableControls();
    }
    // A session that was only heard has no display time of its own, so 0 is passed whatever the
    // rows add up to.
    m_meanTime = m_loggedMeanTime = settleFresh(heardOnly() ? 0 : displayTotal);
    tally.averageTime = m_meanTime;
    // With no wrong answers there is nothing to correct; this also holds when nothing was
    // answered, 0 being equal to 0.
    if (tally.correct == tally.answered)
        m_ratta->setEnabled(false);
}

void ResultWindow::showCounts()
{
    const SessionTally &tally = m_session.tally;
    m_correct->setText(t::correctPrefix + QString::number(tally.correct));
    m_f4->setText(t::f4Prefix + QString::number(tally.f4));
    m_f5->setText(t::f5Prefix + QString::number(tally.f5));
    fillCounts();
    m_grid->viewport()->update();
}

void ResultWindow::computeScore()
{
    m_session.tally.score = score();
    showScore(t::scorePrefix + QString::number(m_session.tally.score));
}

// Disabling the button is what marks the score as done: saving, printing and correcting all look
// at it to decide whether to call computeScore.
void ResultWindow::showScore(const QString &text)
{
    m_score->setText(text);
    m_score->show();
    m_poang->setEnabled(false);
}

void ResultWindow::RattaBtnClick()
{
    // Scoring comes before the run and disables the score button, so this window doesn't work the
    // score out again from corrected answers.
    if (m_poang->isEnabled())
        computeScore();
    m_session.correctionRun = true;
    // Set in advance; correctionRunEnded shows the label if it is still true by then.
    m_session.allCorrected = true;
    if (m_deps.startCorrectionRun)
        m_deps.startCorrectionRun();
}

void ResultWindow::correctionRunEnded()
{
    if (m_session.allCorrected)
        m_allCorrected->show();
    m_ratta->setEnabled(false);
    showCounts();
    // The copy on disk dates from before the run, so it is written again with the label and the
    // answers as they now are.
    keepUnsent();
}

// Used both for the row that is sent and for the copy on disk, so the two agree. The log must
// already have an appended row; its key isn't set here.
void ResultWindow::fillLogRow(Dataset &log, int point)
{
    const TrainedExercise &trained = m_session.trained;
    log.setInteger(u"ovnid", trained.ovnid);
    log.setInteger(u"pgm", trained.program);
    log.setText(u"rubrik", trained.rubrik);
    log.setDateTime(u"datum", QDateTime::currentDateTime());
    log.setInteger(u"gjorda", m_session.tally.answered);
    log.setInteger(u"antratt", m_session.tally.correct);
    log.setInteger(u"f4", m_session.tally.f4);
    log.setInteger(u"f5", m_session.tally.f5);
    log.setInteger(u"point", point);
    // The label holds the fact. isVisible also requires the window to be on screen, so a save has
    // to come before the window is hidden, as it does in letGo.
    log.setInteger(u"rattat", m_allCorrected->isVisible() ? 1 : 0);
    log.setText(u"presval", m_pres->text());
    log.setInteger(u"medtid", m_loggedMeanTime);
    fillLog(log);
}

void ResultWindow::keepUnsent()
{
    // The save button alone isn't enough to go by: save disables it before sending and calls here
    // after a failure while it is still off, which is why m_saveFailed counts too.
    if (!m_deps.unsent || !isFresh() || !(m_spara->isEnabled() || m_saveFailed))
        return;
    Dataset *me = m_module.dataset(u"MinaAnvUppgCDS");
    if (!me->isOpen())
        return;
    UnsentResults::Result r;
    r.file = m_keptFile;
    r.account = me->value(u"anvid");
    r.answersDataset = QString::fromUtf16(m_answersDataset);
    // The row a save would send now, scored as "Poäng" would score it.
    Dataset log;
    // A separate dataset with the same fields, so building the row leaves no pending change in the
    // shared log dataset.
    log.setFields(m_module.dataset(u"MinResLogCDS")->fields());
    log.openEmpty();
    log.append();
    // The score is worked out without being shown or put in the tally, so the student can still
    // press the score button.
    fillLogRow(log, m_poang->isEnabled() ? score() : m_session.tally.score);
    log.post();
    r.log = UnsentResults::rowAt(log, 0);
    const Dataset &a = answers();
    for (int row = 0; a.isOpen() && row < a.recordCount(); ++row)
        r.answers.append(UnsentResults::rowAt(a, row));
    // Above 0 when the log got through but the answers didn't; sendKept then sends the answers
    // alone.
    r.savedLogId = m_savedLogId;
    r.trained = m_session.trained;
    r.correct = m_session.tally.correct;
    // Kept along with the result because the training table may hold another exercise by the time
    // it is sent.
    r.trainingRows = m_module.dataset(u"TraningTable")->recordCount();
    r.removalTime = removalTime();
    try {
        m_keptFile = m_deps.unsent->keep(r);
    } catch (const std::exception &error) {
        // The window still holds the result; only a killed program would lose it now.
        qWarning("the unsent result could not be kept: %s", error.what());
    }
}

void ResultWindow::forgetUnsent()
{
    if (m_deps.unsent)
        m_deps.unsent->forget(m_keptFile);
    m_keptFile.clear();
}

void ResultWindow::save()
{
    // Disabled before anything is sent, so a second press can't start another save.
    m_spara->setEnabled(false);
    ui::WaitCursor wait;
    if (m_poang->isEnabled())
        computeScore();
    Dataset &a = answers();
    try {
        // If an earlier try got the log through with key 512 but failed on the answers, this is
        // skipped and the answers go under 512.
        if (m_savedLogId <= 0) {
            m_savedLogId =
                resultsaving::sendLog(*m_module.dataset(u"MinResLogCDS"), [this](Dataset &log) {
                    fillLogRow(log, m_session.tally.score);
                });
        }
        if (a.isOpen())
            resultsaving::sendAnswers(a, m_savedLogId);
    } catch (...) {
        // Nothing is lost: the window keeps the result and the student can try again, also
        // after the program was closed.
        wait.restore();
        m_saveFailed = true;
        keepUnsent();
        m_spara->setEnabled(true);
        if (m_deps.dialogs)
            m_deps.dialogs->notify(t::saveFailed, ui::DialogIcon::Warning);
        // Passed on once the window is usable again: it keeps SparaBtnClick from closing, and
        // letGo turns it into a refusal to close.
        throw;
    }
    m_saveFailed = false;
    // The server has everything now, so the copy goes before the removal rule; an error there
    // can't lead to a second sending.
    forgetUnsent();
    resultsaving::applyRemovalRule(m_module, m_session.trained, m_session.tally.correct,
                                   m_module.dataset(u"TraningTable")->recordCount(), removalTime(),
                                   m_deps.dialogs);
}

void ResultWindow::connectionRestored()
{
    // Retries just a save that has failed, not a result the student hasn't tried to save; on
    // success the window closes as after a press.
    if (m_saveFailed && isVisible())
        SparaBtnClick();
}

void ResultWindow::SparaBtnClick()
{
    if (!isFresh() || !m_spara->isEnabled())
        return;
    save();
    m_closingAfterSave = true;
    close();
}

void ResultWindow::UtskriftBtnClick()
{
    // Scored first so the printout has the score; answersReport leaves the cell empty while the
    // label is hidden.
    if (m_poang->isEnabled() && isFresh())
        computeScore();
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    wait.restore();
    if (m_deps.showReport)
        m_deps.showReport(r);
}

void ResultWindow::closeCategories()
{
    if (m_categories)
        m_categories->close();
}

void ResultWindow::gridDoubleClicked(int row)
{
    Dataset &a = answers();
    if (!a.isOpen() || row < 0 || row >= a.recordCount())
        return;
    // No value in feltypid means the answer takes no category, so there is nothing to open.
    if (a.valueAt(row, a.fieldIndex(u"feltypid")).isNull())
        return;
    if (isFresh()) {
        if (m_deps.dialogs)
            m_deps.dialogs->notify(t::saveFirst, ui::DialogIcon::Information);
        return;
    }
    closeCategories();
    // Grid rows count from 0 and moveTo from 1, so the first row is 1.
    a.moveTo(row + 1);
    m_categories = openCategories(a);
    // Repaints the grid when the category window is gone, so the picture shows what was chosen
    // there.
    connect(m_categories, &QObject::destroyed, m_grid->viewport(),
            [this] { m_grid->viewport()->update(); });
    m_categories->show();
}

// Returns false just when a wanted save failed. Without a dialog service no question is put and
// the answer counts as no, which drops the result.
bool ResultWindow::letGo()
{
    closeCategories();
    if (isFresh() && m_spara->isEnabled() && !m_closingAfterSave) {
        const bool yes =
            m_deps.dialogs && m_deps.dialogs->askYesNo(t::saveQuestion + QStringLiteral("?"),
                                                       ui::DialogIcon::Question);
        if (yes) {
            try {
                save();
            } catch (const std::exception &error) {
                // The window stays with the result; the error is handled as any other, but
                // not thrown through the closing, which would leave the window unclosable.
                if (m_deps.reportError)
                    m_deps.reportError(QString::fromUtf8(error.what()));
                return false;
            }
        } else {
            // Marks the result as dealt with, so a later pass through here doesn't ask again.
            m_spara->setEnabled(false);
            if (answers().isOpen())
                answers().cancelUpdates();
            forgetUnsent(); // let go knowingly
        }
    }
    m_closingAfterSave = false;
    return true;
}

void ResultWindow::closeEvent(QCloseEvent *event)
{
    if (!letGo()) {
        event->ignore();
        return;
    }
    // QDialog's close handling calls reject, which would otherwise go through letGo a second time.
    m_leaving = true;
    QDialog::closeEvent(event); // rejects, without asking again
    m_leaving = false;
}

void ResultWindow::reject()
{
    // Escape rejects the dialog without a close event: it asks as every other way out does.
    if (!m_leaving && !letGo())
        return;
    QDialog::reject();
}

void ResultWindow::hideEvent(QHideEvent *event)
{
    // However the window goes away (the completed-exercises page only hides it), the
    // categories chosen in it are sent.
    closeCategories();
    // Fresh results are left out since their answers can't be given categories yet. After a
    // failure the changes stay pending, and showResult tries them again before loading another
    // result.
    if (!isFresh() && !resultsaving::sendCategories(answers()) && m_deps.dialogs)
        m_deps.dialogs->notify(t::categoriesNotSent, ui::DialogIcon::Warning);
    QDialog::hideEvent(event);
}

report::Report
ResultWindow::answersReport(const QString &name, const QList<QLabel *> &counts,
                            QList<report::Column> columns,
                            const std::function<QList<report::Cell>(int row)> &line) const
{
    using report::Cell;
    report::Report r;
    r.name = name;
    r.footer = report::sharedFooter(m_deps.organisation ? m_deps.organisation() : QString());
    r.logo = reportLogo();
    r.titleBand.append({Cell::strong(windowTitle())});
    // Texts that aren't showing go in as empty cells rather than being left out, so the others
    // keep their places in the band.
    r.titleBand.append(
        {Cell::plain(m_date->text()), Cell::plain(m_title->text()), Cell::plain(m_pres->text()),
         Cell::plain(m_allCorrected->isVisible() ? m_allCorrected->text() : QString()),
         Cell::plain(m_disturbed->isHidden() ? QString() : m_disturbed->text())});
    QList<Cell> titles;
    for (QLabel *l : counts)
        titles.append(Cell::plain(l == m_score && !m_score->isVisible() ? QString() : l->text()));
    r.titleBand.append(titles);
    r.columns = std::move(columns);
    const dataset::Dataset &a = answers();
    // With the answers closed the report still has its title band and columns, just no rows.
    if (a.isOpen()) {
        for (int row = 0; row < a.recordCount(); ++row)
            r.rows.append(line(row));
    }
    return r;
}

} // namespace orvia

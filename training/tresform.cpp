#include "training/tresform.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "training/resultpictures.h"
#include "training/resultsaving.h"
#include "training/resultscoring.h"
#include "training/resultwindowtexts.h"
#include "training/tfelkatform.h"
#include "training/trainingsession.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::result;

namespace {

const QColor kOddRow(223, 235, 255);
const QColor kEvenRow(0xF4, 0xF7, 0xFC);
const QColor kRightText(0x00, 0x80, 0x00);
const QString kNoAnswer = QStringLiteral("Inget svar");

enum Column { Number, Word, Typed, Category, Time, F4, F5, F6 };

QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton *button(const QString &text, QWidget *parent, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

Dataset *answersOf(TClientModule1 &m)
{
    return m.dataset(u"MinaVKSvarCDS");
}

QString shortDate(const QDate &date)
{
    return QLocale(QLocale::Swedish, QLocale::Sweden).toString(date, QLocale::ShortFormat);
}

} // namespace

TResForm::TResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                   QWidget *parent)
    : QDialog(parent), m_module(module), m_session(session), m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("TResForm"));
    setWindowTitle(t::initialCaption);
    build();
}

TResForm::~TResForm() = default;

void TResForm::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    m_title = label(this, "OvningLab");
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_title->setFont(bold);
    m_date = label(this, "LDatum");
    m_pres = label(this, "LPres");
    m_allCorrected = label(this, "LAllaRattade");
    m_allCorrected->setText(t::allCorrected);
    m_answered = label(this, "AntSvarLab");
    m_correct = label(this, "AntRattLab");
    m_time = label(this, "VisTidLab");
    m_score = label(this, "PoangLab");
    m_f4 = label(this, "F4Lab");
    m_f5 = label(this, "F5Lab");
    m_f6 = label(this, "F6Lab");
    head->addWidget(m_title, 0, 0, 1, 3);
    head->addWidget(m_date, 0, 3);
    head->addWidget(m_pres, 0, 4);
    head->addWidget(m_allCorrected, 0, 5, 1, 2);
    const QList<QLabel *> counts{m_answered, m_correct, m_time, m_score, m_f4, m_f5, m_f6};
    for (int i = 0; i < counts.size(); ++i)
        head->addWidget(counts[i], 1, i);
    layout->addLayout(head);

    auto *buttons = new QHBoxLayout;
    m_poang = button(t::scoreButton, this, "PoangBtn");
    m_ratta = button(t::correctButton, this, "RattaBtn");
    m_spara = button(t::saveButton, this, "SparaBtn");
    m_utskrift = button(t::printButton, this, "UtskriftBtn");
    m_stang = button(t::closeButton, this, "StangBtn");
    for (QPushButton *b : {m_poang, m_ratta, m_spara, m_utskrift, m_stang}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_poang, &QPushButton::clicked, this, &TResForm::PoangBtnClick);
    connect(m_ratta, &QPushButton::clicked, this, &TResForm::RattaBtnClick);
    connect(m_spara, &QPushButton::clicked, this, &TResForm::SparaBtnClick);
    connect(m_utskrift, &QPushButton::clicked, this, &TResForm::UtskriftBtnClick);
    connect(m_stang, &QPushButton::clicked, this, &TResForm::StangBtnClick);

    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("VKResDBGrid"));
    m_model =
        new dataset::DatasetTableModel(answersOf(m_module),
                                       {{QString(), QStringLiteral("-")},
                                        {QStringLiteral("rattsvar"), QStringLiteral("Rätt svar")},
                                        {QStringLiteral("elevsvar"), QStringLiteral("Stavat ord")},
                                        {QStringLiteral("feltypid"), QStringLiteral("FK")},
                                        {QStringLiteral("vistid"), QStringLiteral("Tid")},
                                        {QStringLiteral("f4"), QStringLiteral("F4")},
                                        {QStringLiteral("f5"), QStringLiteral("F5")},
                                        {QStringLiteral("f6"), QStringLiteral("F6")}},
                                       m_grid);
    m_grid->setModel(m_model);
    m_model->followSelection(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setLabelColumn(Number, [this](int row) {
        return row < m_shownAnswered ? QString::number(row + 1) : QString();
    });
    m_grid->setLabelColumn(Typed, [this](int row) {
        const QString typed = answersOf(m_module)
                                  ->valueAt(row, answersOf(m_module)->fieldIndex(u"elevsvar"))
                                  .toString();
        return typed.isEmpty() && answeredRow(row) ? kNoAnswer : typed;
    });
    m_grid->setPictureColumn(Category, categoryPictures(), QSize(16, 16));
    m_grid->setRowTints(kOddRow, kEvenRow, 2);
    for (int c : {int(Number), int(Time), int(F4), int(F5), int(F6)})
        m_grid->setColumnStyle(c, false, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->setStyleHook([this](const QModelIndex &index, ui::StyledGrid::CellStyle &style) {
        if (index.column() != Typed)
            return;
        // Like the tints, the colours need at least two answers to mean anything.
        if (index.model()->rowCount() < 2)
            return;
        Dataset *a = answersOf(m_module);
        const QString word = a->valueAt(index.row(), a->fieldIndex(u"rattsvar")).toString();
        if (word.isEmpty())
            return;
        const QString typed = a->valueAt(index.row(), a->fieldIndex(u"elevsvar")).toString();
        const bool right = typed == word;
        style.italic = !right;
        style.text = right ? kRightText : QColor(Qt::red);
    });
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->setColumnWidth(Number, 40);
    m_grid->setColumnWidth(Word, 200);
    m_grid->setColumnWidth(Typed, 200);
    m_grid->setColumnWidth(Category, 36);
    m_grid->setColumnWidth(Time, 64);
    for (int c : {int(F4), int(F5), int(F6)})
        m_grid->setColumnWidth(c, 40);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { gridDoubleClicked(index.row()); });
    layout->addWidget(m_grid, 1);
    resize(760, 520);
}

bool TResForm::isFresh() const
{
    return !m_session.ownResultView && !m_session.studentResultView;
}

bool TResForm::answeredRow(int row) const
{
    return row < m_shownAnswered;
}

double TResForm::score() const
{
    return m_session.tally.score;
}

void TResForm::showResult()
{
    if (!m_session.correctionRun) {
        closeCategories();
        Dataset *answers = answersOf(m_module);
        // Categories of the previous stored result get one more try before it goes.
        const bool stored = answers->param(QStringLiteral("RESULTATID")).toInt() > 0;
        if (stored && answers->isOpen() && !isVisible() &&
            !resultsaving::sendCategories(*answers) && m_deps.dialogs)
            m_deps.dialogs->notify(t::categoriesLost, ui::DialogIcon::Warning);
        answers->close();
        m_savedLogId = 0;
        m_closingAfterSave = false;
        if (isFresh())
            fillFresh();
        else
            fillStored();
    }
    fillCounts();
    show();
    raise();
    activateWindow();
    m_grid->setFocus();
}

void TResForm::fillFresh()
{
    const QString name = m_deps.userName ? m_deps.userName() : QString();
    setWindowTitle(name + t::captionSuffix);
    m_displayTotal = 0;
    m_title->setText(m_session.trained.rubrik);
    m_date->setText(shortDate(QDate::currentDate()));
    for (QPushButton *b : {m_spara, m_poang, m_ratta})
        b->setEnabled(true);
    m_score->hide();
    m_allCorrected->hide();
    const Presentation pres = presentationOf(m_session.visual, m_session.auditory);
    m_pres->setText(presentationText(pres));

    SessionTally &tally = m_session.tally;
    Dataset *table = m_module.dataset(u"TraningTable");
    Dataset *answers = answersOf(m_module);
    table->setIndexField(QStringLiteral("visordning"));
    if (tally.answered + 1 < table->recordCount() && table->locate(u"visordning", 3)) {
        answers->setParam(QStringLiteral("RESULTATID"), -1);
        answers->open();
        answers->disableControls();
        for (; !table->eof(); table->next()) {
            const QString word = table->text(u"helord");
            const QString typed = table->text(u"vkelevsvar");
            const bool answered = table->integer(u"visordning") - 2 <= tally.answered;
            answers->append();
            answers->setInteger(u"reslogid", -1);
            answers->setValue(u"ordlistid", table->value(u"ordid"));
            answers->setText(u"rattsvar", word);
            answers->setText(u"elevsvar", typed);
            for (const char16_t *f : {u"f4", u"f5", u"f6", u"vistid"})
                answers->setInteger(f, table->integer(f));
            // An answer left empty still counts as wrong; a word never reached has no answer.
            if (typed != word && (!typed.isEmpty() || answered))
                answers->setInteger(u"feltypid", 0);
            answers->post();
            m_displayTotal += table->integer(u"vistid");
        }
        answers->first();
        answers->enableControls();
    }
    if (pres == Presentation::Auditory)
        m_displayTotal = 0;
    m_averageTime = spellingAverageTime(m_displayTotal, tally.answered);
    m_savedAverage = m_averageTime;
    tally.averageTime = m_averageTime;
    if (tally.correct == tally.answered)
        m_ratta->setEnabled(false);
}

void TResForm::fillStored()
{
    Dataset *log = m_module.dataset(m_session.ownResultView ? u"MinResLogCDS" : u"ElevLoggarCDS");
    const QString name = m_session.ownResultView ? (m_deps.userName ? m_deps.userName() : QString())
                                                 : log->text(u"namn");
    setWindowTitle(name + t::captionSuffix);
    m_averageTime = log->integer(u"medtid");
    m_savedAverage = m_averageTime;
    m_session.tally.averageTime = m_averageTime;
    m_title->setText(log->text(u"rubrik"));
    m_pres->setText(log->text(u"presval"));
    m_date->setText(shortDate(log->dateTime(u"datum").date()));
    m_score->setText(t::scorePrefix + QString::number(log->integer(u"point")));
    m_score->show();
    m_allCorrected->setVisible(log->integer(u"rattat") == 1);
    Dataset *answers = answersOf(m_module);
    answers->setParam(QStringLiteral("RESULTATID"), log->value(u"reslogid"));
    answers->open();
    for (QPushButton *b : {m_spara, m_poang, m_ratta})
        b->setEnabled(false);
}

void TResForm::fillCounts()
{
    SessionTally &tally = m_session.tally;
    const int rows = answersOf(m_module)->isOpen() ? answersOf(m_module)->recordCount() : 0;
    m_shownAnswered = std::min(tally.answered, rows);
    m_answered->setText(t::answeredPrefix + QString::number(m_shownAnswered));
    m_correct->setText(t::correctPrefix + QString::number(tally.correct));
    m_time->setText(QStringLiteral("Visningstid(medel): %1ms").arg(m_averageTime));
    m_f4->setText(t::f4Prefix + QString::number(tally.f4));
    m_f5->setText(t::f5Prefix + QString::number(tally.f5));
    m_f6->setText(QStringLiteral("F6: %1").arg(tally.f6));
    m_grid->viewport()->update();
}

void TResForm::PoangBtnClick()
{
    SessionTally &tally = m_session.tally;
    const Presentation pres = presentationOf(m_session.visual, m_session.auditory);
    SpellingScoreInput in;
    in.correct = tally.correct;
    in.wrong = tally.wrong;
    in.answered = tally.answered;
    in.averageTime = m_averageTime;
    in.level = exerciseLevel(m_session.trained.niva, true);
    in.presentation = pres;
    in.f5Total = tally.f5;
    in.f6Total = tally.f6;
    if (pres == Presentation::Auditory)
        m_savedAverage = kHeardSpellingTime;
    tally.score = spellingScore(in);
    m_score->setText(t::scoreButton + t::separator + QString::number(roundedScore(tally.score)));
    m_poang->setEnabled(false);
    m_score->show();
}

void TResForm::RattaBtnClick()
{
    if (m_poang->isEnabled())
        PoangBtnClick();
    m_session.correctionRun = true;
    m_session.allCorrected = true;
    if (m_deps.startCorrectionRun)
        m_deps.startCorrectionRun();
}

void TResForm::correctionRunEnded()
{
    if (m_session.allCorrected)
        m_allCorrected->show();
    m_ratta->setEnabled(false);
    fillCounts();
}

bool TResForm::save()
{
    m_spara->setEnabled(false);
    ui::WaitCursor wait;
    if (m_poang->isEnabled())
        PoangBtnClick();
    const SessionTally &tally = m_session.tally;
    const TrainedExercise &trained = m_session.trained;
    Dataset *answers = answersOf(m_module);
    try {
        if (m_savedLogId <= 0) {
            m_savedLogId =
                resultsaving::sendLog(*m_module.dataset(u"MinResLogCDS"), [&](Dataset &log) {
                    log.setInteger(u"ovnid", trained.ovnid);
                    log.setInteger(u"pgm", trained.program);
                    log.setText(u"rubrik", trained.rubrik);
                    log.setDateTime(u"datum", QDateTime::currentDateTime());
                    log.setInteger(u"gjorda", tally.answered);
                    log.setInteger(u"antratt", tally.correct);
                    log.setInteger(u"medtid", m_savedAverage);
                    log.setInteger(u"f4", tally.f4);
                    log.setInteger(u"f5", tally.f5);
                    log.setInteger(u"f6", tally.f6);
                    log.setInteger(u"point", roundedScore(tally.score));
                    log.setInteger(u"rattat", m_allCorrected->isVisible() ? 1 : 0);
                    log.setText(u"presval", m_pres->text());
                });
        }
        if (answers->isOpen())
            resultsaving::sendAnswers(*answers, m_savedLogId);
    } catch (...) {
        // Nothing is lost: the window keeps the result and the student can try again.
        wait.restore();
        m_spara->setEnabled(true);
        if (m_deps.dialogs)
            m_deps.dialogs->notify(t::saveFailed, ui::DialogIcon::Warning);
        throw;
    }
    const bool heardOnly =
        presentationOf(m_session.visual, m_session.auditory) == Presentation::Auditory;
    resultsaving::applyRemovalRule(m_module, trained, tally.correct,
                                   m_module.dataset(u"TraningTable")->recordCount(),
                                   heardOnly ? 1 : m_averageTime, m_deps.dialogs);
    return true;
}

void TResForm::SparaBtnClick()
{
    if (!isFresh() || !m_spara->isEnabled())
        return;
    save();
    m_closingAfterSave = true;
    close();
}

void TResForm::UtskriftBtnClick()
{
    if (m_poang->isEnabled() && isFresh())
        PoangBtnClick();
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    wait.restore();
    if (m_deps.showReport)
        m_deps.showReport(r);
}

void TResForm::StangBtnClick()
{
    close();
}

void TResForm::closeCategories()
{
    if (m_categories)
        m_categories->close();
}

void TResForm::gridDoubleClicked(int row)
{
    Dataset *answers = answersOf(m_module);
    if (!answers->isOpen() || row < 0 || row >= answers->recordCount())
        return;
    if (answers->valueAt(row, answers->fieldIndex(u"feltypid")).isNull())
        return;
    if (isFresh()) {
        if (m_deps.dialogs)
            m_deps.dialogs->notify(t::saveFirst, ui::DialogIcon::Information);
        return;
    }
    closeCategories();
    answers->moveTo(row + 1);
    m_categories = new TFelKatForm(*answers, this);
    connect(m_categories, &QObject::destroyed, m_grid->viewport(),
            [this] { m_grid->viewport()->update(); });
    m_categories->show();
}

void TResForm::closeEvent(QCloseEvent *event)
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
                event->ignore();
                if (m_deps.reportError)
                    m_deps.reportError(QString::fromUtf8(error.what()));
                return;
            }
        } else {
            m_spara->setEnabled(false);
            Dataset *answers = answersOf(m_module);
            if (answers->isOpen())
                answers->cancelUpdates();
        }
    }
    m_closingAfterSave = false;
    QDialog::closeEvent(event);
}

void TResForm::hideEvent(QHideEvent *event)
{
    // However the window goes away (the completed-exercises page only hides it), the
    // categories chosen in it are sent.
    closeCategories();
    if (!isFresh()) {
        Dataset *answers = answersOf(m_module);
        if (!resultsaving::sendCategories(*answers) && m_deps.dialogs)
            m_deps.dialogs->notify(t::categoriesNotSent, ui::DialogIcon::Warning);
    }
    QDialog::hideEvent(event);
}

report::Report TResForm::buildReport()
{
    report::Report r;
    r.name = QStringLiteral("VkResultatReport");
    r.footerOwner = m_deps.organisation ? m_deps.organisation() : QString();
    r.logo = reportLogo();
    using report::Cell;
    r.titleBand.append({Cell::strong(windowTitle())});
    r.titleBand.append(
        {Cell::plain(m_date->text()), Cell::plain(m_title->text()), Cell::plain(m_pres->text()),
         Cell::plain(m_allCorrected->isVisible() ? m_allCorrected->text() : QString())});
    QList<Cell> counts;
    for (QLabel *l : {m_answered, m_correct, m_time, m_score, m_f4, m_f5, m_f6})
        counts.append(Cell::plain(l == m_score && !m_score->isVisible() ? QString() : l->text()));
    r.titleBand.append(counts);
    const Qt::Alignment right = Qt::AlignRight;
    r.columns = {{QString(), 1, right},
                 {QStringLiteral("Rätt svar"), 6},
                 {QStringLiteral("Stavat ord"), 6},
                 {QStringLiteral("Vis.tid"), 2, right},
                 {QStringLiteral("F4"), 1, right},
                 {QStringLiteral("F5"), 1, right},
                 {QStringLiteral("F6"), 1, right}};
    Dataset *a = answersOf(m_module);
    if (a->isOpen()) {
        const auto at = [a](int row, const char16_t *f) {
            return a->valueAt(row, a->fieldIndex(f)).toString();
        };
        for (int row = 0; row < a->recordCount(); ++row) {
            const QString word = at(row, u"rattsvar");
            const QString typed = at(row, u"elevsvar");
            const QString shown = typed.isEmpty() && answeredRow(row) ? kNoAnswer : typed;
            r.rows.append({Cell::strong(answeredRow(row) ? QString::number(row + 1) : QString()),
                           Cell::plain(word),
                           typed != word ? Cell::redItalic(shown) : Cell::plain(shown),
                           Cell::plain(at(row, u"vistid")), Cell::plain(at(row, u"f4")),
                           Cell::plain(at(row, u"f5")), Cell::plain(at(row, u"f6"))});
        }
    }
    return r;
}

} // namespace orvia

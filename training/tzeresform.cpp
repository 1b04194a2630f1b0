#include "training/tzeresform.h"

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
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::result;

namespace {

const QColor kOddRow(0xFF, 0xFF, 0xE0);
const QColor kEvenRow(0xF4, 0xF7, 0xFC);
const QColor kRightText(0x00, 0x80, 0x00);

enum Column { Number, Shown, RightPos, Right, AnswerPos, Answer, Category, Time, Decision, F4, F5 };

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
    return m.dataset(u"MinaZeSvarCDS");
}

QString shortDate(const QDate &date)
{
    return QLocale(QLocale::Swedish, QLocale::Sweden).toString(date, QLocale::ShortFormat);
}

// An error-type code on the current answer: a positive code is a category (with its flag
// when the catalogue has one); anything else leaves the answer to be categorised by hand.
void applyErrorType(Dataset &answer, int code)
{
    if (code <= 0) {
        answer.setInteger(u"feltypid", 0);
        return;
    }
    const QString flag = categoryFlagOfCode(code);
    if (!flag.isEmpty())
        answer.setBoolean(flag, true);
    answer.setInteger(u"feltypid", 1);
}

} // namespace

TZeResForm::TZeResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                       QWidget *parent)
    : QDialog(parent), m_module(module), m_session(session), m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("TZeResForm"));
    setWindowTitle(t::initialCaption);
    build();
}

TZeResForm::~TZeResForm() = default;

void TZeResForm::build()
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
    m_decision = label(this, "BesTidLab");
    m_score = label(this, "PoangLab");
    m_f4 = label(this, "F4Lab");
    m_f5 = label(this, "F5Lab");
    head->addWidget(m_title, 0, 0, 1, 3);
    head->addWidget(m_date, 0, 3);
    head->addWidget(m_pres, 0, 4);
    head->addWidget(m_allCorrected, 0, 5, 1, 2);
    const QList<QLabel *> counts{m_answered, m_correct, m_time, m_decision, m_score, m_f4, m_f5};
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
    connect(m_poang, &QPushButton::clicked, this, &TZeResForm::PoangBtnClick);
    connect(m_ratta, &QPushButton::clicked, this, &TZeResForm::RattaBtnClick);
    connect(m_spara, &QPushButton::clicked, this, &TZeResForm::SparaBtnClick);
    connect(m_utskrift, &QPushButton::clicked, this, &TZeResForm::UtskriftBtnClick);
    connect(m_stang, &QPushButton::clicked, this, &TZeResForm::StangBtnClick);

    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("ZeResDBGrid"));
    const QString pos = QStringLiteral("P");
    m_model = new dataset::DatasetTableModel(
        answersOf(m_module),
        {{QString(), QStringLiteral("-")},
         {QStringLiteral("visat"), QStringLiteral("Visade ord")},
         {QStringLiteral("rattpos"), pos},
         {QStringLiteral("rattsvar"), QStringLiteral("Rätt alternativ")},
         {QStringLiteral("svarpos"), pos},
         {QStringLiteral("elevsvar"), QStringLiteral("Svar")},
         {QStringLiteral("feltypid"), QStringLiteral("FK")},
         {QStringLiteral("vistid"), QStringLiteral("Vis.tid")},
         {QStringLiteral("beslutstid"), QStringLiteral("Bes.tid")},
         {QStringLiteral("f4"), QStringLiteral("F4")},
         {QStringLiteral("f5"), QStringLiteral("F5")}},
        m_grid);
    m_grid->setModel(m_model);
    m_model->followSelection(m_grid->selectionModel());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setLabelColumn(Number);
    m_grid->setPictureColumn(Category, categoryPictures(), QSize(16, 16));
    m_grid->setRowTints(kOddRow, kEvenRow, 2);
    for (int c :
         {int(Number), int(RightPos), int(AnswerPos), int(Time), int(Decision), int(F4), int(F5)})
        m_grid->setColumnStyle(c, false, Qt::AlignRight | Qt::AlignVCenter);
    m_grid->setStyleHook([this](const QModelIndex &index, ui::StyledGrid::CellStyle &style) {
        if (index.column() != AnswerPos && index.column() != Answer)
            return;
        // Like the tints, the colours need at least two answers to mean anything.
        if (index.model()->rowCount() < 2)
            return;
        Dataset *a = answersOf(m_module);
        const int row = index.row();
        if (a->valueAt(row, a->fieldIndex(u"visat")).toString().isEmpty())
            return;
        const bool right = a->valueAt(row, a->fieldIndex(u"rattpos")) ==
                           a->valueAt(row, a->fieldIndex(u"svarpos"));
        style.italic = !right;
        style.text = right ? kRightText : QColor(Qt::red);
    });
    m_grid->setColumnWidth(Number, 40);
    m_grid->setColumnWidth(Shown, 160);
    m_grid->setColumnWidth(RightPos, 28);
    m_grid->setColumnWidth(Right, 140);
    m_grid->setColumnWidth(AnswerPos, 28);
    m_grid->setColumnWidth(Answer, 140);
    m_grid->setColumnWidth(Category, 36);
    for (int c : {int(Time), int(Decision)})
        m_grid->setColumnWidth(c, 64);
    for (int c : {int(F4), int(F5)})
        m_grid->setColumnWidth(c, 40);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { gridDoubleClicked(index.row()); });
    layout->addWidget(m_grid, 1);
    resize(960, 560);
}

bool TZeResForm::isFresh() const
{
    return !m_session.ownResultView && !m_session.studentResultView;
}

void TZeResForm::showResult()
{
    if (!m_session.correctionRun) {
        closeCategories();
        Dataset *answers = answersOf(m_module);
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

void TZeResForm::fillStored()
{
    Dataset *log = m_module.dataset(m_session.ownResultView ? u"MinResLogCDS" : u"ElevLoggarCDS");
    const QString name = m_session.ownResultView ? (m_deps.userName ? m_deps.userName() : QString())
                                                 : log->text(u"namn");
    setWindowTitle(name + t::captionSuffix);
    m_meanTime = log->integer(u"medtid");
    m_decisionSeconds = log->integer(u"totbestid");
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

void TZeResForm::fillFresh()
{
    setWindowTitle((m_deps.userName ? m_deps.userName() : QString()) + t::captionSuffix);
    const TrainedExercise &trained = m_session.trained;
    m_title->setText(trained.rubrik);
    m_date->setText(shortDate(QDate::currentDate()));
    for (QPushButton *b : {m_spara, m_poang, m_ratta})
        b->setEnabled(true);
    m_score->hide();
    m_allCorrected->hide();
    SessionTally &tally = m_session.tally;
    m_decisionSeconds = decisionSeconds(tally.decisionTenths);
    const Presentation pres = presentationOf(m_session.visual, m_session.auditory);
    m_pres->setText(presentationText(pres));

    Dataset *table = m_module.dataset(u"TraningTable");
    Dataset *answers = answersOf(m_module);
    table->setIndexField(QStringLiteral("visordning"));
    int displaySum = 0;
    const bool categorise = trained.program >= 3 && trained.program <= 5;
    if (table->recordCount() > tally.answered + 1 && table->locate(u"visordning", 3)) {
        answers->setParam(QStringLiteral("RESULTATID"), -1);
        answers->open();
        answers->disableControls();
        for (; !table->eof(); table->next()) {
            answers->append();
            answers->setInteger(u"reslogid", -1);
            answers->setValue(u"ordid", table->value(u"ordid"));
            answers->setValue(u"f4", table->value(u"f4"));
            answers->setValue(u"f5", table->value(u"f5"));
            answers->setValue(u"vistid", table->value(u"vistid"));
            answers->setValue(u"beslutstid", table->value(u"zebeslutstid"));
            answers->setText(u"visat", table->text(u"zevisat"));
            answers->setText(u"rattsvar", table->text(u"zerattsvar"));
            answers->setValue(u"rattpos", table->value(u"zerattpos"));
            const QString chosen = table->text(u"vkelevsvar");
            answers->setText(u"elevsvar", chosen);
            answers->setValue(u"svarpos", table->value(u"zesvarpos"));
            displaySum += table->integer(u"vistid");
            if (!chosen.isEmpty() && chosen != table->text(u"zerattsvar")) {
                answers->setInteger(u"feltypid", 0);
                if (categorise) {
                    for (int k = 0; k < 4; ++k) {
                        if (chosen == table->text(QStringLiteral("od%1").arg(k + 2))) {
                            applyErrorType(*answers, trained.errorTypes[k]);
                            break;
                        }
                    }
                }
            }
            answers->post();
        }
        answers->first();
        answers->enableControls();
    }
    if (pres == Presentation::Auditory)
        displaySum = 0;
    m_meanTime = readingMeanTime(displaySum, tally.answered);
    tally.averageTime = m_meanTime;
    if (tally.correct == tally.answered)
        m_ratta->setEnabled(false);
}

void TZeResForm::fillCounts()
{
    const SessionTally &tally = m_session.tally;
    m_answered->setText(t::answeredPrefix + QString::number(tally.answered));
    m_correct->setText(t::correctPrefix + QString::number(tally.correct));
    m_f4->setText(t::f4Prefix + QString::number(tally.f4));
    m_f5->setText(t::f5Prefix + QString::number(tally.f5));
    m_time->setText(QStringLiteral("Vis.tid(med): ") + QString::number(m_meanTime) +
                    QStringLiteral(" ms"));
    m_decision->setText(QStringLiteral("Bes.tid(tot): ") + QString::number(m_decisionSeconds) +
                        QStringLiteral(" sek"));
    m_grid->viewport()->update();
}

void TZeResForm::PoangBtnClick()
{
    SessionTally &tally = m_session.tally;
    const Presentation pres = presentationOf(m_session.visual, m_session.auditory);
    if (pres == Presentation::Auditory && tally.answered > 0)
        m_meanTime = kHeardReadingTime;
    ReadingScoreInput in;
    in.correct = tally.correct;
    in.wrong = tally.wrong;
    in.answered = tally.answered;
    in.meanTime = m_meanTime;
    in.level = exerciseLevel(m_session.trained.niva, false);
    in.presentation = pres;
    in.f5Total = tally.f5;
    in.decisionTenths = tally.decisionTenths;
    tally.score = readingScore(in);
    m_score->setText(t::scorePrefix + QString::number(roundedScore(tally.score)));
    m_score->show();
    m_poang->setEnabled(false);
}

void TZeResForm::RattaBtnClick()
{
    if (m_poang->isEnabled())
        PoangBtnClick();
    m_session.correctionRun = true;
    m_session.allCorrected = true;
    if (m_deps.startCorrectionRun)
        m_deps.startCorrectionRun();
}

void TZeResForm::correctionRunEnded()
{
    if (m_session.allCorrected)
        m_allCorrected->show();
    m_ratta->setEnabled(false);
    fillCounts();
}

void TZeResForm::save()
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
                    log.setInteger(u"medtid", m_meanTime);
                    log.setInteger(u"totbestid", m_decisionSeconds);
                    log.setInteger(u"f4", tally.f4);
                    log.setInteger(u"f5", tally.f5);
                    log.setInteger(u"point", roundedScore(tally.score));
                    log.setInteger(u"rattat", m_allCorrected->isVisible() ? 1 : 0);
                    log.setText(u"presval", m_pres->text());
                });
        }
        if (answers->isOpen())
            resultsaving::sendAnswers(*answers, m_savedLogId);
    } catch (...) {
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
                                   heardOnly ? 1 : m_meanTime, m_deps.dialogs);
}

void TZeResForm::SparaBtnClick()
{
    if (!isFresh() || !m_spara->isEnabled())
        return;
    save();
    m_closingAfterSave = true;
    close();
}

void TZeResForm::UtskriftBtnClick()
{
    if (m_poang->isEnabled() && isFresh())
        PoangBtnClick();
    ui::WaitCursor wait;
    const report::Report r = buildReport();
    wait.restore();
    if (m_deps.showReport)
        m_deps.showReport(r);
}

void TZeResForm::StangBtnClick()
{
    close();
}

void TZeResForm::closeCategories()
{
    if (m_categories)
        m_categories->close();
}

void TZeResForm::gridDoubleClicked(int row)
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
    m_categories = new TZeFelKatForm(*answers, this);
    connect(m_categories, &QObject::destroyed, m_grid->viewport(),
            [this] { m_grid->viewport()->update(); });
    m_categories->show();
}

void TZeResForm::closeEvent(QCloseEvent *event)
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

void TZeResForm::hideEvent(QHideEvent *event)
{
    closeCategories();
    if (!isFresh()) {
        if (!resultsaving::sendCategories(*answersOf(m_module)) && m_deps.dialogs)
            m_deps.dialogs->notify(t::categoriesNotSent, ui::DialogIcon::Warning);
    }
    QDialog::hideEvent(event);
}

report::Report TZeResForm::buildReport()
{
    using report::Cell;
    report::Report r;
    r.name = QStringLiteral("ZeResultatReport");
    r.footerOwner = m_deps.organisation ? m_deps.organisation() : QString();
    r.logo = reportLogo();
    r.titleBand.append({Cell::strong(windowTitle())});
    r.titleBand.append(
        {Cell::plain(m_date->text()), Cell::plain(m_title->text()), Cell::plain(m_pres->text()),
         Cell::plain(m_allCorrected->isVisible() ? m_allCorrected->text() : QString())});
    QList<Cell> counts;
    for (QLabel *l : {m_answered, m_correct, m_time, m_decision, m_score, m_f4, m_f5})
        counts.append(Cell::plain(l == m_score && !m_score->isVisible() ? QString() : l->text()));
    r.titleBand.append(counts);
    const Qt::Alignment right = Qt::AlignRight;
    r.columns = {{QString(), 1, right},
                 {QStringLiteral("Visade ord"), 5},
                 {QString(), 1, right},
                 {QStringLiteral("Rätt alternativ"), 5},
                 {QString(), 1, right},
                 {QStringLiteral("Svar"), 5},
                 {QStringLiteral("Vis.tid"), 2, right},
                 {QStringLiteral("Bes.tid"), 2, right},
                 {QStringLiteral("F4"), 1, right},
                 {QStringLiteral("F5"), 1, right}};
    Dataset *a = answersOf(m_module);
    if (a->isOpen()) {
        const auto at = [a](int row, const char16_t *f) {
            return a->valueAt(row, a->fieldIndex(f)).toString();
        };
        for (int row = 0; row < a->recordCount(); ++row) {
            const bool wrong = at(row, u"rattpos") != at(row, u"svarpos");
            const auto marked = [wrong](const QString &s) {
                return wrong ? Cell::redItalic(s) : Cell::plain(s);
            };
            r.rows.append({Cell::strong(QString::number(row + 1)), Cell::plain(at(row, u"visat")),
                           Cell::plain(at(row, u"rattpos")), Cell::plain(at(row, u"rattsvar")),
                           marked(at(row, u"svarpos")), marked(at(row, u"elevsvar")),
                           Cell::plain(at(row, u"vistid")), Cell::plain(at(row, u"beslutstid")),
                           Cell::plain(at(row, u"f4")), Cell::plain(at(row, u"f5"))});
        }
    }
    return r;
}

} // namespace orvia

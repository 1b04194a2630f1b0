#include "training/tresform.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
#include "training/resultpictures.h"
#include "training/resultscoring.h"
#include "training/resultwindowtexts.h"
#include "training/trainingsession.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace orvia {

using dataset::Dataset;
namespace t = texts::result;

namespace {

const QString kNoAnswer = QStringLiteral("Inget svar");

enum Column { Number, Word, Typed, Category, Time, F4, F5, F6 };

QString textAt(const Dataset &a, int row, const char16_t *field)
{
    return a.valueAt(row, a.fieldIndex(field)).toString();
}

} // namespace

TResForm::TResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                   QWidget *parent)
    : ResultWindow(module, session, std::move(dependencies), u"MinaVKSvarCDS", parent)
{
    setObjectName(QStringLiteral("TResForm"));
    makeCounts();
    m_f6 = makeLabel("F6Lab");

    ui::StyledGrid *grid = makeGrid("VKResDBGrid",
                                    {{QString(), QStringLiteral("-")},
                                     {QStringLiteral("rattsvar"), QStringLiteral("Rätt svar")},
                                     {QStringLiteral("elevsvar"), QStringLiteral("Stavat ord")},
                                     {QStringLiteral("feltypid"), QStringLiteral("FK")},
                                     {QStringLiteral("vistid"), QStringLiteral("Tid")},
                                     {QStringLiteral("f4"), QStringLiteral("F4")},
                                     {QStringLiteral("f5"), QStringLiteral("F5")},
                                     {QStringLiteral("f6"), QStringLiteral("F6")}},
                                    ui::StyledGrid::kBlueRow);
    grid->setLabelColumn(Number, [this](int row) {
        return answeredRow(row) ? QString::number(row + 1) : QString();
    });
    grid->setLabelColumn(Typed, [this](int row) {
        const QString typed = textAt(answers(), row, u"elevsvar");
        return typed.isEmpty() && answeredRow(row) ? kNoAnswer : typed;
    });
    grid->setPictureColumn(Category, categoryPictures(), QSize(16, 16), categoryPictureNames());
    for (int c : {int(Number), int(Time), int(F4), int(F5), int(F6)})
        grid->setColumnStyle(c, false, Qt::AlignRight | Qt::AlignVCenter);
    grid->setStyleHook([this](const QModelIndex &index, ui::StyledGrid::CellStyle &style) {
        // Like the tints, the colours need at least two answers to mean anything.
        if (index.column() != Typed || index.model()->rowCount() < 2)
            return;
        const QString word = textAt(answers(), index.row(), u"rattsvar");
        if (word.isEmpty())
            return;
        const bool right = textAt(answers(), index.row(), u"elevsvar") == word;
        style.italic = !right;
        style.text = right ? kRightAnswerText : QColor(Qt::red);
        if (!right)
            style.meaning = QStringLiteral("felstavat");
    });
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setColumnWidth(Number, 40);
    grid->setColumnWidth(Word, 200);
    grid->setColumnWidth(Typed, 200);
    grid->setColumnWidth(Category, 36);
    grid->setColumnWidth(Time, 64);
    for (int c : {int(F4), int(F5), int(F6)})
        grid->setColumnWidth(c, 40);
    build({m_answered, m_correct, m_time, m_score, m_f4, m_f5, m_f6}, grid);
    resize(760, 520);
}

void TResForm::fillFresh()
{
    SessionTally &tally = m_session.tally;
    Dataset *table = m_module.dataset(u"TraningTable");
    Dataset &a = answers();
    int displayTotal = 0;
    table->setIndexField(QStringLiteral("visordning"));
    if (tally.answered + 1 < table->recordCount() && table->locate(u"visordning", 3)) {
        a.setParam(QStringLiteral("RESULTATID"), -1);
        // The rows are made here: nothing to fetch, so a server that is away loses nothing.
        a.openEmpty();
        a.disableControls();
        for (; !table->eof(); table->next()) {
            const QString word = table->text(u"helord");
            const QString typed = table->text(u"vkelevsvar");
            const bool answered = table->integer(u"visordning") - 2 <= tally.answered;
            a.append();
            a.setInteger(u"reslogid", -1);
            a.setValue(u"ordlistid", table->value(u"ordid"));
            a.setText(u"rattsvar", word);
            a.setText(u"elevsvar", typed);
            for (const char16_t *f : {u"f4", u"f5", u"f6", u"vistid"})
                a.setInteger(f, table->integer(f));
            // An answer left empty still counts as wrong; a word never reached has no answer.
            if (typed != word && (!typed.isEmpty() || answered))
                a.setInteger(u"feltypid", 0);
            a.post();
            displayTotal += table->integer(u"vistid");
        }
        a.first();
        a.enableControls();
    }
    if (heardOnly())
        displayTotal = 0;
    m_averageTime = spellingAverageTime(displayTotal, tally.answered);
    m_savedAverage = m_averageTime;
    tally.averageTime = m_averageTime;
    if (tally.correct == tally.answered)
        m_ratta->setEnabled(false);
}

void TResForm::fillStored(Dataset &log)
{
    m_averageTime = log.integer(u"medtid");
    m_savedAverage = m_averageTime;
    m_session.tally.averageTime = m_averageTime;
}

void TResForm::fillCounts()
{
    const SessionTally &tally = m_session.tally;
    const int rows = answers().isOpen() ? answers().recordCount() : 0;
    m_shownAnswered = std::min(tally.answered, rows);
    m_answered->setText(t::answeredPrefix + QString::number(m_shownAnswered));
    m_correct->setText(t::correctPrefix + QString::number(tally.correct));
    m_time->setText(QStringLiteral("Visningstid(medel): %1ms").arg(m_averageTime));
    m_f4->setText(t::f4Prefix + QString::number(tally.f4));
    m_f5->setText(t::f5Prefix + QString::number(tally.f5));
    m_f6->setText(QStringLiteral("F6: %1").arg(tally.f6));
    m_grid->viewport()->update();
}

int TResForm::score()
{
    auto in = scoreInput<SpellingScoreInput>(true);
    in.averageTime = m_averageTime;
    in.f6Total = m_session.tally.f6;
    if (heardOnly())
        m_savedAverage = kHeardSpellingTime;
    return spellingScore(in).rounded;
}

void TResForm::fillLog(Dataset &log)
{
    log.setInteger(u"medtid", m_savedAverage);
    log.setInteger(u"f6", m_session.tally.f6);
}

CategoryDialog *TResForm::openCategories(Dataset &a)
{
    return new TFelKatForm(a, this);
}

report::Report TResForm::buildReport()
{
    using report::Cell;
    const Qt::Alignment right = Qt::AlignRight;
    return answersReport(
        QStringLiteral("VkResultatReport"),
        {m_answered, m_correct, m_time, m_score, m_f4, m_f5, m_f6},
        {{QString(), 1, right},
         {QStringLiteral("Rätt svar"), 6},
         {QStringLiteral("Stavat ord"), 6},
         {QStringLiteral("Vis.tid"), 2, right},
         {QStringLiteral("F4"), 1, right},
         {QStringLiteral("F5"), 1, right},
         {QStringLiteral("F6"), 1, right}},
        [this](int row) -> QList<Cell> {
            const Dataset &a = answers();
            const QString word = textAt(a, row, u"rattsvar");
            const QString typed = textAt(a, row, u"elevsvar");
            const QString shown = typed.isEmpty() && answeredRow(row) ? kNoAnswer : typed;
            return {Cell::strong(answeredRow(row) ? QString::number(row + 1) : QString()),
                    Cell::plain(word),
                    typed != word ? Cell::redItalic(shown) : Cell::plain(shown),
                    Cell::plain(textAt(a, row, u"vistid")),
                    Cell::plain(textAt(a, row, u"f4")),
                    Cell::plain(textAt(a, row, u"f5")),
                    Cell::plain(textAt(a, row, u"f6"))};
        });
}

} // namespace orvia

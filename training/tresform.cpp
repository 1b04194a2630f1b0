/*
 * Shows the outcome of a spelling session as a grid of answers with counts and a score, and lays
 * out the same data as a printable report. fillAnswer() copies a training row into an answer row,
 * and the grid and buildReport() both read those answer rows back. fillCounts() settles how many
 * rows count as answered; the row numbers and the text for a missing answer depend on that number
 * in both places. The mean time kept by the base class goes into the time label and the score.
 */
#include "training/tresform.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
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

// These are grid column indexes, so their order must match the column list given to makeGrid() in
// the constructor. The report has its own list, which leaves out the category column.
enum Column { Number, Word, Typed, Category, Time, F4, F5, F6 };

QString textAt(const Dataset &a, int row, const char16_t *field)
{
    return a.valueAt(row, a.fieldIndex(field)).toString();
}

} // namespace

TResForm::TResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                   QWidget *parent)
    : ResultWindowOf(module, session, std::move(dependencies), u"MinaVKSvarCDS", parent)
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
    // The function reads m_shownAnswered when it is called, not when it is installed, so numbers
    // appear only after fillCounts() has set it. With 5 answered, rows 0 to 4 show 1 to 5 and row
    // 5 stays blank.
    grid->setLabelColumn(Number, [this](int row) {
        return answeredRow(row) ? QString::number(row + 1) : QString();
    });
    // An empty answer gets the "Inget svar" text only on an answered row. On a word that was never
    // reached the cell stays empty, so the two cases can be told apart.
    grid->setLabelColumn(Typed, [this](int row) {
        const QString typed = textAt(answers(), row, u"elevsvar");
        return typed.isEmpty() && answeredRow(row) ? kNoAnswer : typed;
    });
    for (int c : {int(Number), int(Time), int(F4), int(F5), int(F6)})
        grid->setColumnStyle(c, false, Qt::AlignRight | Qt::AlignVCenter);
    markAnswers(
        {Typed},
        [this](int row) -> std::optional<bool> {
            // A row without a word gets no verdict at all. Otherwise the match is exact, so a
            // difference in case or spacing counts as misspelt.
            const QString word = textAt(answers(), row, u"rattsvar");
            if (word.isEmpty())
                return std::nullopt;
            return textAt(answers(), row, u"elevsvar") == word;
        },
        QStringLiteral("felstavat"));
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setColumnWidth(Number, 40);
    grid->setColumnWidth(Word, 200);
    grid->setColumnWidth(Typed, 200);
    grid->setColumnWidth(Time, 64);
    for (int c : {int(F4), int(F5), int(F6)})
        grid->setColumnWidth(c, 40);
    build({m_answered, m_correct, m_time, m_score, m_f4, m_f5, m_f6}, grid);
    resize(760, 520);
}

void TResForm::fillAnswer(Dataset &a, Dataset &row)
{
    const QString word = row.text(u"helord");
    const QString typed = row.text(u"vkelevsvar");
    // The first two words in the order are not counted, hence the 2. With 5 answered, visordning 7
    // gives 5 and counts as reached, while 8 gives 6 and does not. The test words give -1 and 0
    // and so pass as well.
    const bool answered = row.integer(u"visordning") - 2 <= m_session.tally.answered;
    a.setValue(u"ordlistid", row.value(u"ordid"));
    a.setText(u"rattsvar", word);
    a.setText(u"elevsvar", typed);
    for (const char16_t *f : {u"f4", u"f5", u"f6", u"vistid"})
        a.setInteger(f, row.integer(f));
    // An answer left empty still counts as wrong; a word never reached has no answer.
    if (typed != word && (!typed.isEmpty() || answered))
        a.setInteger(u"feltypid", 0);
}

int TResForm::settleFresh(int displayTotal)
{
    return spellingAverageTime(displayTotal, m_session.tally.answered);
}

void TResForm::fillCounts()
{
    const SessionTally &tally = m_session.tally;
    const int rows = answers().isOpen() ? answers().recordCount() : 0;
    // Capped by the rows that exist, so row numbering and the shown count never run past the list:
    // 20 answered with 18 rows shows 18, and a closed dataset shows 0.
    m_shownAnswered = std::min(tally.answered, rows);
    m_answered->setText(t::answeredPrefix + QString::number(m_shownAnswered));
    m_time->setText(QStringLiteral("Visningstid(medel): %1ms").arg(m_meanTime));
    m_f6->setText(QStringLiteral("F6: %1").arg(tally.f6));
}

int TResForm::score()
{
    auto in = scoreInput<SpellingScoreInput>(true);
    in.averageTime = m_meanTime;
    in.f6Total = m_session.tally.f6;
    // When the words were only heard, the logged time is a fixed constant. The score input above
    // has already taken m_meanTime and is not affected.
    if (heardOnly())
        m_loggedMeanTime = kHeardSpellingTime;
    return spellingScore(in).rounded;
}

void TResForm::fillLog(Dataset &log)
{
    log.setInteger(u"f6", m_session.tally.f6);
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
            // Follows the same rule as the grid's typed column, so change both together. A word
            // never reached also differs from its empty answer and takes the red branch below, but
            // its text is empty, so nothing is printed for it.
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

/*
 * Presents the outcome of a reading exercise as a grid of answers, a line of counts, a score and a
 * printable report. fillAnswer turns a training row into an answer row and gives a wrong choice
 * its error category. The total decision time comes either from the session's tally through
 * settleFresh or from a stored log through fillStored. Both put it in m_decisionSeconds, which
 * fillCounts and fillLog read, so one of the two has to run before them. score works from the
 * tally and may replace the mean display time.
 */
#include "training/tzeresform.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/tablemodel.h"
#include "platform/ui/styledgrid.h"
#include "training/errortypes.h"
#include "training/resultscoring.h"
#include "training/resultwindowtexts.h"
#include "training/trainingsession.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace orvia {

using dataset::Dataset;
namespace t = texts::result;

namespace {

const QColor kOddRow(0xFF, 0xFF, 0xE0);

// These numbers must follow the column list given to makeGrid, because alignment, widths and
// answer marking address the columns by them. A column added in only one of the two places shifts
// the settings of those after it.
enum Column { Number, Shown, RightPos, Right, AnswerPos, Answer, Category, Time, Decision, F4, F5 };

QVariant valueAt(const Dataset &a, int row, const char16_t *field)
{
    return a.valueAt(row, a.fieldIndex(field));
}

// An error-type code on the current answer: a positive code is a category (with its flag
// when the catalogue has one); anything else leaves the answer to be categorised by hand.
void applyErrorType(Dataset &answer, int code)
{
    // feltypid becomes 0 or 1 here, a mark for whether the answer has a category; the category
    // itself is the boolean flag. In the training row, TZeVisaForm::takeAnswer stores the code
    // itself under the same field name.
    if (code <= 0) {
        answer.setInteger(u"feltypid", 0);
        return;
    }
    const QString flag = errortypes::answerFlag(code);
    if (!flag.isEmpty())
        answer.setBoolean(flag, true);
    answer.setInteger(u"feltypid", 1);
}

} // namespace

TZeResForm::TZeResForm(TClientModule1 &module, TrainingSession &session, Dependencies dependencies,
                       QWidget *parent)
    : ResultWindowOf(module, session, std::move(dependencies), u"MinaZeSvarCDS", parent)
{
    setObjectName(QStringLiteral("TZeResForm"));
    // Has to exist before build below, which takes the pointer in its list of count labels.
    m_decision = makeCounts("BesTidLab");

    const QString pos = QStringLiteral("P");
    ui::StyledGrid *grid =
        makeGrid("ZeResDBGrid",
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
                 kOddRow);
    grid->setLabelColumn(Number);
    for (int c :
         {int(Number), int(RightPos), int(AnswerPos), int(Time), int(Decision), int(F4), int(F5)})
        grid->setColumnStyle(c, false, Qt::AlignRight | Qt::AlignVCenter);
    // A row with no shown word gets no verdict. Otherwise the two positions decide: right slot 3
    // and chosen slot 3 is right, 3 and 1 is marked as wrong in both answer columns.
    markAnswers(
        {AnswerPos, Answer},
        [this](int row) -> std::optional<bool> {
            const Dataset &a = answers();
            if (valueAt(a, row, u"visat").toString().isEmpty())
                return std::nullopt;
            return valueAt(a, row, u"rattpos") == valueAt(a, row, u"svarpos");
        },
        QStringLiteral("fel svar"));
    grid->setColumnWidth(Number, 40);
    grid->setColumnWidth(Shown, 160);
    grid->setColumnWidth(RightPos, 28);
    grid->setColumnWidth(Right, 140);
    grid->setColumnWidth(AnswerPos, 28);
    grid->setColumnWidth(Answer, 140);
    for (int c : {int(Time), int(Decision)})
        grid->setColumnWidth(c, 64);
    for (int c : {int(F4), int(F5)})
        grid->setColumnWidth(c, 40);
    build({m_answered, m_correct, m_time, m_decision, m_score, m_f4, m_f5}, grid);
    resize(960, 560);
}

void TZeResForm::fillStored(Dataset &log)
{
    m_decisionSeconds = log.integer(u"totbestid");
}

void TZeResForm::fillAnswer(Dataset &a, Dataset &row)
{
    const TrainedExercise &trained = m_session.trained;
    a.setValue(u"ordid", row.value(u"ordid"));
    a.setValue(u"f4", row.value(u"f4"));
    a.setValue(u"f5", row.value(u"f5"));
    a.setValue(u"vistid", row.value(u"vistid"));
    // The training row counts this in milliseconds, while the total under the grid is in whole
    // seconds.
    a.setValue(u"beslutstid", row.value(u"zebeslutstid"));
    a.setText(u"visat", row.text(u"zevisat"));
    a.setText(u"rattsvar", row.text(u"zerattsvar"));
    a.setValue(u"rattpos", row.value(u"zerattpos"));
    const QString chosen = row.text(u"vkelevsvar");
    a.setText(u"elevsvar", chosen);
    a.setValue(u"svarpos", row.value(u"zesvarpos"));
    // An unanswered or right word leaves before feltypid is touched, so only wrong answers carry a
    // 0 or 1 there.
    if (chosen.isEmpty() || chosen == row.text(u"zerattsvar"))
        return;
    // The starting value for a wrong answer. It stands for programs outside 3 to 5 and when no
    // alternative's text matches the choice.
    a.setInteger(u"feltypid", 0);
    if (trained.program < 3 || trained.program > 5)
        return;
    // Programs 4 and 5 have fixed codes, as in training, whatever the exercise stores: one
    // imported from a book stores none.
    std::array<QVariant, 4> stored;
    std::copy(trained.errorTypes.begin(), trained.errorTypes.end(), stored.begin());
    // The row keeps the chosen text, not its field, so the field is found by comparing texts. If
    // the student chose the text in od4, the loop stops at field 4 and asks for that alternative's
    // code. od1_ratt is left out because it is not a wrong alternative, and the first match wins.
    for (int field = 2; field <= 5; ++field) {
        if (chosen == row.text(QStringLiteral("od%1").arg(field))) {
            applyErrorType(a, errortypes::codeOfAlternative(trained.program, field, stored)
                                  .value_or(errortypes::kRemovedCode));
            return;
        }
    }
}

int TZeResForm::settleFresh(int displayTotal)
{
    const SessionTally &tally = m_session.tally;
    // The tally adds up tenths of a second; the label and the log use the whole seconds kept here.
    m_decisionSeconds = decisionSeconds(tally.decisionTenths);
    return readingMeanTime(displayTotal, tally.answered);
}

void TZeResForm::fillCounts()
{
    const SessionTally &tally = m_session.tally;
    m_answered->setText(t::answeredPrefix + QString::number(tally.answered));
    m_time->setText(QStringLiteral("Vis.tid(med): ") + QString::number(m_meanTime) +
                    QStringLiteral(" ms"));
    m_decision->setText(QStringLiteral("Bes.tid(tot): ") + QString::number(m_decisionSeconds) +
                        QStringLiteral(" sek"));
}

int TZeResForm::score()
{
    const SessionTally &tally = m_session.tally;
    // A word that was not shown is stored with display time 0, so a heard exercise has no measured
    // mean to score. The fixed time replaces both the mean used here and the one for the log; a
    // label written by fillCounts before this point still has the earlier value.
    if (heardOnly() && tally.answered > 0)
        m_meanTime = m_loggedMeanTime = kHeardReadingTime;
    auto in = scoreInput<ReadingScoreInput>(false);
    in.meanTime = m_meanTime;
    // The score gets the tally's tenths, which are finer than the whole seconds in
    // m_decisionSeconds.
    in.decisionTenths = tally.decisionTenths;
    return readingScore(in).rounded;
}

void TZeResForm::fillLog(Dataset &log)
{
    // The same field and unit that fillStored reads back when the log is opened later.
    log.setInteger(u"totbestid", m_decisionSeconds);
}

report::Report TZeResForm::buildReport()
{
    using report::Cell;
    const Qt::Alignment right = Qt::AlignRight;
    // The ten headings and the ten cells built for a row must keep the same order. The error
    // category of the grid has no column in the report.
    return answersReport(QStringLiteral("ZeResultatReport"),
                         {m_answered, m_correct, m_time, m_decision, m_score, m_f4, m_f5},
                         {{QString(), 1, right},
                          {QStringLiteral("Visade ord"), 5},
                          {QString(), 1, right},
                          {QStringLiteral("Rätt alternativ"), 5},
                          {QString(), 1, right},
                          {QStringLiteral("Svar"), 5},
                          {QStringLiteral("Vis.tid"), 2, right},
                          {QStringLiteral("Bes.tid"), 2, right},
                          {QStringLiteral("F4"), 1, right},
                          {QStringLiteral("F5"), 1, right}},
                         [this](int row) -> QList<Cell> {
                             const auto at = [&](const char16_t *f) {
                                 return valueAt(answers(), row, f).toString();
                             };
                             // Positions are compared as text. With right position 2 and chosen
                             // position 4, both the chosen position and the chosen word are
                             // printed in red italics, while the right answer stays plain.
                             const bool wrong = at(u"rattpos") != at(u"svarpos");
                             const auto marked = [wrong](const QString &s) {
                                 return wrong ? Cell::redItalic(s) : Cell::plain(s);
                             };
                             return {Cell::strong(QString::number(row + 1)),
                                     Cell::plain(at(u"visat")),
                                     Cell::plain(at(u"rattpos")),
                                     Cell::plain(at(u"rattsvar")),
                                     marked(at(u"svarpos")),
                                     marked(at(u"elevsvar")),
                                     Cell::plain(at(u"vistid")),
                                     Cell::plain(at(u"beslutstid")),
                                     Cell::plain(at(u"f4")),
                                     Cell::plain(at(u"f5"))};
                         });
}

} // namespace orvia

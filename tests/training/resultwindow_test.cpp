/*
 * Drives the spelling and reading result windows through ResultWorld, whose recorded server rows,
 * scripted dialogs and datasets take the place of a real server and user. A test trains a list of
 * words into the session, lets showResult build the answer rows, then presses buttons and compares
 * labels, local datasets and stored rows. Saving goes in a fixed order: the log, the answers under
 * the log's key, then the removal from the to-do list. In the category field feltypid, null stands
 * for an answer that needs no category, 0 for a wrong one without a category and 1 for a
 * categorised one.
 */
#include "platform/report/report.h"
#include "platform/ui/styledgrid.h"
#include "resultworld.h"
#include "support/pdftext.h"
#include "training/resultwindowtexts.h"
#include "training/tfelkatform.h"
#include "training/tresform.h"
#include "training/tzeresform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvia {
namespace {

using dataset::Dataset;
using testing::ResultWorld;
using testing::TrainedWord;
namespace t = texts::result;

// 20 counted words: the 3rd, 7th and 11th typed wrong, the rest right.
QList<TrainedWord> twentyWords(int vistid = 500)
{
    QList<TrainedWord> words;
    for (int i = 1; i <= 20; ++i) {
        const QString w = QStringLiteral("ord%1").arg(i);
        // 17 right of 20 is 85 %, exactly the lowest share that still takes an exercise off the
        // to-do list. Tests that need another share change single answers afterwards.
        TrainedWord tw{w, (i == 3 || i == 7 || i == 11) ? w + QStringLiteral("x") : w};
        tw.vistid = vistid;
        words.append(tw);
    }
    return words;
}

QString labelText(QWidget &w, const char *name)
{
    return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

QPushButton *button(QWidget &w, const char *name)
{
    return w.findChild<QPushButton *>(QString::fromLatin1(name));
}

QString pdfText(const report::Report &r, const QString &pngStem)
{
    return orvia::testing::exportedPdfText(r, pngStem);
}

struct SpellingWindow {
    // The window gets references into world and its lambdas capture this. world must therefore
    // stay declared before form, and the struct must not be copied or moved.
    ResultWorld world;
    std::optional<report::Report> printed;
    std::function<void()> onCorrection;
    TResForm form{world.module, world.session,
                  TResForm::Dependencies{&world.dialogs,
                                         [] { return QStringLiteral("Elsa Elev"); },
                                         [] { return QStringLiteral("Orvia skola"); },
                                         [this] {
                                             // The callback is set by a test after the window has
                                             // been built, so it is looked up when the call comes.
                                             // Calling an empty std::function would throw.
                                             if (onCorrection)
                                                 onCorrection();
                                         },
                                         [this](const report::Report &r) { printed = r; },
                                         {}}};
};

TEST(SpellingResult, AFreshResultIsShownScoredAndSavedLogFirstThenAnswersUnderItsKey)
{
    SpellingWindow s;
    // The last argument raises the score: the same words give 130 here and 82 in the tests that
    // leave it at its default.
    s.world.train(1, twentyWords(), 0, 2);
    s.form.showResult();

    EXPECT_EQ(s.form.windowTitle(), QStringLiteral("Elsa Elev - Resultat från övning"));
    EXPECT_EQ(labelText(s.form, "OvningLab"), QStringLiteral("Vanliga ord"));
    EXPECT_EQ(labelText(s.form, "LPres"), QStringLiteral("Visuell"));
    EXPECT_EQ(labelText(s.form, "AntSvarLab"), QStringLiteral("Antal svar: 20"));
    EXPECT_EQ(labelText(s.form, "AntRattLab"), QStringLiteral("Antal rätt: 17"));
    EXPECT_EQ(labelText(s.form, "VisTidLab"), QStringLiteral("Visningstid(medel): 500ms"));
    EXPECT_FALSE(s.form.findChild<QLabel *>(QStringLiteral("PoangLab"))->isVisible());
    Dataset *answers = s.world.ds(u"MinaVKSvarCDS");
    ASSERT_EQ(answers->recordCount(), 20);
    // Wrong answers wait for a category; right ones have none. Wrong text is red italic.
    ui::StyledGrid *grid = s.form.grid();
    for (int row = 0; row < 20; ++row) {
        // Rows count from 0, so the 3rd, 7th and 11th words are rows 2, 6 and 10.
        const bool wrong = row == 2 || row == 6 || row == 10;
        SCOPED_TRACE(row);
        EXPECT_EQ(answers->valueAt(row, answers->fieldIndex(u"feltypid")).isNull(), !wrong);
        const auto style = grid->cellStyle(grid->model()->index(row, 2));
        EXPECT_EQ(style.italic, wrong);
        EXPECT_EQ(style.text, wrong ? QColor(Qt::red) : QColor(0, 0x80, 0));
        EXPECT_EQ(grid->cellText(grid->model()->index(row, 0)), QString::number(row + 1));
    }

    s.form.PoangBtnClick();
    EXPECT_EQ(labelText(s.form, "PoangLab"), QStringLiteral("Poäng: 130"));
    EXPECT_FALSE(button(s.form, "PoangBtn")->isEnabled());

    s.form.SparaBtnClick();
    EXPECT_FALSE(s.form.isVisible());
    ASSERT_EQ(s.world.logs.rows.size(), 1);
    const auto &log = s.world.logs;
    // 501 is the key that the log gets when it is stored. The answers must carry the same key,
    // which the count of 20 under it below confirms.
    EXPECT_EQ(log.at(0, u"reslogid").toInt(), 501);
    EXPECT_EQ(log.at(0, u"ovnid").toInt(), 7);
    EXPECT_EQ(log.at(0, u"pgm").toInt(), 1);
    EXPECT_EQ(log.at(0, u"gjorda").toInt(), 20);
    EXPECT_EQ(log.at(0, u"antratt").toInt(), 17);
    EXPECT_EQ(log.at(0, u"medtid").toInt(), 500);
    EXPECT_EQ(log.at(0, u"point").toInt(), 130);
    EXPECT_EQ(log.at(0, u"rattat").toInt(), 0);
    EXPECT_EQ(log.at(0, u"presval").toString(), QStringLiteral("Visuell"));
    EXPECT_EQ(s.world.spellingAnswers.where(u"reslogid", 501).size(), 20);
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 3); // tabortovn is 0
}

TEST(SpellingResult, ThePrintoutHoldsTheHeadingTheStudentTheScoreAndEveryAnswer)
{
    SpellingWindow s;
    QList<TrainedWord> words = twentyWords();
    // This makes the 6th word wrong as well, so 16 are right. The quotation marks and braces check
    // that such characters come through to the printed text unchanged.
    words[5].answer = QStringLiteral("ett \"citat\" {x}");
    s.world.train(1, words, 0, 2);
    s.form.showResult();
    s.form.UtskriftBtnClick();
    ASSERT_TRUE(s.printed.has_value());
    EXPECT_EQ(s.printed->name, QStringLiteral("VkResultatReport"));
    const QString text = pdfText(*s.printed, QStringLiteral("spelling-result-unit"));
    EXPECT_TRUE(text.contains(QStringLiteral("Elsa Elev - Resultat från övning")));
    // UtskriftBtnClick is the only button pressed, so the score in the text shows that printing
    // works it out first.
    EXPECT_TRUE(text.contains(QStringLiteral("Poäng: 120"))); // 88 and 2 × 16
    EXPECT_TRUE(text.contains(QStringLiteral("Antal rätt: 16")));
    for (const TrainedWord &w : words) {
        // The whitespace demanded after the word keeps ord1 from matching the line of ord10. Both
        // parts are escaped because braces have a meaning in a regular expression.
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("\\b%1\\s+%2\\s+500\\s")
                .arg(QRegularExpression::escape(w.word), QRegularExpression::escape(w.answer)))))
            << w.word.toStdString();
    }
    // Wrong words print red and italic.
    EXPECT_TRUE(s.printed->rows[5][2].italic);
    EXPECT_EQ(s.printed->rows[5][2].color, QColor(Qt::red));
    EXPECT_FALSE(s.printed->rows[0][2].italic);
}

TEST(SpellingResult, TheCorrectionRunIsScoredBeforeAndAllCorrectedIsSaved)
{
    // The two passes differ only in allCorrected, so the label and the stored rattat must come
    // from that flag.
    for (const bool allRight : {true, false}) {
        SCOPED_TRACE(allRight);
        SpellingWindow s;
        int runs = 0;
        // What the runner does at the end of its correction run.
        s.onCorrection = [&] {
            ++runs;
            // The window has to set correctionRun before it calls out, because the runner learns
            // from the session that this is a correction run.
            EXPECT_TRUE(s.world.session.correctionRun);
            s.world.session.correctionRun = false;
            s.world.session.allCorrected = allRight;
            s.form.correctionRunEnded();
        };
        s.world.train(1, twentyWords());
        s.form.showResult();
        s.form.RattaBtnClick();
        EXPECT_EQ(runs, 1);
        // The score is 82 in both passes: it is worked out from the first answers, and a run that
        // corrects them all does not raise it.
        EXPECT_EQ(labelText(s.form, "PoangLab"), QStringLiteral("Poäng: 82"));
        EXPECT_FALSE(button(s.form, "RattaBtn")->isEnabled());
        EXPECT_EQ(s.form.findChild<QLabel *>(QStringLiteral("LAllaRattade"))->isVisible(),
                  allRight);
        s.form.SparaBtnClick();
        ASSERT_EQ(s.world.logs.rows.size(), 1);
        EXPECT_EQ(s.world.logs.at(0, u"rattat").toInt(), allRight ? 1 : 0);
        EXPECT_EQ(s.world.logs.at(0, u"point").toInt(), 82);
    }
}

TEST(SpellingResult, DisturbedPresentationsShowAndPrintAsOneLineOnlyWhenThereWereAny)
{
    for (const int disturbed : {0, 3}) {
        SCOPED_TRACE(disturbed);
        SpellingWindow s;
        s.world.train(1, twentyWords());
        // Set after training and before showResult, which decides there whether the line is
        // visible.
        s.world.session.disturbedPresentations = disturbed;
        s.form.showResult();
        auto *line = s.form.findChild<QLabel *>(QStringLiteral("LStorda"));
        EXPECT_EQ(line->isVisible(), disturbed > 0);
        s.form.UtskriftBtnClick();
        ASSERT_TRUE(s.printed.has_value());
        EXPECT_EQ(pdfText(*s.printed, QStringLiteral("spelling-result-disturbed"))
                      .contains(QStringLiteral("Störda visningar: 3")),
                  disturbed > 0);
    }
}

TEST(SpellingResult, ARefusedSaveKeepsEverythingAndASecondTrySendsTheLogOnce)
{
    SpellingWindow s;
    s.world.setRemovalWanted(true);
    QList<TrainedWord> words = twentyWords(200);
    // With one word corrected the share is 90 % at 200 ms, well inside the limits for removal. The
    // three rows left in the to-do list after each refusal are thus due to the failed save and not
    // to the result.
    words[2].answer = words[2].word; // 18 right: would be removed
    s.world.train(1, words);
    s.form.showResult();

    // The log is refused.
    s.world.logs.refuse = QStringLiteral("Övningen finns inte bland dina övningar.");
    EXPECT_ANY_THROW(s.form.SparaBtnClick());
    EXPECT_TRUE(s.form.isVisible());
    EXPECT_TRUE(button(s.form, "SparaBtn")->isEnabled());
    EXPECT_EQ(s.world.dialogs.texts().last(), t::saveFailed);
    // The log row added locally must be taken back when the server refuses it. If it stayed, the
    // next try would send it along with a new one.
    EXPECT_EQ(s.world.ds(u"MinResLogCDS")->changeCount(), 0);
    EXPECT_EQ(s.world.ds(u"MinaVKSvarCDS")->recordCount(), 20);
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 3);

    // The log goes through, the answers are refused: the log is not sent again.
    s.world.logs.refuse.reset();
    s.world.spellingAnswers.refuse =
        QStringLiteral("Svaren hör till ett resultat som inte är ditt.");
    EXPECT_ANY_THROW(s.form.SparaBtnClick());
    EXPECT_TRUE(s.form.isVisible());
    // The log is now stored while its answers are not. The window must remember this and the key,
    // or the next try would create a second log for the same session.
    EXPECT_EQ(s.world.logs.rows.size(), 1);
    // The exercise stays in the list until the answers are stored too, so a half-saved result does
    // not cost the student the exercise.
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 3);

    s.world.spellingAnswers.refuse.reset();
    s.form.SparaBtnClick();
    EXPECT_FALSE(s.form.isVisible());
    EXPECT_EQ(s.world.logs.rows.size(), 1);
    // The answers from the last try lie under 501, the key from the second try, so both halves
    // belong together.
    EXPECT_EQ(s.world.spellingAnswers.where(u"reslogid", 501).size(), 20);
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 2);
}

TEST(SpellingResult, TheRemovalTakesOffTheTrainedRowWhereverTheListHasMoved)
{
    struct Case {
        bool wanted;
        int right;
        int vistid;
        // The cases stand on the limits: 17 right is 85 % and 250 ms is still enough, while 251 ms
        // or 16 right (80 %) is not. The last case would pass on both counts but the removal is
        // switched off.
        bool removed;
    } cases[] = {{true, 17, 250, true},
                 {true, 17, 251, false},
                 {true, 16, 250, false},
                 {false, 20, 100, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.right << " right at " << c.vistid << " ms");
        SpellingWindow s;
        s.world.setRemovalWanted(c.wanted);
        QList<TrainedWord> words = twentyWords(c.vistid);
        for (int i = 0; i < 20; ++i)
            words[i].answer = i < c.right ? words[i].word : QStringLiteral("fel");
        s.world.train(1, words);
        s.form.showResult();
        // The student looked at another exercise while the window was open.
        s.world.ds(u"AttGoraCDS")->moveTo(3);
        s.form.SparaBtnClick();
        Dataset *toDo = s.world.ds(u"AttGoraCDS");
        EXPECT_EQ(toDo->recordCount(), c.removed ? 2 : 3);
        if (!c.removed)
            continue;
        EXPECT_FALSE(toDo->locate(u"elevtodoid", 11));
        EXPECT_EQ(s.world.toDo.rows.size(), 2);
        toDo->first();
        EXPECT_EQ(toDo->integer(u"elevtodoid"), 12);
        // The remaining rows close the gap, so their order begins at 1 again, and the same numbers
        // must reach the server.
        EXPECT_EQ(toDo->integer(u"ordning"), 1);
        toDo->next();
        EXPECT_EQ(toDo->integer(u"ordning"), 2);
        EXPECT_EQ(s.world.toDo.where(u"ordning", 1).size(), 1); // renumbered on the server
        EXPECT_EQ(s.world.dialogs.texts().last(),
                  QString::fromUtf8("Bra jobbat med övningen! Den är nu borttagen från \"Övningar "
                                    "att göra\" eftersom du hade %1% rätt och en genomsnittlig "
                                    "visningstid på %2 ms.")
                      .arg(c.right * 5)
                      .arg(c.vistid));
    }
}

TEST(SpellingResult, HeardOnlyShowsNoDisplayTimeScoresWith450AndRemovesByTheShareAlone)
{
    // With heard words nothing is displayed, so there is no time to measure and three different
    // figures are in use: 0 ms on the label, 450 in the log and 1 ms in the message.
    SpellingWindow s;
    s.world.setRemovalWanted(true);
    s.world.train(1, twentyWords(), 1);
    s.form.showResult();
    EXPECT_EQ(labelText(s.form, "LPres"), QStringLiteral("Auditiv"));
    EXPECT_EQ(labelText(s.form, "VisTidLab"), QStringLiteral("Visningstid(medel): 0ms"));
    s.form.SparaBtnClick();
    ASSERT_EQ(s.world.logs.rows.size(), 1);
    EXPECT_EQ(s.world.logs.at(0, u"medtid").toInt(), 450);
    // 450 is above the 250 ms limit, so the removal shows that the time does not count for heard
    // words; the share is 85 %, just enough.
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 2);
    EXPECT_TRUE(s.world.dialogs.texts().last().endsWith(
        QStringLiteral("85% rätt och en genomsnittlig visningstid på 1 ms.")));
}

TEST(SpellingResult, AnAbortedSessionListsEveryWordAndAnEmptyAnswerCountsAsWrong)
{
    SpellingWindow s;
    QList<TrainedWord> words = twentyWords();
    words[1].answer = QStringLiteral(""); // answered with nothing
    for (int i = 5; i < 20; ++i)
        words[i].answer = QString(); // never reached
    s.world.train(1, words);
    s.form.showResult();
    Dataset *answers = s.world.ds(u"MinaVKSvarCDS");
    ASSERT_EQ(answers->recordCount(), 20);
    EXPECT_EQ(labelText(s.form, "AntSvarLab"), QStringLiteral("Antal svar: 5"));
    ui::StyledGrid *grid = s.form.grid();
    EXPECT_EQ(grid->cellText(grid->model()->index(1, 2)), QStringLiteral("Inget svar"));
    EXPECT_EQ(answers->valueAt(1, answers->fieldIndex(u"feltypid")).toInt(), 0);
    // toInt gives 0 for a null value too, so only this check tells a wrong answer without a
    // category from one that needs none.
    EXPECT_FALSE(answers->valueAt(1, answers->fieldIndex(u"feltypid")).isNull());
    // An unreached word keeps its row but gets neither number nor answer, and its null category
    // keeps it from being treated as wrong.
    EXPECT_TRUE(grid->cellText(grid->model()->index(10, 0)).isEmpty());
    EXPECT_TRUE(grid->cellText(grid->model()->index(10, 2)).isEmpty());
    EXPECT_TRUE(answers->valueAt(10, answers->fieldIndex(u"feltypid")).isNull());
}

TEST(SpellingResult, ASessionWithoutAnswersScoresNothing)
{
    SpellingWindow s;
    QList<TrainedWord> words = twentyWords();
    for (TrainedWord &w : words)
        w.answer = QString();
    s.world.train(1, words);
    s.form.showResult();
    // With no answers there is nothing to divide by when a share or a mean is formed, so the score
    // must come out as 0.
    s.form.PoangBtnClick();
    EXPECT_EQ(labelText(s.form, "PoangLab"), QStringLiteral("Poäng: 0"));
}

TEST(SpellingResult, EveryWayOfClosingAsksAndNoStoresNothingWhileYesSaves)
{
    // Each way of closing is run once with No and once with Yes, eight runs in all, each with a
    // new window and world.
    const struct {
        const char *way;
        std::function<void(TResForm &)> close;
    } ways[] = {
        {"Stäng", [](TResForm &f) { QTest::mouseClick(button(f, "StangBtn"), Qt::LeftButton); }},
        {"the close box", [](TResForm &f) { f.close(); }},
        {"Escape", [](TResForm &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"Escape in the grid", [](TResForm &f) { QTest::keyClick(f.grid(), Qt::Key_Escape); }},
    };
    for (const auto &way : ways)
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(way.way) + (yes ? ", Ja" : ", Nej"));
            SpellingWindow s;
            s.world.train(1, twentyWords());
            s.form.showResult();
            s.world.dialogs.answerNext(yes);
            way.close(s.form);
            EXPECT_FALSE(s.form.isVisible());
            // One closing can pass through several handlers, such as the button, the key and the
            // close event. The count shows that they do not each ask.
            ASSERT_EQ(s.world.dialogs.shown().size(), 1) << "asked once";
            EXPECT_EQ(s.world.dialogs.shown().first().text,
                      QStringLiteral("Vill du spara resultatet?"));
            EXPECT_EQ(s.world.logs.rows.size(), yes ? 1 : 0);
            EXPECT_EQ(s.world.spellingAnswers.rows.size(), yes ? 20 : 0);
            // After No the answers are dropped and after Yes they are sent; in both cases no
            // change may be left to slip out with a later save.
            EXPECT_EQ(s.world.ds(u"MinaVKSvarCDS")->changeCount(), 0);
        }
}

TEST(SpellingResult, WithKeysOnlyTabLeavesTheGridAndEnterOrAltSSaves)
{
    const struct {
        const char *keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } ways[] = {
        {"Enter in the grid", Qt::Key_Return, Qt::NoModifier},
        {"Alt+S in the grid", Qt::Key_S, Qt::AltModifier},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.keys);
        SpellingWindow s;
        s.world.train(1, twentyWords());
        s.form.showResult();
        // focusWidget follows the active window, so the window is made active before the focus is
        // compared.
        QApplication::setActiveWindow(&s.form);
        ASSERT_EQ(QApplication::focusWidget(), s.form.grid());
        // Through the window, as typed keys come, so that Alt shortcuts apply.
        QTest::keyClick(s.form.windowHandle(), way.key, way.modifiers);
        // A mnemonic presses its button a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !s.form.isVisible(); }, 2000));
        // The window also disappears when a result is thrown away, so the stored log is what shows
        // that the key saved it.
        EXPECT_EQ(s.world.logs.rows.size(), 1);
        EXPECT_TRUE(s.world.dialogs.shown().isEmpty()) << "saved, so nothing to ask";
    }
    SpellingWindow s;
    s.world.train(1, twentyWords());
    s.form.showResult();
    QApplication::setActiveWindow(&s.form);
    // A table normally uses Tab to go from cell to cell, which would trap a user without a mouse
    // inside the grid.
    QTest::keyClick(s.form.grid(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), s.form.grid()) << "Tab left the grid";
    EXPECT_TRUE(s.form.isVisible());
}

TEST(SpellingResult, AllRightLeavesNothingToCorrectAndAFreshResultIsNotCategorised)
{
    SpellingWindow s;
    QList<TrainedWord> words = twentyWords();
    s.world.train(1, words);
    s.form.showResult();
    EXPECT_TRUE(button(s.form, "RattaBtn")->isEnabled());
    s.form.gridDoubleClicked(0); // right: nothing
    EXPECT_TRUE(s.world.dialogs.shown().isEmpty());
    // Row 2 is a wrong answer, but the result has no key on the server yet, so a category would
    // have nothing to belong to. The student is told to save first and no dialog is made.
    s.form.gridDoubleClicked(2);
    EXPECT_EQ(s.world.dialogs.texts().last(), t::saveFirst);
    EXPECT_EQ(s.form.categoryDialog(), nullptr);

    for (TrainedWord &w : words)
        w.answer = w.word;
    s.world.train(1, words);
    // The first result is still unsaved in the window, so closing it asks. No discards it, and the
    // session trained just above is then shown.
    s.world.dialogs.answerNext(false);
    s.form.close();
    s.form.showResult();
    EXPECT_FALSE(button(s.form, "RattaBtn")->isEnabled());
}

// A stored spelling result: saved first, then opened again as the completed-exercises page does.
struct StoredSpelling : SpellingWindow {
    StoredSpelling()
    {
        // Nobody presses the score button here, yet the stored log holds 82 points, so saving
        // works out the score too.
        world.train(1, twentyWords());
        form.showResult();
        form.SparaBtnClick();
        // The flag tells showResult to read a stored log instead of the session, and first() makes
        // the saved log the current one. Both must be done before the call.
        world.session.ownResultView = true;
        world.ds(u"MinResLogCDS")->first();
        form.showResult();
    }
};

TEST(SpellingResult, AStoredResultShowsTheLogAndSavesNothingButCategories)
{
    StoredSpelling s;
    EXPECT_EQ(labelText(s.form, "PoangLab"), QStringLiteral("Poäng: 82"));
    for (const char *b : {"PoangBtn", "RattaBtn", "SparaBtn"})
        EXPECT_FALSE(button(s.form, b)->isEnabled()) << b;
    EXPECT_EQ(s.world.ds(u"MinaVKSvarCDS")->recordCount(), 20);
    // Counts calls to the server and not changed rows, so even an empty send on closing would be
    // noticed.
    const int applies = s.world.spellingAnswers.applies;
    s.form.StangBtnClick();
    EXPECT_EQ(s.world.spellingAnswers.applies, applies); // nothing changed, nothing sent
}

TEST(SpellingResult, CategoriesGoToThePinnedAnswerAndAreSentWhenTheWindowIsOnlyHidden)
{
    StoredSpelling s;
    Dataset *answers = s.world.ds(u"MinaVKSvarCDS");
    // Row 6 is ord7. The dialog must hold on to this answer by itself, as the rest of the test
    // moves the current row away under it.
    s.form.gridDoubleClicked(6);
    TFelKatForm *dialog = s.form.categoryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("rattsvar"))->text(),
              QStringLiteral("ord7"));
    // A click in the grid moves the current answer before the box is ticked.
    answers->moveTo(2);
    dialog->box(QStringLiteral("utelamning"))->setChecked(true);
    dialog->close();
    const auto flagAt = [&](int row, const char16_t *f) {
        return answers->valueAt(row, answers->fieldIndex(f));
    };
    // Ticking sets both the flag and feltypid, which goes from 0 to 1.
    EXPECT_TRUE(flagAt(6, u"utelamning").toBool());
    EXPECT_EQ(flagAt(6, u"feltypid").toInt(), 1);
    EXPECT_FALSE(flagAt(1, u"utelamning").toBool());
    EXPECT_TRUE(flagAt(1, u"feltypid").isNull());
    EXPECT_EQ(answers->recNo(), 2); // the grid's row stays where the click put it

    // Unticking the only category leaves the answer without one.
    s.form.gridDoubleClicked(2);
    // The dialog is fetched anew each time, because each double click may put another one in its
    // place.
    s.form.categoryDialog()->box(QStringLiteral("slaktord"))->setChecked(true);
    s.form.gridDoubleClicked(10); // another answer: the first dialog closes and saves
    EXPECT_EQ(flagAt(2, u"feltypid").toInt(), 1);
    s.form.categoryDialog()->box(QStringLiteral("ovrigafeltyper"))->setChecked(true);
    s.form.categoryDialog()->box(QStringLiteral("ovrigafeltyper"))->setChecked(false);

    // A click elsewhere deactivates the dialog, which closes it and keeps what was ticked.
    s.form.gridDoubleClicked(6);
    // Closing may delete the dialog. The QPointer then turns null, and the check below accepts
    // both a deleted and a hidden dialog without touching freed memory.
    QPointer<TFelKatForm> again = s.form.categoryDialog();
    again->box(QStringLiteral("mregeln"))->setChecked(true);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(again, &deactivate);
    EXPECT_FALSE(again && again->isVisible());
    // The answer had utelamning from the first dialog. The stored row further down has both, so
    // opening it again must not clear what was ticked before.
    EXPECT_TRUE(flagAt(6, u"mregeln").toBool());

    s.form.hide();
    // hide is not close: no button was pressed and no question asked, yet the changes have gone to
    // the server and none are pending.
    EXPECT_EQ(answers->changeCount(), 0);
    const auto stored = [&](int row, const char16_t *f) {
        return s.world.spellingAnswers.at(row, f);
    };
    EXPECT_TRUE(stored(6, u"utelamning").toBool());
    EXPECT_TRUE(stored(6, u"mregeln").toBool());
    EXPECT_EQ(stored(6, u"feltypid").toInt(), 1);
    EXPECT_TRUE(stored(2, u"slaktord").toBool());
    // Its box was ticked and unticked again, so feltypid has gone back to 0 and does not stay at
    // 1.
    EXPECT_EQ(stored(10, u"feltypid").toInt(), 0);
}

TEST(SpellingResult, ATeacherSeesTheStudentsNameAndTheStoredLog)
{
    StoredSpelling s;
    s.form.close();
    // The teacher's list of the student's logs, as the result-log page holds it.
    Dataset *logs = s.world.ds(u"ElevLoggarCDS");
    // The list is filled by hand, so it gets no provider and asks no server when it opens.
    logs->setProvider(nullptr);
    logs->open();
    // The key is normally given by the server and cannot be written. It is opened for writing here
    // so that the row can point at log 501, under which the twenty answers lie.
    logs->setFieldReadOnly(u"reslogid", false);
    logs->append();
    logs->setInteger(u"reslogid", 501);
    logs->setText(u"namn", QStringLiteral("Olle Elev"));
    logs->setText(u"rubrik", QStringLiteral("Vanliga ord"));
    logs->setDateTime(u"datum", QDateTime(QDate(2026, 2, 3), QTime(9, 0)));
    // Time, score, presentation and rattat differ from those of the log saved above, which has 500
    // ms and 82 points. The labels can therefore only have come from the teacher's row.
    logs->setInteger(u"medtid", 640);
    logs->setInteger(u"point", 17);
    logs->setInteger(u"rattat", 1);
    logs->setText(u"presval", QStringLiteral("Aud/Vis"));
    logs->post();
    // Exactly one of the two view flags is set, since they decide which list of logs showResult
    // reads.
    s.world.session.ownResultView = false;
    s.world.session.studentResultView = true;
    s.form.showResult();
    EXPECT_EQ(s.form.windowTitle(), QStringLiteral("Olle Elev - Resultat från övning"));
    EXPECT_EQ(labelText(s.form, "PoangLab"), QStringLiteral("Poäng: 17"));
    EXPECT_EQ(labelText(s.form, "LPres"), QStringLiteral("Aud/Vis"));
    EXPECT_EQ(labelText(s.form, "LDatum"), QStringLiteral("2026-02-03"));
    EXPECT_EQ(labelText(s.form, "VisTidLab"), QStringLiteral("Visningstid(medel): 640ms"));
    EXPECT_TRUE(s.form.findChild<QLabel *>(QStringLiteral("LAllaRattade"))->isVisible());
    EXPECT_EQ(s.world.ds(u"MinaVKSvarCDS")->recordCount(), 20);
}

TEST(SpellingResult, CategoriesTheServerRefusedAreKeptAndSentNextTime)
{
    StoredSpelling s;
    s.form.gridDoubleClicked(2);
    s.form.categoryDialog()->box(QStringLiteral("omkastning"))->setChecked(true);
    s.world.spellingAnswers.refuse = QStringLiteral("Svaret hör inte till dig eller din elev.");
    // The failure is reported by a message and not by an exception, unlike a refused save by the
    // button.
    s.form.hide();
    EXPECT_EQ(s.world.dialogs.texts().last(), t::categoriesNotSent);
    // The changes stay pending in the dataset, which is what lets them be sent later.
    EXPECT_GT(s.world.ds(u"MinaVKSvarCDS")->changeCount(), 0);
    EXPECT_FALSE(s.world.spellingAnswers.at(2, u"omkastning").toBool());

    s.world.spellingAnswers.refuse.reset();
    // Opening a result replaces the answers in the dataset, so the pending categories must be sent
    // before that or they would be lost.
    s.form.showResult(); // the page opens a result again
    EXPECT_TRUE(s.world.spellingAnswers.at(2, u"omkastning").toBool());
    EXPECT_EQ(s.world.spellingAnswers.at(2, u"feltypid").toInt(), 1);
}

struct ReadingWindow {
    ResultWorld world;
    std::optional<report::Report> printed;
    TZeResForm form{world.module, world.session,
                    TZeResForm::Dependencies{&world.dialogs,
                                             [] { return QStringLiteral("Elsa Elev"); },
                                             [] { return QStringLiteral("Orvia skola"); },
                                             {},
                                             [this](const report::Report &r) { printed = r; },
                                             {}}};
};

// 20 counted words with four alternatives; the 2nd and 5th answered with a wrong alternative.
QList<TrainedWord> readingWords(int vistid = 300)
{
    QList<TrainedWord> words;
    for (int i = 1; i <= 20; ++i) {
        const QString w = QStringLiteral("fras%1").arg(i);
        TrainedWord tw{w, w};
        tw.wrongAlternatives = {w + QStringLiteral("a"), w + QStringLiteral("b"),
                                w + QStringLiteral("c")};
        tw.vistid = vistid;
        tw.decisionMs = 2000;
        // The right position cycles through 2, 3, 4 and 1. A wrong answer is put one position
        // further on: word 2 has 3 and 4, word 5 has 2 and 3. The two positions thus differ
        // exactly when the answer is wrong.
        tw.rightPos = 1 + i % 4;
        tw.answerPos = tw.rightPos;
        if (i == 2 || i == 5) {
            // Word 2 gets its first wrong alternative, fras2a, and word 5 its third, fras5c. Tests
            // of the error codes rely on the latter.
            tw.answer = tw.wrongAlternatives[i == 2 ? 0 : 2];
            tw.answerPos = 1 + (i + 1) % 4;
        }
        words.append(tw);
    }
    return words;
}

TEST(ReadingResult, AFreshResultIsBuiltScoredAndSaved)
{
    ReadingWindow s;
    s.world.train(4, readingWords(), 0, 1, {1100, 1100, 1100, 1100});
    s.form.showResult();
    EXPECT_EQ(labelText(s.form, "AntSvarLab"), QStringLiteral("Antal svar: 20"));
    EXPECT_EQ(labelText(s.form, "AntRattLab"), QStringLiteral("Antal rätt: 18"));
    EXPECT_EQ(labelText(s.form, "VisTidLab"), QStringLiteral("Vis.tid(med): 300 ms"));
    // 20 answers of 2000 ms each make 40 seconds. Unlike the display time this is a sum and not a
    // mean.
    EXPECT_EQ(labelText(s.form, "BesTidLab"), QStringLiteral("Bes.tid(tot): 40 sek"));
    Dataset *answers = s.world.ds(u"MinaZeSvarCDS");
    ASSERT_EQ(answers->recordCount(), 20);
    const auto at = [&](int row, const char16_t *f) {
        return answers->valueAt(row, answers->fieldIndex(f));
    };
    // Program 4: every wrong alternative is a wrong word in the phrase.
    EXPECT_EQ(at(1, u"feltypid").toInt(), 1);
    EXPECT_TRUE(at(1, u"felifras").toBool());
    EXPECT_EQ(at(4, u"feltypid").toInt(), 1);
    EXPECT_TRUE(at(0, u"feltypid").isNull());
    EXPECT_EQ(at(1, u"elevsvar").toString(), QStringLiteral("fras2a"));
    EXPECT_EQ(at(1, u"beslutstid").toInt(), 2000);
    ui::StyledGrid *grid = s.form.grid();
    EXPECT_TRUE(grid->cellStyle(grid->model()->index(1, 5)).italic);
    EXPECT_EQ(grid->cellStyle(grid->model()->index(1, 4)).text, QColor(Qt::red));
    EXPECT_EQ(grid->cellStyle(grid->model()->index(0, 5)).text, QColor(0, 0x80, 0));
    EXPECT_EQ(grid->rowTint(0), QColor(0xFF, 0xFF, 0xE0));

    // The three terms make 86.67 + 36 + 4.05 = 126.72, which is rounded to 127.
    s.form.PoangBtnClick();
    // 86.67 + 36 + 18 / 400 × 18 × 5
    EXPECT_EQ(labelText(s.form, "PoangLab"), QStringLiteral("Poäng: 127"));
    s.form.SparaBtnClick();
    ASSERT_EQ(s.world.logs.rows.size(), 1);
    EXPECT_EQ(s.world.logs.at(0, u"pgm").toInt(), 4);
    EXPECT_EQ(s.world.logs.at(0, u"totbestid").toInt(), 40);
    EXPECT_EQ(s.world.logs.at(0, u"medtid").toInt(), 300);
    EXPECT_EQ(s.world.logs.at(0, u"point").toInt(), 127);
    EXPECT_EQ(s.world.readingAnswers.where(u"reslogid", 501).size(), 20);
}

TEST(ReadingResult, ThePrintoutHoldsTheHeadingTheStudentTheScoreAndEveryAnswer)
{
    ReadingWindow s;
    s.world.train(4, readingWords(), 0, 1, {1100, 1100, 1100, 1100});
    s.form.showResult();
    s.form.UtskriftBtnClick();
    ASSERT_TRUE(s.printed.has_value());
    EXPECT_EQ(s.printed->name, QStringLiteral("ZeResultatReport"));
    EXPECT_FALSE(button(s.form, "PoangBtn")->isEnabled()); // printing scores first
    const QString text = pdfText(*s.printed, QStringLiteral("reading-result"));
    // Saves a picture of the window only when ORVIA_SCREENSHOTS names a folder; the outcome of the
    // test does not depend on it.
    if (const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS"); !shots.isEmpty())
        s.form.grab().save(shots + QStringLiteral("/reading-result-window.png"));
    EXPECT_TRUE(text.contains(QStringLiteral("Elsa Elev - Resultat från övning")));
    EXPECT_TRUE(text.contains(QStringLiteral("Poäng: 127")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bes.tid(tot): 40 sek")));
    EXPECT_TRUE(text.contains(QStringLiteral("Orvia Programmen, Orvia skola")));
    for (const TrainedWord &w : readingWords()) {
        // The word stands twice on its line, each time followed by a one-digit number, and then
        // comes the answer. The two-argument form of arg fills both places of %1 in one pass.
        EXPECT_TRUE(text.contains(QRegularExpression(
            QStringLiteral("\\b%1\\s+\\d\\s+%1\\s+\\d\\s+%2\\s")
                .arg(QRegularExpression::escape(w.word), QRegularExpression::escape(w.answer)))))
            << w.word.toStdString();
    }
}

// Programs 4 and 5 categorise with their fixed codes whatever the exercise stores: one imported
// from a book stores none.
TEST(ReadingResult, OnlyProgramsThreeToFiveCategoriseByTheExercisesCodes)
{
    // The third code belongs to the answer looked at. In program 3 code 30 sets nregeln, 0 leaves
    // the answer without a category, and 7 gives feltypid 1 with no flag. Programs 4 and 5 set
    // felifras and ordforstaelse even when the codes are 0 or say something else, and programs 2
    // and 6 ignore the codes.
    struct Case {
        int program;
        std::array<int, 4> codes;
        const char16_t *flag; // of the 5th word's answer (the third wrong alternative)
        int feltypid;
    } cases[] = {{2, {1, 2, 3, 4}, nullptr, 0},
                 {6, {1, 2, 3, 4}, nullptr, 0},
                 {3, {1, 2, 30, 4}, u"nregeln", 1},
                 {5, {1200, 1200, 1200, 1200}, u"ordforstaelse", 1},
                 {3, {1, 2, 0, 4}, nullptr, 0},
                 {3, {1, 2, 7, 4}, nullptr, 1}, // a positive code without a flag
                 {4, {0, 0, 0, 0}, u"felifras", 1},
                 {5, {0, 0, 0, 0}, u"ordforstaelse", 1},
                 {4, {1200, 30, 20, 1}, u"felifras", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "program " << c.program);
        ReadingWindow s;
        s.world.train(c.program, readingWords(), 0, 1, c.codes);
        s.form.showResult();
        Dataset *answers = s.world.ds(u"MinaZeSvarCDS");
        EXPECT_EQ(answers->valueAt(4, answers->fieldIndex(u"feltypid")).toInt(), c.feltypid);
        for (const QString &f :
             catalogue::spellingErrorFlags() + catalogue::readingOnlyErrorFlags()) {
            const bool set = answers->valueAt(4, answers->fieldIndex(f)).toBool();
            // Goes through both lists of flags, so a second flag set by mistake is found as well.
            // A null c.flag ends the condition early and means that none may be set.
            EXPECT_EQ(set, c.flag && f == QStringView(c.flag)) << f.toStdString();
        }
    }
}

TEST(ReadingResult, HeardOnlyShowsZeroScoresWith200AndSavesIt)
{
    ReadingWindow s;
    s.world.train(2, readingWords(), 1);
    s.form.showResult();
    EXPECT_EQ(labelText(s.form, "VisTidLab"), QStringLiteral("Vis.tid(med): 0 ms"));
    s.form.SparaBtnClick();
    ASSERT_EQ(s.world.logs.rows.size(), 1);
    // The time kept for heard words is 200 in the reading window but 450 in the spelling window,
    // so the two must not share one constant.
    EXPECT_EQ(s.world.logs.at(0, u"medtid").toInt(), 200);
    EXPECT_EQ(s.world.logs.at(0, u"presval").toString(), QStringLiteral("Auditiv"));
}

TEST(ReadingResult, ARefusedSaveKeepsTheWindowAndTheList)
{
    ReadingWindow s;
    s.world.setRemovalWanted(true);
    QList<TrainedWord> words = readingWords(200);
    s.world.train(2, words);
    s.world.logs.refuse = QStringLiteral("Resultatet saknar program.");
    s.form.showResult();
    s.world.dialogs.answerNext(true); // "Vill du spara resultatet?"
    // close returns false when the window refuses its close event. The answer was Yes, the save
    // failed, and closing anyway would have lost the result.
    EXPECT_FALSE(s.form.close());
    EXPECT_TRUE(s.form.isVisible());
    EXPECT_EQ(s.world.dialogs.texts().last(), t::saveFailed);
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 3);
    EXPECT_EQ(s.world.ds(u"MinaZeSvarCDS")->recordCount(), 20);
    s.world.logs.refuse.reset();
    // The same result is saved again without new training, which works only because the refused
    // try left the answers and the to-do list as they were.
    s.form.SparaBtnClick();
    EXPECT_FALSE(s.form.isVisible());
    EXPECT_EQ(s.world.ds(u"AttGoraCDS")->recordCount(), 2); // 90 % under 251 ms
}

TEST(ReadingResult, AStoredResultIsCategorisedOnThePinnedAnswer)
{
    ReadingWindow s;
    s.world.train(4, readingWords(), 0, 1, {1100, 1100, 1100, 1100});
    s.form.showResult();
    s.form.SparaBtnClick();
    s.world.session.ownResultView = true;
    s.world.ds(u"MinResLogCDS")->first();
    s.form.showResult();
    EXPECT_EQ(labelText(s.form, "BesTidLab"), QStringLiteral("Bes.tid(tot): 40 sek"));
    s.form.gridDoubleClicked(1);
    TZeFelKatForm *dialog = s.form.categoryDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog must start from the flags already stored. If its boxes began empty, a category
    // set when the result was built would seem to be missing.
    EXPECT_TRUE(dialog->box(QStringLiteral("felifras"))->isChecked()); // set when it was made
    // Makes row 0 current while the dialog belongs to row 1, so a change written to the current
    // row would end up in the wrong answer.
    s.world.ds(u"MinaZeSvarCDS")->moveTo(1);
    dialog->box(QStringLiteral("felifras"))->setChecked(false);
    // The dialog is still open here, so closing the window must also take in its change before the
    // answers are sent.
    s.form.StangBtnClick();
    EXPECT_EQ(s.world.readingAnswers.at(1, u"feltypid").toInt(), 0);
    EXPECT_FALSE(s.world.readingAnswers.at(1, u"felifras").toBool());
    // Row 0 was a right answer and has stayed without a category although it was current when the
    // box was unticked.
    EXPECT_TRUE(s.world.readingAnswers.at(0, u"feltypid").isNull());
}

} // namespace
} // namespace orvia

/*
 * Drives the spelling runner through whole exercises without a server, a real voice or real time,
 * and checks the prompts, verdicts, tallies, buttons and stored row values it leaves behind. Tests
 * on the runner build a RunnerWorld, start the exercise, fire its timers by hand up to the answer
 * prompt, type an answer and press a button handler directly. The order matters: a verdict exists
 * only after an answer, and a scripted dialog reply has to be queued before the step that asks.
 * The words of one exercise share a session, so a tally read late includes the earlier answers.
 * Smaller tests cover the near-miss rule, the ready dialog and a start that fails.
 */
#include "common/error.h"
#include "platform/ui/focusframe.h"
#include "runnerworld.h"
#include "training/answercheck.h"
#include "training/tinfodlgform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::testing;
using orvia::dataset::Dataset;

namespace {

// The order carries meaning. The first two words are the test words, so "skriva", the third, is
// the first one that stays in the tally. "hus" has a single part while the others have two, which
// lets one list serve for both one-step and two-step presentations. Tests that need a short run
// take the first three with mid(0, 3), which gives two test words and one counted word.
const QList<Word> kWords{
    {QStringLiteral("hus"), {QStringLiteral("hus")}},
    {QStringLiteral("katt"), {QStringLiteral("ka"), QStringLiteral("tt")}},
    {QStringLiteral("skriva"), {QStringLiteral("skri"), QStringLiteral("va")}},
    {QStringLiteral("sommar"), {QStringLiteral("som"), QStringLiteral("mar")}},
    {QStringLiteral("vatten"), {QStringLiteral("vat"), QStringLiteral("ten")}},
    {QStringLiteral("klocka"), {QStringLiteral("klo"), QStringLiteral("cka")}}};

// Enabled states of Inspelning, Ta om, Rätta, Nästa, Avbryt as E or -.
QString buttons(const RunnerWorld &w)
{
    // The string follows the order of the names in the loop, so "---EE" means that only Nästa and
    // Avbryt can be pressed. One comparison then covers five buttons, and a failure prints the
    // whole pattern.
    QString s;
    for (const char *name : {"DigiBtn", "TaOmBtn", "RattaBtn", "NastaBtn", "AvbrytBtn"})
        s += w.button(name)->isEnabled() ? QLatin1Char('E') : QLatin1Char('-');
    return s;
}

// Leaves the runner in the presentation of the next word, or past the end if this was the last
// one. A test that wants to look at the verdict has to call the steps itself, since NastaBtnClick
// moves on from it.
void answerAndNext(RunnerWorld &w, const QString &typed)
{
    w.runToAnswer();
    w.answer(typed);
    w.runner->NastaBtnClick();
}

// What a screen reader was last told: the description of the control in focus.
QString heard(QWidget *window)
{
    // focusWidget() gives the child that holds the window's focus even when the window is not the
    // active one, so this does not depend on the desktop. With no such child the window's own
    // description is used.
    QWidget *focus = window->focusWidget();
    return (focus ? focus : window)->accessibleDescription();
}

} // namespace

TEST(SpellingRunner, PartGroupsFollowThePartsPerStep)
{
    // Groups are pairs of first and last part, counted from 1 and inclusive. Five parts at two per
    // step give 1-2, 3-4 and a last group of one, 5-5; at eight per step they fit into one group,
    // 1-5. An empty part in the middle keeps its place: "a", "", "c" at one per step still takes
    // three steps.
    const struct {
        QStringList parts;
        int perStep;
        QList<QPair<int, int>> groups;
    } cases[] = {
        {{"a", "b", "c", "d", "e"}, 2, {{1, 2}, {3, 4}, {5, 5}}},
        {{"a", "b", "c", "d", "e"}, 8, {{1, 5}}},
        {{"a", "", "c"}, 1, {{1, 1}, {2, 2}, {3, 3}}},
        {{}, 2, {}}, // all parts empty: straight to the prompt after one blank step
    };
    for (const auto &c : cases) {
        RunnerWorld w({{QStringLiteral("ord"), c.parts}}, 0, c.perStep);
        w.startExercise();
        // Before a timer has fired the exercise stands in its opening pause, and in a visual
        // presentation the dot is shown during it.
        EXPECT_TRUE(w.runner->findChild<QLabel *>(QStringLiteral("Punkt"))->isVisible());
        EXPECT_EQ(w.runToAnswer(), c.groups) << c.parts.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(w.runner->keyPreview());
        EXPECT_EQ(w.runner->findChild<QLabel *>(QStringLiteral("SkrivOrdetLab"))->text(),
                  QStringLiteral("Skriv ordet!"));
        EXPECT_TRUE(w.runner->answerEdit()->isVisible());
    }
}

// Compares rendered pixels, because a palette or style sheet can look right in its values and
// still draw a box whose edge cannot be seen.
TEST(SpellingRunner, TheAnswerBoxShowsWhereToTypeOnTheDisplayBackground)
{
    RunnerWorld w({{QStringLiteral("skriva"), {QStringLiteral("skri"), QStringLiteral("va")}}});
    w.startExercise();
    w.runToAnswer();
    QLineEdit *edit = w.runner->answerEdit();
    ASSERT_TRUE(edit->isVisible());
    const QImage box = edit->grab().toImage();
    const QColor background = w.runner->palette().color(QPalette::Window);
    // Nothing has been typed yet, so the centre pixel is the fill of the box and not part of a
    // letter.
    const QColor inside = box.pixelColor(box.width() / 2, box.height() / 2);
    EXPECT_EQ(inside, edit->palette().color(QPalette::Base)) << "the box keeps its colours";
    // Along the left edge, some pixel stands out from the background the box sits on.
    int contrast = 0;
    // The frame may lie a pixel or more in from the edge, so the first four columns at mid height
    // are sampled and the largest difference counts. Lightness runs from 0 to 255, and one column
    // that differs by 60 is enough.
    for (int x = 0; x < 4; ++x) {
        const QColor c = box.pixelColor(x, box.height() / 2);
        contrast = std::max(contrast, std::abs(c.lightness() - background.lightness()));
    }
    EXPECT_GE(contrast, 60) << "the box melts into the background";
}

TEST(SpellingRunner, ChecksTheAnswerExactlyAfterTrimmingOneSpace)
{
    // At most one space is taken from each end: " skriva " is stored as "skriva" and is right,
    // while "  skriva" keeps one leading space and is wrong. A single space trims to nothing and
    // is therefore stored as "Inget svar", just like an empty answer. Case counts, and a near miss
    // such as "skrivva" still gets the verdict wrong.
    const struct {
        const char *typed;
        const char *stored;
        bool right;
    } cases[] = {{"skriva", "skriva", true},     {" skriva ", "skriva", true},
                 {"  skriva", " skriva", false}, {"Skriva", "Skriva", false},
                 {"", "Inget svar", false},      {" ", "Inget svar", false},
                 {"skrivva", "skrivva", false}};
    for (const auto &c : cases) {
        // A new world for each case, so the tally below starts from zero and holds this one
        // answer.
        RunnerWorld w({{QStringLiteral("skriva"), {QStringLiteral("skri"), QStringLiteral("va")}}});
        w.startExercise();
        w.runToAnswer();
        w.answer(QString::fromUtf8(c.typed));
        EXPECT_EQ(w.rowValue(u"vkelevsvar").toString(), QString::fromUtf8(c.stored)) << c.typed;
        const QLabel *verdict = w.runner->findChild<QLabel *>(QStringLiteral("RattFelLab"));
        EXPECT_EQ(verdict->text(), c.right ? QStringLiteral(" Rätt! ") : QStringLiteral(" Fel! "))
            << c.typed;
        EXPECT_TRUE(w.runner->keyPreview()); // F4, F5 and F6 still work after the verdict
        // The only word here is a test word, and the tally counts it all the same. Test words are
        // removed later, on the step to the third word, not left out while they are answered.
        EXPECT_EQ(w.session.tally.correct, c.right ? 1 : 0);
        EXPECT_EQ(w.session.tally.wrong, c.right ? 0 : 1);
        EXPECT_EQ(buttons(w), QStringLiteral("---EE"));
        if (!c.right) {
            EXPECT_EQ(w.runner->part(1)->text(),
                      QStringLiteral("skriva")); // the whole word is shown
        }
    }
}

// A near miss is the right word with one letter written twice, as "skrivva" for "skriva" or
// "bååtar" for "båtar". An extra letter that repeats no neighbour ("sjkriva"), a lost letter
// ("skiva"), a swapped pair ("klocak") and a replaced letter ("hos") are all plain errors. The
// cases with å check that letters are compared and not bytes of UTF-8.
TEST(NearMiss, Table)
{
    const struct {
        const char *answer;
        const char *word;
        bool near;
    } cases[] = {
        {"skrivva", "skriva", true},  {"skrv", "skriva", false},   {"skiva", "skriva", false},
        {"skriv", "skriva", false},   {"hos", "hus", false},       {"hus", "hus", false},
        {"sjkriva", "skriva", false}, {"klocak", "klocka", false}, {"vattne", "vatten", false},
        {"båtar", "båtar", true},     {"bååtar", "båtar", true}};
    for (const auto &c : cases)
        EXPECT_EQ(isNearMiss(QString::fromUtf8(c.answer), QString::fromUtf8(c.word)), c.near)
            << c.answer;
}

// Follows one exercise through five words, because both the history and the tally build on the
// answers before. The outcome is 2 for right at once and 1 for a near miss or for right after a
// retake.
TEST(SpellingRunner, OutcomesAndTheTallyWithoutTestWords)
{
    RunnerWorld w(kWords, 0, 8, 100, 600);
    w.startExercise();
    answerAndNext(w, QStringLiteral("hus")); // test word 1
    w.runToAnswer();
    w.answer(QStringLiteral("x")); // test word 2
    EXPECT_EQ(w.session.tally.answered, 2);
    // Word 3 clears what the test words counted.
    w.runner->NastaBtnClick();
    // The clearing happens in the press of Nästa that leads to word 3, before that word is
    // answered.
    EXPECT_EQ(w.session.tally.answered, 0);
    w.runToAnswer();
    w.answer(QStringLiteral("skrivva")); // near miss: outcome 1
    EXPECT_EQ(w.session.history.newest(), 1);
    w.runner->NastaBtnClick();

    // Right after one retake: outcome 1, f5 = 1.
    w.runToAnswer();
    // The retake presents the same word again from the pause, so the timers have to be run to the
    // prompt a second time before an answer is accepted.
    w.runner->TaOmBtnClick();
    w.runToAnswer();
    w.answer(QStringLiteral("sommar"));
    EXPECT_EQ(w.session.history.newest(), 1);
    EXPECT_EQ(w.rowValue(u"f5").toInt(), 1);
    w.runner->NastaBtnClick();

    w.runToAnswer();
    w.answer(
        QStringLiteral("vatten")); // right at once: outcome 2, and the first adaptation at order 5
    EXPECT_EQ(w.session.history.newest(), 2);
    // The three counted words are skriva, sommar and vatten. The near miss is among the wrong ones
    // although its outcome is 1, so outcome and verdict have to be kept apart.
    EXPECT_EQ(w.session.tally.answered, 3);
    EXPECT_EQ(w.session.tally.correct, 2);
    EXPECT_EQ(w.session.tally.wrong, 1);
    EXPECT_EQ(w.session.tally.f5, 1);
    // History 2,1,1 = 4: no change. The display time is stored with the answer.
    EXPECT_EQ(w.runner->displayTime(), 600);
    EXPECT_EQ(w.rowValue(u"vistid").toInt(), 600);
}

// With presentation 1 the word is only heard. One firing of the pause timer leads straight to the
// answer prompt, with no display timer in between, which is why this test does not use
// runToAnswer.
TEST(SpellingRunner, AuditoryOnlySpeaksAndNeverShows)
{
    RunnerWorld w(kWords, 1);
    w.startExercise();
    EXPECT_FALSE(w.runner->findChild<QLabel *>(QStringLiteral("Punkt"))->isVisible());
    // isVisibleTo asks whether the label would show inside the runner, so the answer does not
    // hinge on whether the window itself is on screen.
    EXPECT_FALSE(
        w.runner->findChild<QLabel *>(QStringLiteral("LTidsval"))->isVisibleTo(w.runner.get()));
    EXPECT_EQ(buttons(w), QStringLiteral("-----")); // "Nästa" waits while a test word is heard
    w.timer("Paustimer")->fire();
    EXPECT_FALSE(w.timer("Timer1")->isActive());
    EXPECT_TRUE(w.runner->keyPreview());
    EXPECT_EQ(w.speech.spoken, QStringList{QStringLiteral("hus")});
    w.answer(QStringLiteral("hus"));
    // No word was displayed, so 0 is stored and not the 600 ms the exercise is set up with.
    EXPECT_EQ(w.rowValue(u"vistid").toInt(), 0);
}

TEST(SpellingRunner, RecordedSpeechWhenPreferredAndThere)
{
    RunnerWorld w(kWords, 2);
    // Only the first word has a recording. That makes the second word, "katt", the case where
    // recordings are preferred but missing.
    w.recordings.files = {QStringLiteral("hus.wav")};
    w.speech.recordingsFirstValue = true;
    w.startExercise();
    w.runToAnswer();
    // The two lists keep two paths apart: "said" is filled when the runner presents the word,
    // "played" when the user asks for the recording with its button. The press is also counted in
    // f4.
    EXPECT_EQ(w.recordings.said, QStringList{QStringLiteral("hus.wav")});
    EXPECT_TRUE(w.speech.spoken.isEmpty());
    EXPECT_EQ(buttons(w),
              QStringLiteral("EEE--")); // a recording exists; "Nästa" waits for a heard test word
    w.runner->DigiBtnClick();
    EXPECT_EQ(w.recordings.played, QStringList{QStringLiteral("hus.wav")});
    EXPECT_EQ(w.rowValue(u"f4").toInt(), 1);
    // The typed text is spoken by the synthesis even though recordings are preferred, since a
    // recording exists for the right word and not for what the student wrote. The press is counted
    // in f6.
    w.runner->answerEdit()->setText(QStringLiteral("hu"));
    w.runner->DittSvarBtnClick();
    EXPECT_EQ(w.speech.spoken.last(), QStringLiteral("hu"));
    EXPECT_EQ(w.rowValue(u"f6").toInt(), 1);
    EXPECT_EQ(w.runner->soundContainer().left(6), QStringLiteral("ljud42"));

    // Without the recording the synthesis speaks, with priority or not.
    w.runner->answerEdit()->clear();
    w.runner->DittSvarBtnClick(); // an empty answer speaks nothing
    EXPECT_EQ(w.speech.spoken.size(), 1);
    w.answer(QStringLiteral("hus"));
    w.runner->NastaBtnClick();
    w.runToAnswer();
    EXPECT_EQ(w.speech.spoken.last(), QStringLiteral("katt"));
}

// The recording is found when it is looked for but fails when it is fetched, so the check
// beforehand is not enough. The student gets one message, hears the word anyway and can answer;
// the recording button is off afterwards.
TEST(SpellingRunner, AFailedRecordingIsReportedAndTheSynthesisSpeaksInstead)
{
    RunnerWorld w(kWords, 1);
    w.recordings.files = {QStringLiteral("hus.wav")};
    w.recordings.downloadFails = true;
    w.speech.recordingsFirstValue = true;
    w.startExercise();
    w.timer("Paustimer")->fire();
    ASSERT_EQ(w.dialogs.shown().size(), 1);
    EXPECT_TRUE(w.dialogs.shown()[0].text.startsWith(QStringLiteral("Inspelningen kunde inte")));
    EXPECT_EQ(w.speech.spoken, QStringList{QStringLiteral("hus")});
    EXPECT_TRUE(w.runner->keyPreview()); // the answer prompt came
    EXPECT_FALSE(w.button("DigiBtn")->isEnabled());
}

// speak() lets clicks through while it waits, so the code after it may resume in a presentation
// that has already been closed or replaced. It has to notice this and stop, otherwise it would
// start timers or open the prompt on behalf of the old presentation.
TEST(SpellingRunner, AWaitForTheVoiceThatReturnsIntoAnInterruptedPresentationStops)
{
    // Closed while the word is spoken: nothing of the old presentation starts again.
    {
        RunnerWorld w(kWords, 2);
        w.startExercise();
        // ScriptedSpeech clears the callback before it runs it, so it acts in one wait only and
        // cannot call itself again.
        w.speech.whileSpeaking = [&] { w.runner->close(); };
        w.timer("Paustimer")->fire();
        EXPECT_FALSE(w.runner->isVisible());
        EXPECT_FALSE(w.timer("Timer1")->isActive());
    }
    // A second "Ta om" while the retake is spoken: the answer prompt does not come early.
    {
        RunnerWorld w(kWords, 1);
        w.startExercise();
        w.runToAnswer();
        w.runner->TaOmBtnClick();
        // Set after the first retake has begun, so that it is the retake's wait that is
        // interrupted and not the first presentation's. Together the two presses make f5 equal to
        // 2.
        w.speech.whileSpeaking = [&] { w.runner->TaOmBtnClick(); };
        w.timer("Paustimer")->fire();
        EXPECT_FALSE(w.runner->keyPreview());
        EXPECT_TRUE(w.timer("Paustimer")->isActive()); // the newest presentation goes on
        EXPECT_EQ(w.rowValue(u"f5").toInt(), 2);
    }
}

TEST(SpellingRunner, ClosingAsksOnlyAfterTheTestWords)
{
    {
        // Closed during the first word nothing has been counted, so there is no result to offer
        // and the window goes without a question.
        RunnerWorld w(kWords);
        w.startExercise();
        w.runner->close();
        EXPECT_TRUE(w.dialogs.shown().isEmpty());
    }
    RunnerWorld w(kWords);
    w.startExercise();
    answerAndNext(w, QStringLiteral("hus"));
    answerAndNext(w, QStringLiteral("katt"));
    w.runToAnswer();
    w.answer(QStringLiteral("skriva"));
    // The reply is queued first because the question comes up inside AvbrytBtnClick, which does
    // not return until it has been answered.
    w.dialogs.answerNext(true);
    w.runner->AvbrytBtnClick();
    EXPECT_EQ(w.dialogs.texts(),
              QStringList{QStringLiteral("Övningen är slut! Vill du se resultatet?")});
    EXPECT_EQ(w.resultShown, 1);
}

TEST(SpellingRunner, AScreenReaderIsToldEachShownGroupThePromptAndTheVerdict)
{
    RunnerWorld w(kWords.mid(0, 3), 0, 1);
    QStringList groups;
    // Read at the moment of the signal, because the description is replaced with each group and
    // only the last would be left once the prompt is up.
    QObject::connect(w.runner.get(), &TVisaForm::groupShown, w.runner.get(),
                     [&] { groups << heard(w.runner.get()); });
    w.startExercise();
    answerAndNext(w, QStringLiteral("hus"));
    // The groups of "hus" were collected on the way here and would otherwise stand before "ka" and
    // "tt".
    groups.clear();
    w.runToAnswer();
    EXPECT_EQ(groups, (QStringList{QStringLiteral("ka"), QStringLiteral("tt")}));
    EXPECT_EQ(w.runner->focusWidget(), w.runner->answerEdit());
    EXPECT_EQ(heard(w.runner.get()), QStringLiteral("Skriv ordet!"));

    w.answer(QStringLiteral("kat"));
    EXPECT_EQ(heard(w.runner.get()), QStringLiteral("Fel! Rätt svar: katt"));
    // The answer box no longer carries what was said to it.
    EXPECT_EQ(w.runner->answerEdit()->accessibleDescription(), QString());
    w.runner->NastaBtnClick();
    w.runToAnswer();
    w.answer(QStringLiteral("skriva"));
    EXPECT_EQ(heard(w.runner.get()), QStringLiteral("Rätt!"));
}

TEST(SpellingRunner, SpacingAndHighContrastFromTheDisplaySettings)
{
    // Measures from the top of the first part label to the top of the answer box. The absolute
    // positions say little, so the test compares this distance between a world without display
    // settings and one with them.
    const auto answerGap = [](RunnerWorld &w) {
        w.startExercise();
        return w.runner->answerEdit()->y() -
               w.runner->findChild<QLabel *>(QStringLiteral("OD1"))->y();
    };
    RunnerWorld plain(kWords.mid(0, 3));
    const int plainGap = answerGap(plain);
    EXPECT_FALSE(plain.runner->property(ui::FocusFrame::kThickProperty).toBool());

    RunnerWorld w(kWords.mid(0, 3));
    Dataset *display = w.module.dataset(u"PlatBerIniCDS");
    // The row is posted before the exercise starts, so the start can read it. The two colours are
    // there to be overruled: with contrast 2 the window turns black and the letters white,
    // whatever backcolor and ofcolor hold.
    display->append();
    display->setInteger(u"program", 1);
    display->setInteger(u"backcolor", 0xCCFFFF);
    display->setInteger(u"ofcolor", 0x0000FF);
    display->setInteger(u"bokstavsavst", 150);
    display->setInteger(u"radavst", 200);
    display->setInteger(u"kontrast", 2);
    display->post();
    const int spacedGap = answerGap(w);
    auto *part = w.runner->findChild<QLabel *>(QStringLiteral("OD1"));
    EXPECT_EQ(part->font().letterSpacing(), 150);
    // Twice the line spacing: a whole line more between the word and the answer box.
    EXPECT_EQ(spacedGap - plainGap, QFontMetrics(part->font()).height());
    EXPECT_EQ(w.runner->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(part->styleSheet().contains(QStringLiteral("#ffffff")));
    EXPECT_TRUE(w.runner->property(ui::FocusFrame::kThickProperty).toBool());
}

TEST(ReadyDialog, ReadAloudSaysTheQuestionAndTheText)
{
    TInfoDlgForm ready;
    ready.setWordCount(12);
    auto *button = ready.findChild<QPushButton *>(QStringLiteral("LasUppBtn"));
    // The dialog is not shown in this test, so isVisible() would be false in both states.
    // isHidden() tells whether the button itself has been hidden.
    EXPECT_TRUE(button->isHidden()); // without speech there is nothing to press
    QStringList said;
    ready.setReadAloud([&](const QString &text) { said << text; });
    EXPECT_FALSE(button->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(said, QStringList{QStringLiteral("Är du beredd? Övningen består av 12 ord. De två "
                                               "första är testord som inte räknas med i "
                                               "resultatet.")});
    EXPECT_EQ(ready.result(), 0); // the dialog stays for the answer
}

// The question comes from Nästa on the last word, without Avbryt. Saying no skips the result
// window but still closes the runner.
TEST(SpellingRunner, TheLastNextOffersTheResult)
{
    RunnerWorld w(kWords.mid(0, 3));
    w.startExercise();
    answerAndNext(w, QStringLiteral("hus"));
    answerAndNext(w, QStringLiteral("katt"));
    w.dialogs.answerNext(false);
    answerAndNext(w, QStringLiteral("skriva"));
    EXPECT_EQ(w.dialogs.texts().size(), 1);
    EXPECT_EQ(w.resultShown, 0);
    EXPECT_FALSE(w.runner->isVisible());
}

TEST(SpellingRunner, TheCorrectionRunVisitsTheWrongWords)
{
    for (const bool fixEverything : {true, false}) {
        RunnerWorld w(kWords);
        w.startExercise();
        // The question arrives with the sixth Nästa, inside the loop below, so the reply has to
        // wait in the queue from here.
        w.dialogs.answerNext(false); // after the last word: no result window now
        // "skrva" and "vaten" are wrong, and they are words 3 and 5. Four answers are counted: six
        // words less the two test words.
        for (const char *typed : {"hus", "katt", "skrva", "sommar", "vaten", "klocka"})
            answerAndNext(w, QString::fromUtf8(typed));
        // Forgets the question of the first run, so that the last check in the loop sees only what
        // the correction run asked.
        w.dialogs.clear();
        EXPECT_EQ(w.session.tally.answered, 4);

        // Both flags are set before the correction run starts. allCorrected begins as true and
        // falls with a wrong answer, so a run with both words right leaves it standing.
        w.session.correctionRun = true;
        w.session.allCorrected = true;
        const SessionTally before = w.session.tally;
        w.runner->startCorrectionRun();
        QStringList visited;
        // The runner clears the flag itself after the last wrong word; that ends the loop.
        while (w.session.correctionRun) {
            w.runToAnswer();
            const QString word = w.rowValue(u"helord").toString();
            visited << word;
            w.answer(fixEverything || word == u"skriva" ? word : QStringLiteral("fel"));
            // A right answer leaves Ta om disabled. After a wrong one it can be pressed, so the
            // word can be tried again before going on.
            EXPECT_EQ(buttons(w), w.runner->answerEdit()->text() == word ? QStringLiteral("--EEE")
                                                                         : QStringLiteral("-EEEE"));
            w.runner->NastaBtnClick();
        }
        // A word answered wrongly again is not put back in the queue: "vatten" comes once in the
        // second pass too, and only allCorrected tells the two passes apart.
        EXPECT_EQ(visited, (QStringList{QStringLiteral("skriva"), QStringLiteral("vatten")}));
        EXPECT_EQ(w.session.allCorrected, fixEverything);
        EXPECT_EQ(w.correctionEnded, 1);
        EXPECT_EQ(w.session.tally.answered, before.answered);
        EXPECT_EQ(w.session.tally.wrong, before.wrong);
        EXPECT_TRUE(w.dialogs.shown().isEmpty()); // no closing question
    }
}

TEST(SpellingRunner, CancellingTheReadyDialogClosesTheWindow)
{
    RunnerWorld w(kWords);
    // Plays the student who answers no to the ready question.
    w.ready = false;
    w.startExercise();
    EXPECT_FALSE(w.runner->isVisible());
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(w.runner->part(k)->isVisibleTo(w.runner.get()))
            << k; // nothing behind the dialog
    EXPECT_FALSE(w.timer("Paustimer")->isActive());
    EXPECT_EQ(TInfoDlgForm::textFor(6),
              QStringLiteral("Övningen består av 6 ord. De två första är testord som inte räknas "
                             "med i resultatet."));
}

namespace {

// Fails in open(), which is where a dataset fetches its rows, so a load through it throws as it
// would on a lost connection.
struct FailingProvider final : dataset::DatasetProvider {
    dataset::Table open(const dataset::Params &) override
    {
        throw Error(QStringLiteral("Error receiving data: (10054) Connection reset by peer."));
    }
    dataset::ApplyResult apply(const dataset::Delta &) override { return {}; }
};

} // namespace

TEST(ExerciseStart, AnExerciseWithoutWordsIsRefusedInSwedish)
{
    RunnerWorld w({});
    // Puts the to-do list on its row first, as start() is called directly here.
    w.module.dataset(u"AttGoraCDS")->first();
    // Caught by hand because the message matters as well as the type: the student is to read it in
    // Swedish.
    try {
        w.start->start();
        FAIL() << "an empty exercise started";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Övningen har inga ord")));
    }
    EXPECT_FALSE(w.runner->isVisible());
    // A null pointer means that no override cursor is left, so the wait cursor does not stay on
    // after a refused start.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ExerciseStart, AFailedLoadGivesTheCursorBack)
{
    RunnerWorld w(kWords);
    FailingProvider failing;
    // Exchanged after the world has been set up, so the failure strikes the load of the words and
    // nothing before it.
    w.module.dataset(u"GetOvnOrdCDS")->setProvider(&failing);
    w.module.dataset(u"AttGoraCDS")->first();
    EXPECT_THROW(w.start->start(), Error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w.runner->isVisible());
}

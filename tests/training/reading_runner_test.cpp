/*
 * Runs the reading exercise window through whole presentations, with timers fired on demand and a
 * clock the tests move themselves. startExercise begins a presentation, runToAlternatives fires
 * its timers in turn until the alternatives show, an answer is written to the word's row and the
 * session tally, and NastaBtnClick goes on to the next word. An answer given before the
 * alternatives are up is ignored, so that order matters. The first two words are test words, whose
 * answers are dropped from the tally when the counted words begin.
 */
#include "readingworld.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::testing;

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The alternatives become the fields od1_ratt, od2 and so on in the order given, so the first one
// is the right answer wherever a test reads od1_ratt. An empty string keeps its place as an empty
// field.
Word word(const char *helord, std::initializer_list<const char *> alternatives)
{
    Word w{s(helord), {}};
    for (const char *a : alternatives)
        w.parts << s(a);
    return w;
}

// "hus" and "bil" come first and so serve as test words. Tests cut the list with mid(0, n), which
// leaves n - 2 counted words. The four alternatives of a word differ, so looking up a slot by its
// text gives one answer.
const QList<Word> kWords{
    word("hus", {"hus", "hos", "hud", "mus"}),     word("bil", {"bil", "byl", "pil", "bild"}),
    word("sol", {"sol", "sal", "sul", "sko"}),     word("båt", {"båt", "bot", "båg", "bat"}),
    word("träd", {"träd", "trä", "tråd", "trad"}), word("snö", {"snö", "sno", "snå", "sjö"}),
    word("fisk", {"fisk", "fiks", "disk", "fick"})};

// Enabled states of Inspelning, Ta om, Nästa, Avbryt as E or -.
QString buttons(const ReadingWorld &w)
{
    QString states;
    // The order of the names fixes the places of the letters: "-EE-" means that Ta om and Nästa
    // are on and the other two off.
    for (const char *name : {"DigiBtn", "TaOmBtn", "NastaBtn", "AvbrytBtn"})
        states += w.button(name)->isEnabled() ? QLatin1Char('E') : QLatin1Char('-');
    return states;
}

// Answers one word and moves on. The wrong answer is taken from od2, so the word needs a second
// alternative that differs from the first.
void answerAndNext(ReadingWorld &w, bool right)
{
    w.runToAlternatives();
    const QString correct = w.rowValue(u"od1_ratt").toString();
    w.choose(right ? correct : w.rowValue(u"od2").toString());
    w.runner->NastaBtnClick();
}

QString heard(QWidget *window)
{
    // focusWidget gives the child that last received focus within this window, even when the
    // window is not the active one, so the result does not depend on the desktop.
    QWidget *focus = window->focusWidget();
    return (focus ? focus : window)->accessibleDescription();
}

QColor background(const QLabel *l)
{
    return l->palette().color(QPalette::Window);
}

QColor foreground(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

} // namespace

TEST(ReadingRunner, TheTimelineOfEachPresentation)
{
    // pres selects how the word is given: 0 shows it, 1 says it, 2 does both. timers is the order
    // in which the timers fire. A word that is only said needs no display time, so Timer1 and the
    // second MellanTimer drop out.
    const struct {
        int pres;
        QStringList timers;
        bool fixation;
        bool wordShown;
        QStringList spoken;
    } cases[] = {
        {0, {"Paustimer", "MellanTimer", "Timer1", "MellanTimer"}, true, true, {}},
        {1, {"Paustimer", "MellanTimer"}, false, false, {"hus"}},
        {2, {"Paustimer", "MellanTimer", "Timer1", "MellanTimer"}, true, true, {"hus"}},
    };
    for (const auto &c : cases) {
        ReadingWorld w(kWords, readingSetup(2, c.pres));
        int shown = 0;
        // Connected before the start and checked inside the signal, since the word is hidden again
        // by the time runToAlternatives returns.
        QObject::connect(w.runner.get(), &TZeVisaForm::wordShown, [&] {
            ++shown;
            EXPECT_EQ(w.runner->wordLabel()->text(), QStringLiteral("hus"));
            EXPECT_TRUE(w.runner->wordLabel()->isVisible());
            EXPECT_EQ(w.timer("Timer1")->interval(), 600); // the display time
        });
        w.startExercise();
        EXPECT_EQ(w.label("Punkt")->isVisible(), c.fixation) << c.pres;
        EXPECT_EQ(w.timer("Paustimer")->interval(), 600);
        EXPECT_EQ(w.timer("MellanTimer")->interval(), 600);
        // Nästa is already on during a test word that is only shown, but not when sound is part of
        // the presentation.
        EXPECT_EQ(buttons(w), c.pres == 0 ? QStringLiteral("--E-") : QStringLiteral("----"));
        w.runner->takeAnswer(1); // not while the word is presented
        EXPECT_TRUE(w.rowValue(u"vkelevsvar").isNull());

        EXPECT_EQ(w.runToAlternatives(), c.timers) << c.pres;
        EXPECT_EQ(shown, c.wordShown ? 1 : 0);
        EXPECT_FALSE(w.label("Punkt")->isVisible());
        EXPECT_FALSE(w.runner->wordLabel()->isVisible());
        EXPECT_EQ(w.speech.spoken, c.spoken);
        EXPECT_EQ(w.runner->alternativesCount(), 4);
        QStringList texts;
        // There are five slots; "hus" has four alternatives, so the fifth slot and its number stay
        // hidden.
        for (int slot = 1; slot <= 5; ++slot) {
            EXPECT_EQ(w.runner->alternative(slot)->isVisible(), slot <= 4);
            EXPECT_EQ(w.runner->numberLabel(slot)->isVisible(), slot <= 4);
            if (slot <= 4) {
                texts << w.slotText(slot);
                EXPECT_EQ(w.runner->numberLabel(slot)->x(), w.runner->alternative(slot)->x());
            }
        }
        // The slots are shuffled, so the texts are compared in sorted order.
        texts.sort();
        EXPECT_EQ(texts, (QStringList{"hos", "hud", "hus", "mus"}));
        EXPECT_EQ(buttons(w), c.pres == 0 ? QStringLiteral("-EE-") : QStringLiteral("-E--"));

        w.choose(QStringLiteral("hus"));
        // A word that was only said was never on screen, so its display time is stored as 0 and
        // the two time labels are hidden.
        EXPECT_EQ(w.rowValue(u"vistid").toInt(), c.pres == 1 ? 0 : 600);
        EXPECT_EQ(w.label("LTidsval")->isVisibleTo(w.runner.get()), c.pres != 1);
        EXPECT_EQ(w.label("LTidstyr")->isVisibleTo(w.runner.get()), c.pres != 1);
    }
}

TEST(ReadingRunner, EmptyFieldsLoseNoAlternativeAndTheErrorCodeFollowsTheField)
{
    // Error codes of fields 2 to 5, so field n uses index n - 2. "oh" in field 3 gives stored[1] =
    // 20 and "och." in field 5 gives stored[3] = 1000. A right answer has no code. Programs 4 and
    // 5 expect 1100 and 1200 instead of the stored codes.
    const std::array<QVariant, 4> stored{1, 20, QVariant(), 1000};
    const struct {
        int program;
        const char *chosen;
        QVariant code;
    } cases[] = {
        {3, "oh", 20},     {3, "och.", 1000}, {3, "och", QVariant()}, {6, "oh", 20},
        {2, "och.", 1000}, {4, "oh", 1100},   {5, "och.", 1200},
    };
    for (const auto &c : cases) {
        ExerciseSetup setup = readingSetup(c.program);
        setup.codes = stored;
        // Fields 2 and 4 are empty, between alternatives that must still be shown.
        ReadingWorld w({word("och", {"och", "", "oh", "", "och."})}, setup);
        w.startExercise();
        w.runToAlternatives();
        ASSERT_EQ(w.runner->alternativesCount(), 3) << c.program;
        for (const char *text : {"och", "oh", "och."})
            EXPECT_GT(w.slotOf(s(text)), 0) << text;
        EXPECT_FALSE(w.runner->alternative(4)->isVisible());
        // The slot remembers the field number 5, not the place 3 among the alternatives that have
        // text; the error code would come out wrong otherwise.
        EXPECT_EQ(w.runner->fieldInSlot(w.slotOf(QStringLiteral("och."))), 5);
        w.choose(s(c.chosen));
        EXPECT_EQ(w.rowValue(u"vkelevsvar").toString(), s(c.chosen));
        EXPECT_EQ(w.rowValue(u"feltypid"), c.code) << c.program << " " << c.chosen;
    }
}

TEST(ReadingRunner, AnswersAreWrittenColouredAndTheTestWordsDropped)
{
    ExerciseSetup setup = readingSetup(3);
    setup.pressFactor = 40;
    // Four words give two test words and two counted ones, hence "av 2" in both headings below.
    ReadingWorld w(kWords.mid(0, 4), setup);
    w.startExercise();
    EXPECT_EQ(w.runner->windowTitle(), QStringLiteral("Träning - Vanliga ord"));
    EXPECT_EQ(w.label("LBokOvn")->text(), QStringLiteral("Övning: Vanliga ord"));
    EXPECT_EQ(w.label("LTidstyr")->text(), QStringLiteral("Tidstyrning: På (40%)"));
    EXPECT_EQ(w.label("LTidsval")->text(), QStringLiteral("Visningstid: 600 ms"));
    EXPECT_EQ(w.label("Label1")->text() + w.label("Label5")->text(),
              QStringLiteral("Testord1 av 2"));

    // Right: only the chosen slot turns lime green.
    w.runToAlternatives();
    const int right = w.slotOf(QStringLiteral("hus"));
    // The right slot is written to the row when the alternatives are placed, before there is an
    // answer.
    EXPECT_EQ(w.rowValue(u"zerattpos").toInt(), right);
    w.runner->takeAnswer(right);
    EXPECT_EQ(w.rowValue(u"zesvarpos").toInt(), right);
    EXPECT_EQ(w.rowValue(u"zevisat").toString(), QStringLiteral("hus"));
    EXPECT_EQ(w.rowValue(u"zerattsvar").toString(), QStringLiteral("hus"));
    EXPECT_EQ(w.rowValue(u"vistid").toInt(), 600);
    EXPECT_EQ(background(w.runner->alternative(right)), QColor(0, 255, 0));
    EXPECT_EQ(foreground(w.runner->alternative(right)), QColor(Qt::black));
    EXPECT_EQ(buttons(w), QStringLiteral("--EE"));
    // Picks a slot that is shown and is not the one already chosen, so a second answer getting
    // through would change zesvarpos.
    w.runner->takeAnswer(right == 1 ? 2 : 1); // one answer a presentation
    EXPECT_EQ(w.rowValue(u"zesvarpos").toInt(), right);
    w.runner->NastaBtnClick();

    // Wrong: the chosen one red with white text, the right one lime green.
    w.runToAlternatives();
    const int chosen = w.slotOf(QStringLiteral("pil"));
    const int correct = w.slotOf(QStringLiteral("bil"));
    w.runner->takeAnswer(chosen);
    EXPECT_EQ(w.rowValue(u"vkelevsvar").toString(), QStringLiteral("pil"));
    EXPECT_EQ(background(w.runner->alternative(chosen)), QColor(Qt::red));
    EXPECT_EQ(foreground(w.runner->alternative(chosen)), QColor(Qt::white));
    EXPECT_EQ(background(w.runner->alternative(correct)), QColor(0, 255, 0));
    // Test words do count in the tally while they last.
    EXPECT_EQ(w.session.tally.answered, 2);
    EXPECT_EQ(w.session.tally.wrong, 1);

    // The first counted word: the test words' answers go; its controls wait.
    w.runner->NastaBtnClick();
    EXPECT_EQ(w.session.tally.answered, 0);
    EXPECT_EQ(w.session.tally.wrong, 0);
    EXPECT_EQ(w.label("Label1")->text() + w.label("Label5")->text(),
              QStringLiteral("Ord nr: 1 av 2"));
    EXPECT_EQ(buttons(w), QStringLiteral("----"));
    for (int slot = 1; slot <= 4; ++slot) // the colours of the word before are gone
        EXPECT_EQ(background(w.runner->alternative(slot)),
                  w.runner->palette().color(QPalette::Window));
    w.runToAlternatives();
    // Nästa stays off for a counted word until it is answered, so it cannot be skipped; during the
    // test words it was on.
    EXPECT_EQ(buttons(w), QStringLiteral("-E--"));
    w.choose(QStringLiteral("sol"));
    EXPECT_EQ(w.session.tally.answered, 1);
    EXPECT_EQ(w.session.tally.correct, 1);
}

TEST(ReadingRunner, AScreenReaderIsToldTheWordTheAlternativesAndTheVerdict)
{
    ReadingWorld w(kWords.mid(0, 3), readingSetup(3));
    QString whenShown;
    QWidget *focusWhenShown = nullptr;
    // The description is replaced once the alternatives show, so the text and the focus are saved
    // at the moment the word appears.
    QObject::connect(w.runner.get(), &TZeVisaForm::wordShown, w.runner.get(), [&] {
        whenShown = heard(w.runner.get());
        focusWhenShown = w.runner->focusWidget();
    });
    w.startExercise();
    w.runToAlternatives();
    EXPECT_EQ(whenShown, QStringLiteral("hus"));
    // On the words, where the arrows move nothing (the speech sliders had it before).
    EXPECT_EQ(focusWhenShown, w.runner->findChild<QWidget *>(QStringLiteral("WordPanel")));
    // The expected text follows the shuffled slots, in the form "1 hus, 2 mus, ...", so the
    // numbers heard are the keys to press.
    QStringList numbered;
    for (int slot = 1; slot <= 4; ++slot)
        numbered << QString::number(slot) + QLatin1Char(' ') + w.slotText(slot);
    EXPECT_EQ(heard(w.runner.get()), numbered.join(QStringLiteral(", ")));
    w.choose(QStringLiteral("mus"));
    EXPECT_EQ(heard(w.runner.get()), QStringLiteral("Fel! Rätt svar: hus"));
    w.runner->NastaBtnClick();
    w.runToAlternatives();
    w.choose(QStringLiteral("bil"));
    EXPECT_EQ(heard(w.runner.get()), QStringLiteral("Rätt!"));
}

TEST(ReadingRunner, SpacingAndHighContrastFromTheDisplaySettings)
{
    // Starts the exercise and returns the distance from the top of the word to the top of the
    // first alternative. Display settings have to be posted before it is called.
    const auto rowGap = [](ReadingWorld &w) {
        w.startExercise();
        w.runToAlternatives();
        return w.runner->alternative(1)->y() - w.runner->wordLabel()->y();
    };
    ReadingWorld plain(kWords.mid(0, 3), readingSetup(3));
    const int plainGap = rowGap(plain);

    ReadingWorld w(kWords.mid(0, 3), readingSetup(3));
    dataset::Dataset *display = w.module.dataset(u"PlatBerIniCDS");
    display->append();
    display->setInteger(u"program", 3);
    display->setInteger(u"ofcolor", 0x0000FF);
    display->setInteger(u"bokstavsavst", 120);
    display->setInteger(u"radavst", 300);
    display->setInteger(u"kontrast", 1);
    display->post();
    const int spacedGap = rowGap(w);
    const QFont font = w.runner->alternative(1)->font();
    EXPECT_EQ(font.letterSpacing(), 120);
    // Line spacing is a percentage: 300 against the plain 100 adds (300 - 100) / 100 = 2 font
    // heights.
    EXPECT_EQ(spacedGap - plainGap, 2 * QFontMetrics(font).height());
    // With kontrast at 1 the colours are black on white, and the stored ofcolor has no effect on
    // them.
    EXPECT_EQ(w.runner->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(w.runner->alternative(1)->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST(ReadingRunner, DecisionTimeRunsOnTheMonotonicClockFromTheAlternatives)
{
    // The row keeps milliseconds, the tally tenths rounded half to even: 2050 ms is 20.5 and
    // becomes 20, while 6150 ms is 61.5 and becomes 62. F5 throws away the 4000 ms before it,
    // leaving 2000. Ta om keeps them, so 4000 + 2150 = 6150. The second case is just over an hour,
    // so time that wrapped at the hour would show.
    const struct {
        const char *name;
        std::function<void(ReadingWorld &)> before; // after the alternatives show
        qint64 answerAfter;
        int expected;
        int tenths;
    } cases[] = {
        {"at once", {}, 4000, 4000, 40},
        {"hours count", {}, 3'601'500, 3'601'500, 36015},
        {"halves to even", {}, 2050, 2050, 20},
        {"F5 adds nothing",
         [](ReadingWorld &w) {
             w.now += 4000;
             QTest::keyClick(w.runner.get(), Qt::Key_F5);
             w.runToAlternatives();
         },
         2000, 2000, 20},
        {"Ta om adds its time",
         [](ReadingWorld &w) {
             w.now += 4000;
             w.runner->TaOmBtnClick();
             w.runToAlternatives();
         },
         2150, 6150, 62},
    };
    for (const auto &c : cases) {
        ReadingWorld w(kWords);
        w.startExercise();
        w.now += 99'000; // the fixation and the word take time that is not the decision's
        w.runToAlternatives();
        // The cases without a step in between hold an empty function, which must not be called.
        if (c.before)
            c.before(w);
        w.now += c.answerAfter;
        w.choose(QStringLiteral("hus"));
        EXPECT_EQ(w.rowValue(u"zebeslutstid").toInt(), c.expected) << c.name;
        EXPECT_EQ(w.session.tally.decisionTenths, c.tenths) << c.name;
    }
}

TEST(ReadingRunner, NumberKeysAndClicksOnlyForShownAlternatives)
{
    // The middle word has neither text nor alternatives; the words around it have two each, so
    // keys 3 and up have no slot there.
    ReadingWorld w({word("ja", {"ja", "jo"}), word("", {}), word("nej", {"nej", "nu"})});
    w.startExercise();
    QTest::keyClick(w.runner.get(), Qt::Key_1); // the fixation mark is up: nothing
    EXPECT_TRUE(w.rowValue(u"vkelevsvar").isNull());
    w.runToAlternatives();
    QTest::keyClick(w.runner.get(), Qt::Key_3); // two alternatives: "3" does nothing
    EXPECT_TRUE(w.rowValue(u"vkelevsvar").isNull());
    QTest::keyClick(w.runner.get(), Qt::Key_2);
    EXPECT_EQ(w.rowValue(u"zesvarpos").toInt(), 2);
    EXPECT_EQ(w.rowValue(u"vkelevsvar").toString(), w.slotText(2));
    w.runner->NastaBtnClick();

    // A word without alternatives: no key answers it, and "Nästa" goes on.
    w.runToAlternatives();
    EXPECT_EQ(w.runner->alternativesCount(), 0);
    QTest::keyClick(w.runner.get(), Qt::Key_1);
    EXPECT_TRUE(w.rowValue(u"vkelevsvar").isNull());
    // With nothing to answer, Nästa has to be on, or the exercise would be stuck at this word.
    EXPECT_TRUE(w.button("NastaBtn")->isEnabled());
    w.runner->NastaBtnClick();

    // A click on a number label answers; a right click on an alternative says it.
    w.runToAlternatives();
    // Just one of the two words has a recording, so the right clicks take both ways: "nej" is
    // played from its file and "nu" falls back to speech.
    w.recordings.files = {QStringLiteral("nej.wav")};
    QTest::mouseClick(w.runner->alternative(w.slotOf(QStringLiteral("nej"))), Qt::RightButton);
    QTest::mouseClick(w.runner->alternative(w.slotOf(QStringLiteral("nu"))), Qt::RightButton);
    EXPECT_EQ(w.recordings.played, QStringList{QStringLiteral("nej.wav")});
    EXPECT_EQ(w.speech.spoken, QStringList{QStringLiteral("nu")});
    // A right click lets the user listen without it counting as an answer.
    EXPECT_TRUE(w.rowValue(u"vkelevsvar").isNull());
    QTest::mouseClick(w.runner->numberLabel(w.slotOf(QStringLiteral("nu"))), Qt::LeftButton);
    EXPECT_EQ(w.rowValue(u"vkelevsvar").toString(), QStringLiteral("nu"));
}

TEST(ReadingRunner, TheShownWordOfProgramTwoAndItsSlot)
{
    // An empty target: a random alternative, kept for the retake.
    {
        ReadingWorld w({word("", {"a", "b", "c"})});
        // The first draw picks alternative 2, "b", as the word to show. The rest place the
        // alternatives: a in slot 3, b in slot 1, and c draws the taken slot 1, so it draws again
        // and gets 2. The slots then read b, c, a.
        QList<int> draws{2, /*a*/ 3, /*b*/ 1, /*c*/ 1, 2};
        w.random = [&](int) { return draws.takeFirst(); };
        w.startExercise();
        EXPECT_EQ(w.rowValue(u"helord").toString(), QStringLiteral("b"));
        EXPECT_EQ(w.rowValue(u"zerattpos").toInt(), 1);
        EXPECT_EQ((QStringList{w.slotText(1), w.slotText(2), w.slotText(3)}),
                  (QStringList{"b", "c", "a"}));
        // The five scripted draws are used up, and the retake shuffles again, so the script has to
        // be removed first.
        w.random = {};
        w.runToAlternatives();
        w.runner->TaOmBtnClick();
        w.runToAlternatives();
        EXPECT_EQ(w.runner->wordLabel()->text(), QStringLiteral("b"));
        // The retake may move "b" to another slot, and the stored right position has to follow it.
        EXPECT_EQ(w.rowValue(u"zerattpos").toInt(), w.slotOf(QStringLiteral("b")));
        w.choose(QStringLiteral("b"));
        EXPECT_EQ(w.rowValue(u"zerattsvar").toString(), QStringLiteral("b"));
        EXPECT_EQ(w.session.tally.correct, 1);
        EXPECT_EQ(w.rowValue(u"f5").toInt(), 1);
    }
    // Two equal alternatives: the later placed one holds the right slot.
    ReadingWorld w({word("x", {"y", "x", "x"})});
    // The target has text, so no draw goes to choosing it: "y" gets slot 1, the first "x" slot 3
    // and the second "x" slot 2, which ends up as the right one.
    QList<int> draws{1, 3, 2};
    w.random = [&](int) { return draws.takeFirst(); };
    w.startExercise();
    EXPECT_EQ(w.rowValue(u"zerattpos").toInt(), 2);
}

TEST(ReadingRunner, TimePressureAdaptsAfterCountedAnswers)
{
    // Outcomes run newest first: 2 is right at once, 1 is right after a retake. Three 2s at 100%
    // halve 600 to 300. At 50% the cut is halved as well, so 1000 loses 250 instead of 500. The
    // retake in the second case is enough to leave the time alone.
    const struct {
        int pressFactor;
        int vistid;
        bool retakeLast;
        int expected;
    } cases[] = {
        {100, 600, false, 300}, // 2, 2, 2
        {100, 600, true, 600},  // 1, 2, 2
        {50, 1000, false, 750},
        {0, 600, false, 600},
    };
    for (const auto &c : cases) {
        ExerciseSetup setup = readingSetup(2);
        setup.pressFactor = c.pressFactor;
        setup.vistid = c.vistid;
        // Low enough that the limit does not hold back the shortest expected time, 300.
        setup.minTime = 50;
        ReadingWorld w(kWords.mid(0, 5), setup);
        w.startExercise();
        // Four answers cover both test words and two counted words. The time first moves at the
        // fifth word, answered below.
        for (int i = 0; i < 4; ++i)
            answerAndNext(w, true);
        w.runToAlternatives();
        if (c.retakeLast) {
            w.runner->TaOmBtnClick();
            w.runToAlternatives();
        }
        w.choose(w.rowValue(u"od1_ratt").toString());
        EXPECT_EQ(w.runner->displayTime(), c.expected) << c.pressFactor;
        EXPECT_EQ(w.rowValue(u"vistid").toInt(), c.vistid); // the time the word was shown for
        EXPECT_EQ(w.label("LTidsval")->text(),
                  QStringLiteral("Visningstid: %1 ms").arg(c.expected));
        if (c.pressFactor == 0) {
            // Without time pressure the outcomes are not even recorded; three right answers would
            // have given 6.
            EXPECT_EQ(w.session.history.sum(), 0);
        }
    }
}

TEST(ReadingRunner, AFailedRecordingIsReportedAndTheWordGoesOn)
{
    ReadingWorld w(kWords.mid(0, 3), readingSetup(2, 1));
    // The file is found but fetching it fails, and recordings come before speech. "hus" and "bil"
    // have no file at all, so they raise no error and the single dialog belongs to "sol".
    w.recordings.files = {QStringLiteral("sol.wav")};
    w.recordings.downloadFails = true;
    w.speech.recordingsFirstValue = true;
    w.startExercise();
    answerAndNext(w, true);
    answerAndNext(w, true);
    EXPECT_EQ(buttons(w), QStringLiteral("----"));
    // These are the same timers as for a spoken word without trouble, so the failure neither skips
    // nor repeats a step.
    EXPECT_EQ(w.runToAlternatives(), (QStringList{"Paustimer", "MellanTimer"}));
    ASSERT_EQ(w.dialogs.shown().size(), 1);
    EXPECT_TRUE(w.dialogs.shown()[0].text.startsWith(QStringLiteral("Inspelningen kunde inte")));
    EXPECT_EQ(w.speech.spoken.last(), QStringLiteral("sol"));
    EXPECT_EQ(buttons(w), QStringLiteral("-E--"));
    w.choose(QStringLiteral("sol"));
    EXPECT_EQ(buttons(w), QStringLiteral("--EE"));
}

TEST(ReadingRunner, ANewPresentationStopsTheTimersOfTheOneBefore)
{
    ReadingWorld w(kWords);
    w.startExercise();
    // Two timers bring the word on screen, which leaves Timer1 running for its display time.
    w.timer("Paustimer")->fire();
    w.timer("MellanTimer")->fire();
    ASSERT_TRUE(w.runner->wordLabel()->isVisible());
    w.runner->NastaBtnClick(); // "Nästa" is on during a visual test word
    // A timer left over from the old word would fire into the new presentation and cut its steps
    // short.
    EXPECT_FALSE(w.timer("Timer1")->isActive());
    EXPECT_FALSE(w.timer("MellanTimer")->isActive());
    EXPECT_TRUE(w.timer("Paustimer")->isActive());
    EXPECT_FALSE(w.runner->wordLabel()->isVisible());
    EXPECT_EQ(w.runToAlternatives(),
              (QStringList{"Paustimer", "MellanTimer", "Timer1", "MellanTimer"}));
    EXPECT_GT(w.slotOf(QStringLiteral("bil")), 0);
}

TEST(ReadingRunner, LongAlternativesAreCutOnBothSides)
{
    const QByteArray longAnswer(70, 'a');
    // 70 characters, ten more than an alternative keeps.
    ReadingWorld w({word("lång", {longAnswer.constData(), "kort"})}, readingSetup(3));
    w.startExercise();
    w.runToAlternatives();
    const QString cut = QString(60, QLatin1Char('a'));
    ASSERT_GT(w.slotOf(cut), 0);
    w.choose(cut);
    // The right answer is cut to 60 as well. If just the shown text were cut, the two would differ
    // and a right choice would count as wrong.
    EXPECT_EQ(w.rowValue(u"zerattsvar").toString(), cut);
    EXPECT_EQ(w.rowValue(u"vkelevsvar").toString(), cut);
    EXPECT_EQ(w.session.tally.correct, 1);
}

TEST(ReadingRunner, AFailedShuffleStopsThePresentation)
{
    ReadingWorld w(kWords);
    // The first alternative takes slot 1 and the next one keeps drawing that taken slot, so the
    // shuffle has to give up with a message instead of looping for ever.
    w.random = [](int) { return 1; };
    w.startExercise();
    EXPECT_EQ(w.dialogs.texts(),
              QStringList{QStringLiteral("Slumpningen misslyckades av okänd anledning. "
                                         "Kontrollera att övningen är korrekt utformad!")});
    for (const char *name : {"Paustimer", "MellanTimer", "Timer1"})
        EXPECT_FALSE(w.timer(name)->isActive()) << name;
    // The user can still get past the word that failed.
    EXPECT_TRUE(w.button("NastaBtn")->isEnabled());
}

TEST(ReadingRunner, ClosingOffersTheResultOnlyAfterTheTestWords)
{
    {
        // Both words are test words, so the exercise ends without anything to show a result for
        // and no question is asked.
        ReadingWorld w(kWords.mid(0, 2));
        w.startExercise();
        answerAndNext(w, true);
        answerAndNext(w, true);
        EXPECT_FALSE(w.runner->isVisible());
        EXPECT_TRUE(w.dialogs.shown().isEmpty());
    }
    for (const bool yes : {false, true}) {
        ReadingWorld w(kWords);
        w.startExercise();
        answerAndNext(w, true);
        answerAndNext(w, true);
        // Leaves MellanTimer as the next one due, so that closing has a timer to stop.
        w.timer("Paustimer")->fire();
        // The reply is queued first because the question comes up inside close().
        w.dialogs.answerNext(yes);
        w.runner->close();
        EXPECT_EQ(w.dialogs.texts(),
                  QStringList{QStringLiteral("Övningen är slut! Vill du se resultatet?")});
        EXPECT_EQ(w.resultShown, yes ? 1 : 0);
        EXPECT_FALSE(w.timer("MellanTimer")->isActive());
    }
    ReadingWorld w(kWords);
    // When the world is not ready, the window does not open and no timer starts.
    w.ready = false;
    w.startExercise();
    EXPECT_FALSE(w.runner->isVisible());
    EXPECT_FALSE(w.timer("Paustimer")->isActive());
}

TEST(ReadingRunner, TheCorrectionRunVisitsTheWrongWords)
{
    for (const bool fixEverything : {true, false}) {
        ReadingWorld w(kWords.mid(0, 6), readingSetup(3));
        w.startExercise();
        // Reply to the closing question, which comes up inside the last answerAndNext.
        w.dialogs.answerNext(false);
        // The second word is wrong too but is a test word, so the words to correct are the third
        // and the fifth, "sol" and "träd".
        for (const bool right : {true, false, false, true, false, true})
            answerAndNext(w, right);
        ASSERT_FALSE(w.runner->isVisible());
        const SessionTally before = w.session.tally;
        EXPECT_EQ(before.answered, 4);

        // Both flags are set before the run starts: correctionRun marks the session, and
        // allCorrected begins as true and is cleared when a word is left wrong.
        w.session.correctionRun = true;
        w.session.allCorrected = true;
        w.runner->startCorrectionRun();
        EXPECT_TRUE(w.label("LRattning")->isVisible());
        QStringList visited;
        // The test never clears the flag itself; the loop ends when Nästa after the last wrong
        // word finishes the run.
        while (w.session.correctionRun) {
            w.runToAlternatives();
            const QString right = w.rowValue(u"od1_ratt").toString();
            visited << right;
            // In the second round "sol" is corrected and "träd" stays wrong through its retake.
            const bool fix = fixEverything || right == u"sol";
            // The decision time from the ordinary run, to which the correction adds its own.
            const int decided = w.rowValue(u"zebeslutstid").toInt();
            w.now += 500;
            w.choose(fix ? right : w.rowValue(u"od2").toString());
            EXPECT_EQ(w.rowValue(u"zebeslutstid").toInt(), decided + 500); // keeps growing
            // In a correction run a wrong answer leaves Ta om on, so the word can be tried again
            // at once.
            EXPECT_EQ(buttons(w), fix ? QStringLiteral("--EE") : QStringLiteral("-EEE"));
            if (!fix) {
                // Retaken after the wrong answer: the time since then was no decision.
                w.now += 3000;
                w.runner->TaOmBtnClick();
                EXPECT_EQ(w.rowValue(u"zebeslutstid").toInt(), decided + 500);
                EXPECT_EQ(w.rowValue(u"f5").toInt(), 1);
                w.runToAlternatives();
                w.choose(w.rowValue(u"od2").toString());
            }
            w.runner->NastaBtnClick();
        }
        // Each wrong word comes up once, even if it is still wrong afterwards.
        EXPECT_EQ(visited, (QStringList{"sol", "träd"}));
        EXPECT_EQ(w.session.allCorrected, fixEverything);
        EXPECT_EQ(w.correctionEnded, 1);
        // The correction run leaves the result of the session as it was.
        EXPECT_EQ(w.session.tally.answered, before.answered);
        EXPECT_EQ(w.session.tally.wrong, before.wrong);
        EXPECT_EQ(w.dialogs.texts().size(), 1); // only the closing question of the session
    }
}

TEST(ReadingRunner, SlotsAreLaidOutByTheirCount)
{
    for (int count = 1; count <= 5; ++count) {
        Word w1 = word("ett", {"ett", "två", "tre", "fyra", "fem"});
        w1.parts = w1.parts.mid(0, count);
        ReadingWorld w({w1});
        w.startExercise();
        const QLabel *wordLabel = w.runner->wordLabel();
        const int W = w.runner->wordPanel()->width();
        // The word is centred two fifths of the way across the panel, and the fixation mark stands
        // 10 pixels to its left.
        EXPECT_EQ(wordLabel->x(), 2 * W / 5 - wordLabel->width() / 2);
        EXPECT_EQ(w.label("Punkt")->x(), wordLabel->x() - 10);
        w.runToAlternatives();
        int total = 0;
        for (int slot = 1; slot <= count; ++slot)
            total += w.runner->alternative(slot)->width();
        // The width left over is shared out as equal gaps, the margins included. Three
        // alternatives have margins of 3 gaps and 2 gaps between them, 3 + 2 + 3 = 8; four have 2
        // + 3 + 2 = 7. A single alternative is centred instead. The whole-number divisions must be
        // done as in the window, or the positions differ by a pixel.
        const int gap = (W - total) / (count % 2 == 0 ? 7 : 8);
        const int first = count == 1 ? W / 2 - total / 2 : (count <= 3 ? 3 : 2) * gap;
        int left = first;
        for (int slot = 1; slot <= count; ++slot) {
            const QLabel *a = w.runner->alternative(slot);
            EXPECT_EQ(a->x(), left) << count << " slot " << slot;
            EXPECT_EQ(a->y(), wordLabel->height() * 3 / 2);
            // The number stands one and a half word heights below the top of its alternative,
            // which is itself that far down the panel.
            EXPECT_EQ(w.runner->numberLabel(slot)->y(), a->y() + wordLabel->height() * 3 / 2);
            left += a->width() + gap;
        }
    }
}

TEST(ReadingRunner, AlternativesTooLongForTheScreenGetASmallerFont)
{
    ReadingWorld w({word("uggla", {"en fågel som är vaken på natten och sover på dagen",
                                   "en blomma som växer i skogen", "ett spel med kort och tärning",
                                   "en färg mellan rött och gult", "ett verktyg att såga med"})},
                   readingSetup(5));
    w.startExercise();
    w.runToAlternatives();
    const int W = w.runner->wordPanel()->width();
    int right = 0;
    for (int slot = 1; slot <= 5; ++slot) {
        const QLabel *a = w.runner->alternative(slot);
        EXPECT_LT(a->font().pointSizeF(), w.runner->wordLabel()->font().pointSizeF());
        // Shrinking stops at 16 points; text that is still too wide wraps onto more lines.
        EXPECT_GE(a->font().pointSizeF(), 16);
        EXPECT_GT(a->x(), right) << slot; // a gap between neighbours
        right = a->x() + a->width();
        // The whole text is there, and its number below it.
        EXPECT_GE(a->height(), a->heightForWidth(a->width()));
        // The numbers move down with wrapped text; the fixed distance used for one-line
        // alternatives could put them on top of it.
        EXPECT_GT(w.runner->numberLabel(slot)->y(), a->y() + a->height());
    }
    EXPECT_LE(right, W);
}

// A target wider than the panel used to start off its left edge; now it gets a smaller font, and
// a long phrase wraps, until the whole of it and the fixation mark are inside. A short word keeps
// its place and the training font.
TEST(ReadingRunner, ATargetTooWideForThePanelIsShrunkOrWrappedOntoIt)
{
    // left counts bytes, and "ö" takes two in UTF-8, so one repeat is 21 bytes. 60 is two repeats
    // and 18 bytes, which ends after "vnin" and splits no letter. There is no space in it, so it
    // cannot wrap between words.
    const QByteArray longWord = QByteArray("ordbildningsövningar").repeated(4).left(60);
    const QByteArray phrase =
        QByteArray("en fras som visas ").repeated(8) + QByteArray("och tar slut här");
    ReadingWorld w({word(longWord.constData(), {"rätt", "fel"}),
                    word(phrase.constData(), {"rätt", "fel"}), word("hus", {"hus", "hos"})},
                   readingSetup(4));
    w.startExercise();
    const QWidget *panel = w.runner->wordPanel();
    const QLabel *label = w.runner->wordLabel();
    for (const QByteArray &target : {longWord, phrase}) {
        SCOPED_TRACE(target.constData());
        // The label is filled and fitted as soon as the presentation begins, so no timer has to
        // fire before it is measured.
        ASSERT_EQ(label->text(), QString::fromUtf8(target));
        const QFontMetrics metrics(label->font());
        EXPECT_LT(label->font().pointSizeF(), panel->font().pointSizeF());
        EXPECT_GE(w.label("Punkt")->x(), 0);
        EXPECT_EQ(w.label("Punkt")->x(), label->x() - 10);
        EXPECT_LE(label->x() + label->width(), panel->width());
        EXPECT_LE(label->y() + label->height(), panel->height());
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            // Wrapping breaks at the spaces, so the widest single word must also fit within the
            // label.
            for (const QString &part : label->text().split(QLatin1Char(' ')))
                EXPECT_LE(metrics.horizontalAdvance(part), label->width());
        } else {
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
        }
        answerAndNext(w, true);
    }
    // The same label served the two wide targets, so the smaller font and the wrapping must not
    // carry over to the short word.
    EXPECT_EQ(label->text(), QStringLiteral("hus"));
    EXPECT_EQ(label->font(), panel->font());
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(label->x(), 2 * panel->width() / 5 - label->width() / 2);
    EXPECT_EQ(label->width(), QFontMetrics(panel->font()).horizontalAdvance(QStringLiteral("hus")));
}

// A student's day: the login code from the teacher activated, the message read, both exercises
// trained on the runners' own timers and their results saved; the struggling student gets one
// counted word of each wrong and says which.
#include "actor.h"
#include "app/errorhandler.h"
#include "app/login/loginfiles.h"
#include "app/login/taktiverakodform.h"
#include "app/login/tvaljloginform.h"
#include "app/thuvudform.h"
#include "training/runnertexts.h"
#include "training/tinfodlgform.h"
#include "training/tresform.h"
#include "training/tvisaform.h"
#include "training/tzeresform.h"
#include "training/tzevisaform.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::schoolday;

namespace {

struct Training {
    int presented = 0;
    QString missed;       // the right form of the word answered wrongly
    QStringList recorded; // the words whose recording the runner offered
    QString failure;      // a step of the runner that could not be done
};

// Runs `step` for an answer; a step that fails ends the exercise with its reason.
template <typename Runner> void answering(Runner &runner, Training &t, std::function<void()> step)
{
    QTimer::singleShot(0, &runner, [&runner, &t, step = std::move(step)] {
        try {
            step();
        } catch (const std::exception &e) {
            t.failure = QString::fromUtf8(e.what());
            runner.close();
        }
    });
}

// Presses "Starta träning" on the chosen exercise and says "Ja" when asked whether ready.
void startExercise(Actor &student, QWidget *page, const QString &heading)
{
    Actor::clickRow(student.find<QAbstractItemView>("AttGoraDBGrid", page), heading);
    const auto ready = Actor::whenModal<TInfoDlgForm>(
        [](TInfoDlgForm *dialog) { Actor::click(Actor::find<QPushButton>("JaBtn", dialog)); });
    student.dialogs.answerNext(texts::runner::closingQuestion, true);
    Actor::click(student.find<QPushButton>("StartaBtn", page));
    ready->check("Är du beredd?");
}

// The same with the keyboard alone, from the tabs: Tab into the to-do list, the arrows to the
// exercise, Enter to start it and Enter for "Ja".
void startExerciseWithKeys(Actor &student, QWidget *page, const QString &heading)
{
    auto *list = student.find<QAbstractItemView>("AttGoraDBGrid", page);
    Actor::requireKeyboardIn(&student.window());
    Actor::pressUntil(
        Qt::Key_Tab, Qt::NoModifier, [&] { return QApplication::focusWidget() == list; },
        "the to-do list");
    const int row = Actor::rowShowing(list, heading);
    if (row < 0)
        throw StepFailed("\"" + heading.toStdString() + "\" is not on the to-do list");
    const int from = list->currentIndex().row();
    Actor::pressUntil(
        from < row ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier,
        [&] { return list->currentIndex().row() == row; }, "the exercise's row");
    const QString first = heading.section(u' ', 0, 0);
    const auto ready = Actor::whenModal<TInfoDlgForm>([&](TInfoDlgForm *dialog) {
        Actor::requireKeyboardIn(dialog);
        Actor::requireVisibleFocus();
        Actor::picture(dialog, QStringLiteral("keys-ready-") + first);
        Actor::press(Qt::Key_Return);
    });
    student.dialogs.answerNext(texts::runner::closingQuestion, true);
    Actor::picture(&student.window(), QStringLiteral("keys-start-") + first);
    Actor::press(Qt::Key_Return);
    ready->check("Är du beredd? (keys)");
}

// The pages the keys walk to, Ctrl+Tab forwards and Ctrl+Shift+Tab back, each seen once.
QStringList pagesByKeys(Actor &person, bool keysOnly)
{
    QTabWidget *pages = person.window().pages();
    // A click on the first tab gives the window the keyboard, as after any click into it.
    if (!keysOnly)
        person.openPage(pages->tabText(0));
    Actor::requireKeyboardIn(&person.window());
    if (!QApplication::focusWidget())
        Actor::press(Qt::Key_Tab);
    QStringList seen;
    for (const auto modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        for (int i = 0; i < 2 * pages->count(); ++i) {
            Actor::press(Qt::Key_Tab, modifiers);
            QTest::qWait(30);
            const QString caption = pages->tabText(pages->currentIndex());
            if (!seen.contains(caption)) {
                seen << caption;
                Actor::picture(&person.window(), QStringLiteral("ctrl-tab-") + caption);
            }
        }
    }
    seen.sort();
    return seen;
}

// The result window after the closing question: its figures, then "Spara och Stäng" (after
// `beforeSaving`, when given), clicked or with Alt+S.
void saveResult(QWidget &result, const Training &t, int words, const char *what, bool keys,
                const std::function<void()> &beforeSaving = {})
{
    Actor::waitUntil([&] { return !t.failure.isEmpty() || result.isVisible(); }, what, 60000);
    ASSERT_TRUE(t.failure.isEmpty()) << t.failure.toStdString();
    ASSERT_EQ(t.presented, words);
    const int counted = words - kPracticeWords;
    const int right = counted - (t.missed.isEmpty() ? 0 : 1);
    EXPECT_EQ(Actor::find<QLabel>("AntSvarLab", &result)->text(),
              QStringLiteral("Antal svar: %1").arg(counted));
    EXPECT_EQ(Actor::find<QLabel>("AntRattLab", &result)->text(),
              QStringLiteral("Antal rätt: %1").arg(right));
    Actor::picture(&result, QString::fromLatin1(what).replace(u' ', u'-'));
    if (beforeSaving)
        beforeSaving();
    if (keys) {
        Actor::requireKeyboardIn(&result);
        Actor::press(Qt::Key_S, Qt::AltModifier);
    } else {
        Actor::click(Actor::find<QPushButton>("SparaBtn", &result));
    }
    Actor::waitUntil([&] { return !result.isVisible(); }, "the result to be saved", 30000);
}

// "Rätta fel" on the result window, and the wrong word written again with the keyboard only:
// the word typed into the runner as it shows, Enter to check it, Enter for the next.
void correctWithKeys(Actor &student, QWidget &result, const QString &missed)
{
    TVisaForm &runner = student.program().spellingRunner();
    QString failure;
    int corrected = 0;
    const auto ready = QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        QTimer::singleShot(0, &runner, [&] {
            try {
                if (QApplication::focusWidget() != runner.answerEdit()) {
                    const QWidget *f = QApplication::focusWidget();
                    throw StepFailed(
                        "the answer box does not have the keyboard in the correction run; " +
                        (f ? f->objectName().toStdString() + " in \"" +
                                 f->window()->windowTitle().toStdString() + "\" has it"
                           : std::string("nothing has it")));
                }
                Actor::hands().type(missed);
                Actor::waitUntil([&] { return runner.answerEdit()->text() == missed; },
                                 "the word to be typed", 5000);
                Actor::press(Qt::Key_Return); // "Rätta"
                Actor::waitUntil(
                    [&] { return Actor::find<QLabel>("RattFelLab", &runner)->isVisible(); },
                    "Enter to check the word", 5000);
                ++corrected;
                Actor::press(Qt::Key_Return); // "Nästa"
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
                runner.close();
            }
        });
    });
    Actor::requireKeyboardIn(&result);
    Actor::press(Qt::Key_R, Qt::AltModifier); // "Rätta fel"
    Actor::waitUntil([&] { return !failure.isEmpty() || (corrected > 0 && !runner.isVisible()); },
                     "the correction run to end", 30000);
    QObject::disconnect(ready);
    if (!failure.isEmpty())
        throw StepFailed(failure.toStdString());
    Actor::waitUntil([&] { return Actor::find<QLabel>("LAllaRattade", &result)->isVisible(); },
                     "the result to say that every mistake is corrected", 5000);
    Actor::picture(&result, QStringLiteral("spelling-result-corrected"));
}

// The caretaker pulls the server's plug, or puts it back, and says when it is done.
void askTheCaretaker(const QString &request, const QString &done)
{
    ASSERT_TRUE(Actor::exchange().put(QStringLiteral("server-request"), request));
    Actor::waitUntil([&] { return Actor::exchange().get(QStringLiteral("server-state")) == done; },
                     "the caretaker", 30000);
}

void trainSpelling(Actor &student, QWidget *page, bool struggling, Training &t)
{
    TVisaForm &runner = student.program().spellingRunner();
    QMap<int, QString> seen; // what the parts showed, by position
    const auto shown =
        QObject::connect(&runner, &TVisaForm::groupShown, &runner, [&](int first, int last) {
            for (int k = first; k <= last; ++k)
                seen[k] = runner.part(k)->text();
        });
    const auto ready = QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        answering(runner, t, [&] {
            const QString word = QStringList(seen.values()).join(QString());
            seen.clear();
            ++t.presented;
            const bool wrong = struggling && t.presented == kPracticeWords + kMistakeAt;
            if (wrong)
                t.missed = word;
            if (Actor::find<QPushButton>("DigiBtn", &runner)->isEnabled())
                t.recorded << word;
            const QString answer = wrong ? word + QStringLiteral("x") : word;
            if (struggling) {
                // Typed where the keyboard is, Enter checks it, Enter again for the next word.
                if (QApplication::focusWidget() != runner.answerEdit())
                    throw StepFailed("the answer box does not have the keyboard");
                Actor::hands().type(answer);
                Actor::waitUntil([&] { return runner.answerEdit()->text() == answer; },
                                 "the answer to be typed", 5000);
            } else {
                Actor::type(runner.answerEdit(), answer);
            }
            if (t.presented == 1)
                Actor::picture(&runner, QStringLiteral("spelling-runner"));
            if (struggling) {
                Actor::press(Qt::Key_Return);
                Actor::waitUntil(
                    [&] { return Actor::find<QLabel>("RattFelLab", &runner)->isVisible(); },
                    "Enter to check the answer", 5000);
                Actor::requireVisibleFocus();
                Actor::press(Qt::Key_Return);
            } else {
                Actor::click(Actor::find<QPushButton>("RattaBtn", &runner));
                Actor::click(Actor::find<QPushButton>("NastaBtn", &runner));
            }
        });
    });
    // She works with the keys alone; he with the mouse.
    if (struggling)
        startExerciseWithKeys(student, page, kSpellingHeading);
    else
        startExercise(student, page, kSpellingHeading);
    QWidget &result = student.program().spellingResult();
    saveResult(result, t, int(kSpellingWords.size()), "spelling result", struggling, [&] {
        // The words are answered; what follows is the correction run's own.
        QObject::disconnect(shown);
        QObject::disconnect(ready);
        if (!t.missed.isEmpty())
            correctWithKeys(student, result, t.missed);
    });
    QObject::disconnect(shown);
    QObject::disconnect(ready);
}

void trainReading(Actor &student, QWidget *page, bool struggling, Training &t,
                  const std::function<void()> &beforeSaving)
{
    TZeVisaForm &runner = student.program().readingRunner();
    QString word;
    const auto shown = QObject::connect(&runner, &TZeVisaForm::wordShown, &runner, [&] {
        word = Actor::find<QLabel>("VisOrdLab", &runner)->text();
    });
    const auto offered = QObject::connect(&runner, &TZeVisaForm::alternativesShown, &runner, [&] {
        answering(runner, t, [&] {
            ++t.presented;
            const bool wrong = struggling && t.presented == kPracticeWords + kMistakeAt;
            QString choice = word;
            for (const QStringList &item : kReadingItems) {
                if (item[0] == word && wrong)
                    choice = item[1];
            }
            if (wrong)
                t.missed = word;
            if (t.presented == 1)
                Actor::picture(&runner, QStringLiteral("reading-runner"));
            int slot = 0;
            for (int s = 1; s <= runner.alternativesCount() && slot == 0; ++s) {
                if (runner.alternative(s)->text() == choice)
                    slot = s;
            }
            if (slot == 0)
                throw StepFailed("\"" + choice.toStdString() + "\" is not offered");
            Actor::press(Qt::Key_0 + slot);
            if (struggling) {
                // The choice moves the keyboard on to "Nästa".
                auto *next = Actor::find<QPushButton>("NastaBtn", &runner);
                Actor::waitUntil([&] { return QApplication::focusWidget() == next; },
                                 "the keyboard on Nästa", 5000);
                Actor::requireVisibleFocus();
                Actor::press(Qt::Key_Return);
            } else {
                Actor::click(Actor::find<QPushButton>("NastaBtn", &runner));
            }
        });
    });
    if (struggling)
        startExerciseWithKeys(student, page, kReadingHeading);
    else
        startExercise(student, page, kReadingHeading);
    saveResult(student.program().readingResult(), t, int(kReadingItems.size()), "reading result",
               struggling, beforeSaving);
    QObject::disconnect(shown);
    QObject::disconnect(offered);
}

} // namespace

TEST(Actor, StudentTrainsTheDay)
{
    const QString name = qEnvironmentVariable("ORVIA_STUDENT");
    const bool struggling = name == kStruggling;
    const QString code = Actor::exchange().get(codeKey(name));
    ASSERT_FALSE(code.isEmpty()) << "the teacher left no code for " << name.toStdString();
    // The text the teacher copied from the issuing dialog and mailed home, heading and all.
    const QString mailed = Actor::exchange().get(QStringLiteral("mailed-") + codeKey(name));

    Actor student;
    // At the classroom's computer the teachers' logins are there already: he is asked which
    // account to use, and is none of them.
    const bool shared = student.program().loginFiles().loginFileExists();
    std::unique_ptr<ModalStep> notMe;
    if (shared)
        notMe = Actor::whenModal<TValjLoginForm>([](TValjLoginForm *chooser) {
            Actor::picture(chooser, QStringLiteral("chooser-at-start"));
            Actor::click(Actor::find<QPushButton>("AvbrytBtn", chooser));
        });
    student.start();
    if (notMe)
        notMe->check("the chooser at the start");
    ASSERT_TRUE(student.window().userNameLabel()->text().isEmpty()) << "nobody is logged in";

    // "Hantera inloggning" > "Aktivera med kod": Tove types her code; Ture pastes the mail.
    const auto activation = Actor::whenModal<TAktiveraKodForm>([&](TAktiveraKodForm *form) {
        if (struggling) {
            // Typed where the keyboard is, then Tab to "Aktivera" and Space.
            Actor::requireKeyboardIn(form);
            if (QApplication::focusWidget() != form->codeBox())
                throw StepFailed("the code box does not have the keyboard");
            Actor::hands().type(code);
            Actor::waitUntil([&] { return form->codeBox()->toPlainText() == code; },
                             "the code to be typed", 5000);
            Actor::tabTo(form->activateButton(), "Aktivera");
            Actor::press(Qt::Key_Space);
            return;
        }
        if (mailed.isEmpty()) {
            Actor::type(form->codeBox(), code);
        } else {
            QApplication::clipboard()->setText(mailed);
            Actor::click(form->pasteButton());
        }
        Actor::click(form->activateButton());
    });
    // After the activation the login asks again, now offering his account: Enter takes it.
    std::unique_ptr<ModalStep> me;
    if (shared)
        me = Actor::whenModal<TValjLoginForm>([&](TValjLoginForm *chooser) {
            const QModelIndex offered = chooser->list()->currentIndex();
            const QString row = chooser->list()->model()->index(offered.row(), 0).data().toString();
            if (!row.startsWith(name))
                throw StepFailed("the chooser offers \"" + row.toStdString() + "\"");
            Actor::requireKeyboardIn(chooser);
            Actor::press(Qt::Key_Return);
        });
    if (struggling)
        student.chooseFromMenuByKeys("AktiveraMedKod");
    else
        student.chooseFromMenu("AktiveraMedKod");
    activation->check("Aktivera automatisk inloggning med kod");
    if (me)
        me->check("the chooser after the activation");
    Actor::waitUntil([&] { return student.window().userNameLabel()->text() == name; },
                     "the student's login");

    // No key takes a student to a page of another role.
    EXPECT_EQ(pagesByKeys(student, struggling).join(u", ").toStdString(),
              "Genomförda övningar, Start, Till träning");

    if (struggling)
        student.pageByKeys(QStringLiteral("Till träning"));
    else
        student.openPage(QStringLiteral("Till träning"));
    auto *page = student.find<QWidget>("TAttGoraFrame");
    auto *messages = student.find<QListWidget>("MeddelListBox", page);
    const auto shows = [&](const QString &text) {
        for (int i = 0; i < messages->count(); ++i) {
            if (messages->item(i)->text().contains(text))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(shows(kMessage)) << "the teacher's message is not shown";
    Actor::picture(&student.window(), QStringLiteral("student-to-do-") + name.left(4));
    if (struggling) {
        // She goes to the message with Tab and answers her teacher, keys only.
        Actor::tabTo(messages, "the messages");
        auto *memo = student.find<QPlainTextEdit>("MedTextMemo", page);
        Actor::tabTo(memo, "the answer field");
        Actor::hands().type(answerOf(name));
        Actor::waitUntil([&] { return memo->toPlainText() == answerOf(name); },
                         "the answer to be typed", 5000);
        Actor::tabTo(student.find<QToolButton>("SkickaBtn", page), "the send arrow");
        Actor::press(Qt::Key_Space);
        Actor::waitUntil([&] { return shows(answerOf(name)); }, "the answer to be sent", 10000);
    }

    Training spelling;
    ASSERT_NO_FATAL_FAILURE(trainSpelling(student, page, struggling, spelling));
    // The teacher's recording, from the sound store, is offered for its word and no other.
    EXPECT_EQ(spelling.recorded, QStringList{kRecordedWord});
    Training reading;
    ASSERT_NO_FATAL_FAILURE(trainReading(student, page, struggling, reading, [&] {
        if (struggling)
            return;
        // The server goes down as he saves and comes back while the program asks whether to
        // connect again: one "Ja" saves the result. Tove is done by then.
        Actor::waitUntil(
            [] { return !Actor::exchange().get(QStringLiteral("tove-finished")).isEmpty(); },
            "Tove to be done", 120000);
        askTheCaretaker(QStringLiteral("stop"), QStringLiteral("stopped"));
        student.dialogs.answerNext(ApplicationErrorHandler::reconnectQuestion(), true, [] {
            askTheCaretaker(QStringLiteral("start"), QStringLiteral("started"));
        });
    }));
    if (struggling) {
        ASSERT_FALSE(spelling.missed.isEmpty());
        ASSERT_FALSE(reading.missed.isEmpty());
        ASSERT_TRUE(Actor::exchange().put(QStringLiteral("missed-spelling"), spelling.missed));
        ASSERT_TRUE(Actor::exchange().put(QStringLiteral("missed-reading"), reading.missed));
    }

    auto *done = student.find<QAbstractItemView>("LoggDBGrid");
    if (struggling) {
        student.pageByKeys(QStringLiteral("Genomförda övningar"));
        Actor::tabTo(done, "the completed exercises");
    } else {
        student.openPage(QStringLiteral("Genomförda övningar"));
    }
    // Each once: nothing was stored twice on the way.
    for (const QString &heading : {kSpellingHeading, kReadingHeading}) {
        int rows = 0;
        for (int r = 0; r < done->model()->rowCount(); ++r) {
            for (int c = 0; c < done->model()->columnCount(); ++c)
                rows += done->model()->index(r, c).data().toString() == heading;
        }
        EXPECT_EQ(rows, 1) << heading.toStdString();
    }
    Actor::picture(&student.window(), QStringLiteral("student-done-") + name.left(4));
    student.quit();
}

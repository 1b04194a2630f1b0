// A student's day: the login code from the teacher activated, the message read, both exercises
// trained on the runners' own timers and their results saved; the struggling student gets one
// counted word of each wrong and says which.
#include "actor.h"
#include "app/login/taktiverakodform.h"
#include "app/thuvudform.h"
#include "training/runnertexts.h"
#include "training/tinfodlgform.h"
#include "training/tresform.h"
#include "training/tvisaform.h"
#include "training/tzeresform.h"
#include "training/tzevisaform.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>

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

// The result window after the closing question: its figures, then "Spara och Stäng".
void saveResult(QWidget &result, const Training &t, int words, const char *what)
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
    Actor::click(Actor::find<QPushButton>("SparaBtn", &result));
    Actor::waitUntil([&] { return !result.isVisible(); }, "the result to be saved");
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
            Actor::type(runner.answerEdit(), wrong ? word + QStringLiteral("x") : word);
            Actor::click(Actor::find<QPushButton>("RattaBtn", &runner));
            Actor::click(Actor::find<QPushButton>("NastaBtn", &runner));
        });
    });
    startExercise(student, page, kSpellingHeading);
    saveResult(student.program().spellingResult(), t, int(kSpellingWords.size()),
               "spelling result");
    QObject::disconnect(shown);
    QObject::disconnect(ready);
}

void trainReading(Actor &student, QWidget *page, bool struggling, Training &t)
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
            int slot = 0;
            for (int s = 1; s <= runner.alternativesCount() && slot == 0; ++s) {
                if (runner.alternative(s)->text() == choice)
                    slot = s;
            }
            if (slot == 0)
                throw StepFailed("\"" + choice.toStdString() + "\" is not offered");
            Actor::press(Qt::Key_0 + slot);
            Actor::click(Actor::find<QPushButton>("NastaBtn", &runner));
        });
    });
    startExercise(student, page, kReadingHeading);
    saveResult(student.program().readingResult(), t, int(kReadingItems.size()), "reading result");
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

    Actor student;
    student.start();
    ASSERT_TRUE(student.window().userNameLabel()->text().isEmpty()) << "a new computer";
    // "Hantera inloggning" > "Aktivera automatisk inloggning med kod", the code typed in.
    const auto activation = Actor::whenModal<TAktiveraKodForm>([&](TAktiveraKodForm *form) {
        Actor::type(form->codeBox(), code);
        Actor::click(form->activateButton());
    });
    student.chooseFromMenu("AktiveraMedKod");
    activation->check("Aktivera automatisk inloggning med kod");
    Actor::waitUntil([&] { return student.window().userNameLabel()->text() == name; },
                     "the student's login");

    student.openPage(QStringLiteral("Till träning"));
    auto *page = student.find<QWidget>("TAttGoraFrame");
    auto *messages = student.find<QListWidget>("MeddelListBox", page);
    bool read = false;
    for (int i = 0; i < messages->count(); ++i)
        read = read || messages->item(i)->text().contains(kMessage);
    EXPECT_TRUE(read) << "the teacher's message is not shown";
    Actor::picture(&student.window(), QStringLiteral("student-to-do-") + name.left(4));

    Training spelling;
    ASSERT_NO_FATAL_FAILURE(trainSpelling(student, page, struggling, spelling));
    // The teacher's recording, from the sound store, is offered for its word and no other.
    EXPECT_EQ(spelling.recorded, QStringList{kRecordedWord});
    Training reading;
    ASSERT_NO_FATAL_FAILURE(trainReading(student, page, struggling, reading));
    if (struggling) {
        ASSERT_FALSE(spelling.missed.isEmpty());
        ASSERT_FALSE(reading.missed.isEmpty());
        ASSERT_TRUE(Actor::exchange().put(QStringLiteral("missed-spelling"), spelling.missed));
        ASSERT_TRUE(Actor::exchange().put(QStringLiteral("missed-reading"), reading.missed));
    }

    student.openPage(QStringLiteral("Genomförda övningar"));
    auto *done = student.find<QAbstractItemView>("LoggDBGrid");
    EXPECT_GE(Actor::rowShowing(done, kSpellingHeading), 0);
    EXPECT_GE(Actor::rowShowing(done, kReadingHeading), 0);
    student.quit();
}

// The reading runner in the whole program, on its real timers, against the real server.
#include "app/orviaprogram.h"
#include "data/tclientmodule1.h"
#include "platform/ui/scripteddialogservice.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/adaptation.h"
#include "training/exercisestart.h"
#include "training/trainingsession.h"
#include "training/tzeresform.h"
#include "training/tzevisaform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// The wrong alternative's code as the exercise stores it, or as its program fixes it.
int expectedCode(int program, const dataset::Dataset *row, const dataset::Dataset *exercise)
{
    if (program == 4)
        return 1100;
    if (program == 5)
        return 1200;
    const char16_t *fields[] = {u"od2", u"od3", u"od4", u"od5"};
    for (int i = 0; i < 4; ++i) {
        if (row->text(fields[i]) == row->text(u"vkelevsvar"))
            return exercise->integer(QStringLiteral("zefeltyp%1").arg(i + 1));
    }
    return -1;
}

} // namespace

// One exercise of every reading program of the demonstration student's to-do list, from
// "Starta träning" to the closing question, answered with the number keys: every third word
// wrong. With ORVIA_SCREENSHOTS set to a folder it saves the fixation mark, a shown word and a
// wrong answer's colours of the "Zerva Diagnos" exercise (run it under xvfb-run for a real
// window).
TEST(Program, AReadingExerciseOfEachProgramIsTrainedStartToFinish)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    ui::ScriptedDialogService &dialogs = test.dialogs;
    TClientModule1 &data = program.clientModule();
    TZeVisaForm &runner = program.readingRunner();
    dataset::Dataset *toDo = data.dataset(u"AttGoraCDS");
    dataset::Dataset *table = data.dataset(u"TraningTable");
    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");

    for (int pgm = 2; pgm <= 6; ++pgm) {
        SCOPED_TRACE(pgm);
        bool found = false;
        for (int r = 1; r <= toDo->recordCount() && !found; ++r) {
            toDo->moveTo(r);
            found = toDo->integer(u"program") == pgm;
        }
        ASSERT_TRUE(found) << "no exercise of program " << pgm << " to do";
        // What the to-do page's controls would set: a short display time, no shuffling; one
        // program also says its words.
        const int pres = pgm == 5 ? 2 : 0;
        dataset::Dataset *presentation = data.dataset(u"OberPlatIniCDS");
        ASSERT_TRUE(presentation->locate(u"program", pgm));
        presentation->edit();
        presentation->setInteger(u"vistid", 100);
        presentation->setInteger(u"pressfactor", 0);
        presentation->setInteger(u"slump", 0);
        presentation->setInteger(u"pres", pres);
        presentation->post();

        const auto grab = [&](const char *name) {
            if (!shots.isEmpty() && pgm == 3)
                runner.grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
        };
        int answered = 0;
        QList<QMetaObject::Connection> connections;
        connections << QObject::connect(&runner, &TZeVisaForm::fixationShown, &runner, [&] {
            if (answered == 2)
                grab("reading-fixation.png");
        });
        connections << QObject::connect(&runner, &TZeVisaForm::wordShown, &runner, [&] {
            if (answered == 2)
                grab("reading-word.png");
        });
        connections << QObject::connect(&runner, &TZeVisaForm::alternativesShown, &runner, [&] {
            QTimer::singleShot(0, &runner, [&] {
                const QString right =
                    (pgm == 2 ? table->text(u"helord") : table->text(u"od1_ratt")).left(60);
                const bool wrong = answered % 3 == 2;
                int slot = 0;
                for (int s = 1; s <= runner.alternativesCount() && slot == 0; ++s) {
                    if ((runner.alternative(s)->text() == right) != wrong)
                        slot = s;
                }
                ASSERT_GT(slot, 0);
                QTest::keyClick(&runner, Qt::Key(Qt::Key_0 + slot));
                if (answered == 2)
                    grab("reading-verdict.png");
                ++answered;
                runner.findChild<QPushButton *>(QStringLiteral("NastaBtn"))->click();
            });
        });
        QTimer::singleShot(200, [] {
            if (auto *ready = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                ready->accept();
        });
        // "Vill du se resultatet?" at the end: one program goes on to its result window.
        const bool seeResult = pgm == 3;
        dialogs.answerNext(seeResult);
        program.exerciseStart().start();
        QElapsedTimer guard;
        guard.start();
        while (runner.isVisible() && guard.elapsed() < 60000)
            QTest::qWait(20);
        for (const auto &c : connections)
            QObject::disconnect(c);
        EXPECT_FALSE(runner.isVisible());
        const int words = table->recordCount();
        ASSERT_GT(words, 2);
        EXPECT_EQ(answered, words);
        EXPECT_EQ(dialogs.texts().last(),
                  QStringLiteral("Övningen är slut! Vill du se resultatet?"));
        EXPECT_EQ(program.training().currentProgram, pgm);

        // Every row holds its answer; the tally counts the words after the test words.
        dataset::Dataset *exercise = data.dataset(u"VisaEnOvnCDS");
        int wrong = 0;
        int tenths = 0;
        for (table->first(); !table->eof(); table->next()) {
            const QString right =
                (pgm == 2 ? table->text(u"helord") : table->text(u"od1_ratt")).left(60);
            EXPECT_EQ(table->text(u"zerattsvar"), right);
            EXPECT_EQ(table->text(u"zevisat"), table->text(u"helord"));
            EXPECT_FALSE(table->text(u"vkelevsvar").isEmpty());
            const int position = table->integer(u"zesvarpos");
            const int rightPosition = table->integer(u"zerattpos");
            EXPECT_TRUE(position >= 1 && position <= 5);
            EXPECT_TRUE(rightPosition >= 1 && rightPosition <= 5);
            const bool isWrong = table->text(u"vkelevsvar") != right;
            EXPECT_EQ(isWrong, position != rightPosition);
            EXPECT_EQ(table->integer(u"vistid"), 100);
            EXPECT_GE(table->integer(u"zebeslutstid"), 0);
            EXPECT_LT(table->integer(u"zebeslutstid"), 5000);
            EXPECT_EQ(table->integer(u"f5"), 0);
            if (isWrong)
                EXPECT_EQ(table->integer(u"feltypid"), expectedCode(pgm, table, exercise));
            else
                EXPECT_TRUE(table->isNull(u"feltypid"));
            if (table->integer(u"visordning") > 2) {
                wrong += isWrong;
                tenths += int(roundHalfEven(table->integer(u"zebeslutstid"), 100));
            }
        }
        const SessionTally &t = program.training().tally;
        EXPECT_EQ(t.answered, words - 2);
        EXPECT_EQ(t.wrong, wrong);
        EXPECT_EQ(t.correct, words - 2 - wrong);
        EXPECT_EQ(t.decisionTenths, tenths);
        EXPECT_GT(wrong, 0);

        if (seeResult) {
            // "Ja" opened the reading result window; "Spara och Stäng" stores the log and
            // every counted answer on the server.
            TZeResForm &result = program.readingResult();
            ASSERT_TRUE(result.isVisible());
            result.findChild<QPushButton *>(QStringLiteral("SparaBtn"))->click();
            EXPECT_FALSE(result.isVisible());
            dataset::Dataset *logs = data.dataset(u"MinResLogCDS");
            logs->close();
            logs->open();
            logs->last();
            ASSERT_GT(logs->integer(u"reslogid"), 0);
            EXPECT_EQ(logs->integer(u"pgm"), pgm);
            EXPECT_EQ(logs->integer(u"gjorda"), words - 2);
            EXPECT_EQ(logs->integer(u"antratt"), words - 2 - wrong);
            dataset::Dataset *answers = data.dataset(u"MinaZeSvarCDS");
            answers->close();
            answers->setParam(QStringLiteral("RESULTATID"), logs->value(u"reslogid"));
            answers->open();
            EXPECT_EQ(answers->recordCount(), words - 2);
        }
    }
    test.close();
}

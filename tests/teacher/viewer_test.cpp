// The exercise viewer and its printouts, with the server's tables in memory.
#include "common/soundcontainer.h"
#include "pdftext.h"
#include "platform/report/report.h"
#include "platform/ui/styledgrid.h"
#include "teacher/viewer/tvisaovnordform.h"
#include "teacherworld.h"
#include "training/recordings/soundnames.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

using namespace orvia;

namespace {

// The viewer form wired to the in-memory tables, with its output caught in members a test can
// read: spoken text goes to world.spoken and a printout is kept in printed. The form holds
// pointers into world and callbacks that capture this, so form is declared last, to be destroyed
// first, and a Viewer has to stay where it was built.
struct Viewer {
    orvia::testing::TeacherWorld world;
    std::optional<report::Report> printed;
    std::unique_ptr<TVisaOvnOrdForm> form;

    Viewer()
    {
        // Speech is asked about through a callback, so a test can flip world.speechOn after the
        // form has been built.
        form = std::make_unique<TVisaOvnOrdForm>(TVisaOvnOrdForm::Dependencies{
            &world.module, &world.recordings, [this](const QString &text) { world.spoken << text; },
            [this] { return world.speechOn; }, [] { return QStringLiteral("Orvia skola"); },
            [this](const report::Report &r) { printed = r; }});
    }

    // Adds an exercise and returns its id. Each cell's text is made from its row and column, so
    // row 1, column 3 holds "w1c3" and a printout can be searched for one single cell. Nine cells
    // are stored whatever the program, also where the viewer shows fewer.
    int exercise(int program, int words)
    {
        const int id = world.addExercise({{"rubrik", "Övning"},
                                          {"program", program},
                                          {"niva", 3},
                                          {"bokamneid", 2},
                                          {"skapadav", "Lena Lärare"},
                                          {"orgmarkning", "Orvia skola"},
                                          {"stadgs46", true},
                                          {"redrub1", "Ord"},
                                          {"redrub2", "Rätt"},
                                          {"redrub9", "Nio"}});
        for (int w = 0; w < words; ++w) {
            QStringList cells;
            for (int c = 1; c <= 9; ++c)
                cells << QStringLiteral("w%1c%2").arg(w).arg(c);
            world.addWord(id, cells);
        }
        return id;
    }
    QString label(const char *name)
    {
        // The name has to be the object name of a label in the form, because the result of
        // findChild is used without a null check.
        return form->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    QPushButton *button(const char *name)
    {
        return form->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

} // namespace

TEST(ExerciseViewer, EachProgramHasItsColoursColumnsAndCorrectAnswerHeading)
{
    // lime is the column whose heading has a colour of its own, 0 for none.
    struct Case {
        int program;
        const char *window;
        bool columns7to9;
        int lime;
    };
    for (const Case &c :
         {Case{1, "#eef5ff", true, 1}, Case{2, "#ffffe0", false, 0}, Case{3, "#ffffe0", false, 2},
          Case{5, "#ffffe0", false, 2}, Case{0, "#f4f7fc", true, 0}}) {
        Viewer v;
        v.form->load(v.exercise(c.program, 3));
        SCOPED_TRACE(c.program);
        ui::StyledGrid *grid = v.form->grid();
        EXPECT_EQ(v.form->windowColour(), QString::fromLatin1(c.window));
        for (int col = 1; col <= 6; ++col)
            EXPECT_FALSE(grid->isColumnHidden(col));
        // Column 9 stands for the whole group 7 to 9.
        EXPECT_EQ(!grid->isColumnHidden(9), c.columns7to9);
        EXPECT_EQ(grid->headerColour(1).isValid(), c.lime == 1);
        EXPECT_EQ(grid->headerColour(2).isValid(), c.lime == 2);
        QStringList labels;
        for (int r = 0; r < 3; ++r)
            labels << grid->cellText(grid->model()->index(r, 0));
        // The first two rows are the test words, so the numbering starts at 1 in the third row.
        EXPECT_EQ(labels, (QStringList{"T1", "T2", "1"}));
    }
    Viewer v;
    ASSERT_TRUE(v.form->load(v.exercise(4, 2)));
    EXPECT_EQ(v.label("ProgramLabel"), QStringLiteral("Zerva Fras"));
    EXPECT_EQ(v.label("AmneLabel"), QStringLiteral("Engelska"));
    EXPECT_EQ(v.label("SkapadAvLabel"), QStringLiteral("Lena Lärare, Orvia skola"));
    // The count takes in the test words: an exercise of two words has nothing else, and still
    // gives 2.
    EXPECT_EQ(v.label("AntalOrdLabel"), QStringLiteral("2"));
    // The exercise record has no e-mail: nothing to show, and nothing fails.
    EXPECT_TRUE(v.form->findChild<QLabel *>(QStringLiteral("EpostLabel"))->isHidden());
    EXPECT_TRUE(v.form->findChild<QCheckBox *>(QStringLiteral("stadgs46"))->isChecked());
    // The box shows the stored value but cannot be changed from the viewer.
    EXPECT_FALSE(v.form->findChild<QCheckBox *>(QStringLiteral("stadgs46"))->isEnabled());
    EXPECT_EQ(v.form->grid()->model()->headerData(9, Qt::Horizontal).toString(),
              QStringLiteral("Nio"));
    // An exercise the server gives this user no row of (gone, or not shared): nothing to show.
    EXPECT_FALSE(v.form->load(987654));
}

TEST(ExerciseViewer, AClickedWordIsLookedUpUnderItsCleanedNameAndPlayedOrSpoken)
{
    Viewer v;
    const int id = v.exercise(1, 0);
    // A slash cannot stand in a file name, so the lookup replaces it with an underscore: "a/b" is
    // sought as "a_b.wav". The label and the speech keep the word as written.
    v.world.addWord(id, {"a/b", "a", "/b"});
    v.world.addWord(id, {"hus", "hus"});
    const QString container = soundContainerOf(7);
    // The key has the form that FakeRecordings builds, container, slash, file name; otherwise the
    // recording would not be found.
    v.world.recordings.existing.insert(container + QStringLiteral("/a_b.wav"));
    v.form->load(id);
    EXPECT_FALSE(v.button("PlayBtn")->isEnabled());
    v.form->cellClicked(0, 1);
    EXPECT_EQ(v.label("OrdLabel"), QStringLiteral("a/b"));
    EXPECT_EQ(v.world.recordings.asked.last(), container + QStringLiteral("/a_b.wav"));
    ASSERT_TRUE(v.button("PlayBtn")->isEnabled());
    QTest::mouseClick(v.button("PlayBtn"), Qt::LeftButton);
    QTest::mouseClick(v.button("PlayTTSBtn"), Qt::LeftButton);
    // One entry in each list shows that neither button also sets off the other one's sound.
    EXPECT_EQ(v.world.recordings.played, QStringList{container + QStringLiteral("/a_b.wav")});
    EXPECT_EQ(v.world.spoken, QStringList{QStringLiteral("a/b")});
    // "hus" has no recording, so the play button that the word before had switched on must go off
    // again.
    v.form->cellClicked(1, 1);
    EXPECT_FALSE(v.button("PlayBtn")->isEnabled());

    v.world.speechOn = false;
    v.form->load(id);
    v.form->cellClicked(1, 1);
    EXPECT_FALSE(v.button("PlayTTSBtn")->isEnabled());
    // Rejecting the form also closes the word dataset in the shared module, which outlives the
    // form.
    v.form->reject();
    EXPECT_FALSE(v.world.module.dataset(u"GetOvnOrdCDS")->isOpen());
}

// Program 0 used to print six columns and lose the last three parts of every word.
TEST(ExerciseViewer, ThePrintoutsHoldEveryWordTheExerciseHolds)
{
    struct Case {
        int program;
        const char *report;
        int wordColumns;
    };
    // Programs 3 and 0 print under the same report name with 6 and 9 word columns, so the width
    // has to follow the program and not the report.
    for (const Case &c : {Case{1, "VisaVKOvnReport", 9}, Case{3, "VisaZeOvnReport", 6},
                          Case{0, "VisaZeOvnReport", 9}}) {
        Viewer v;
        v.form->load(v.exercise(c.program, 4));
        // Emptied so that what is examined below can come only from the click.
        v.printed.reset();
        QTest::mouseClick(v.button("UtskriftBtn"), Qt::LeftButton);
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(v.printed);
        const report::Report &r = *v.printed;
        EXPECT_EQ(r.name, QString::fromLatin1(c.report));
        EXPECT_EQ(r.orientation, QPageLayout::Landscape);
        // One column stands in front of the word columns, which makes 10 or 7 in all.
        EXPECT_EQ(r.columns.size(), 1 + c.wordColumns);
        const QString text = orvia::testing::exportedPdfText(
            r, QStringLiteral("exercise-report-program%1").arg(c.program));
        for (int w = 0; w < 4; ++w) {
            for (int col = 1; col <= c.wordColumns; ++col)
                EXPECT_TRUE(text.contains(QStringLiteral("w%1c%2").arg(w).arg(col)))
                    << w << "/" << col;
        }
        // The words of program 3 have a seventh cell in the table too, so its absence from the
        // text shows that the printout leaves it out.
        EXPECT_EQ(text.contains(QStringLiteral("w0c7")), c.wordColumns == 9);
        EXPECT_TRUE(text.contains(QStringLiteral("Ämne: Engelska")));
        EXPECT_TRUE(text.contains(QStringLiteral("Övningen skapad av: Lena Lärare, Orvia skola")));
        EXPECT_TRUE(text.contains(QStringLiteral("Rubrik:")));
        // This printout's footer names the organisation alone, before the time of printing.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^\\s*Orvia skola - \\d"),
                                                     QRegularExpression::MultilineOption)))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Orvia Programmen")));
    }
}

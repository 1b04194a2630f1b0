// The result logs in the whole program against the real server and the demonstration school:
// the teacher filters, reads the statistics and colours, opens, categorises, deletes and prints;
// the student sees the own logs, the chart and the own error lists.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "data/tclientmodule1.h"
#include "platform/report/report.h"
#include "platform/ui/styledgrid.h"
#include "student/tloggframe.h"
#include "teacher/results/televloggarframe.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/resultlogs/errorlistwindow.h"
#include "training/resultlogs/progresschart.h"
#include "training/tfelkatform.h"
#include "training/trainingsession.h"
#include "training/tresform.h"
#include "training/tzeresform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;

namespace {

// Reads the database file directly, so that what the program shows can be held against what is
// stored. The result is -1 without a row, so a failed statement cannot pass for a count of 0.
int scalar(const orvia::testing::TestServer &server, const QString &sql)
{
    QSqlDatabase db =
        QSqlDatabase::contains(QStringLiteral("logs"))
            ? QSqlDatabase::database(QStringLiteral("logs"))
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logs"));
    // Set on each call: the named connection is kept between tests, but the server and its file
    // belong to one test.
    db.setDatabaseName(server.databasePath());
    db.open();
    QSqlQuery q(db);
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// Empty when the variable is not set, which turns off the pictures in both helpers below.
QString shots()
{
    return qEnvironmentVariable("ORVIA_SCREENSHOTS");
}

void saveShot(QWidget *w, const char *name)
{
    if (!shots().isEmpty())
        w->grab().save(QDir(shots()).filePath(QString::fromLatin1(name)));
}

// The text of the report as a PDF, and its first page as a PNG when screenshots are wanted.
QString pdfText(const report::Report &r, const char *stem)
{
    // The directory is deleted when the function returns, so the text and the picture are both
    // taken from the PDF before that.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    report::exportPdf(r, pdf, {QStringLiteral("Orvia"), QStringLiteral("Orvia"), QString()});
    // execute() waits for the tool to finish, so the PDF is not removed while it is being read.
    if (!shots().isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), pdf,
                           QDir(shots()).filePath(QString::fromLatin1(stem))});
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing tool or a timeout leaves the text empty or short, and the caller's checks on its
    // content fail.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The order is fixed: three means, three spreads, then the number of logs. Labels that a page
// lacks are skipped, so a page without spreads gives four values and last() is the number of logs
// on either page.
QStringList statistics(QWidget *page)
{
    QStringList values;
    for (const char *name : {"MedelRattLab", "MedelTidLab", "MedelPoangLab", "SpridRattLab",
                             "SpridTidLab", "SpridPoangLab", "AntalLab"}) {
        if (auto *l = page->findChild<QLabel *>(QString::fromLatin1(name)))
            values << l->text();
    }
    return values;
}

void choose(QComboBox *box, int index)
{
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice by the user. It
    // is emitted by hand so that slots listening for such a choice run too.
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

// The steps build on each other: filters, colours and deleted logs carry over from one block to
// the next, so moving a block changes the numbers expected after it.
TEST(ResultLogsProgram, ATeacherFollowsAStudentsLogsOpensCategorisesDeletesAndPrints)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    std::optional<report::Report> printed;
    // Each print replaces the report held here, so the checks always concern the latest one.
    test.program().setReportViewer([&](const report::Report &r) { printed = r; });
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    OrviaProgram &program = test.program();
    THuvudForm &window = program.mainWindow();
    // The page is brought to the front first, because the visibility and pictures of its parts
    // depend on it.
    window.pages()->setCurrentWidget(window.page(QStringLiteral("ElevLoggarPage")));
    auto *page = window.findChild<TElevLoggarFrame *>(QStringLiteral("TElevLoggarFrame"));
    ASSERT_NE(page, nullptr);
    Dataset *logs = program.clientModule().dataset(u"ElevLoggarCDS");
    auto *all = page->findChild<QCheckBox *>(QStringLiteral("AllaEleverCheckBox"));
    auto *students = page->findChild<QComboBox *>(QStringLiteral("ElevComboBox"));
    auto *programs = page->findChild<QComboBox *>(QStringLiteral("ProgramComboBox"));
    auto *period = page->findChild<QComboBox *>(QStringLiteral("GenomfordComboBox"));

    // Logged in: all students, all programs, the last 7 days.
    EXPECT_TRUE(all->isChecked());
    // With no single student chosen the box has no current text, and its placeholder says whose
    // logs are listed.
    EXPECT_EQ(students->currentText(), QString());
    EXPECT_EQ(students->placeholderText(), QStringLiteral("Alla mina elever"));
    EXPECT_EQ(period->currentText(), QStringLiteral("De senaste 7 dagarna"));
    ASSERT_TRUE(logs->isOpen());
    QStringList names;
    // valueAt counts rows from 0, unlike moveTo further down, which counts from 1.
    for (int r = 0; r < logs->recordCount(); ++r)
        names << logs->valueAt(r, logs->fieldIndex(u"namn")).toString();
    // Reduced to one entry per student and sorted, so that the comparison does not depend on the
    // number or order of the logs.
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alva Andersson"), QStringLiteral("Elias Berg")}));
    EXPECT_EQ(statistics(page).last(), QString::number(logs->recordCount()));
    EXPECT_EQ(page->chart()->pointCount(), 0); // no progress line through several students

    // No logs: "Ta bort resultat" does nothing at all.
    choose(programs, 6);
    EXPECT_TRUE(logs->isEmpty());
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("RaderaBtn"))->isEnabled());
    // Remembered so that the next check can prove that no question was asked, rather than that one
    // was answered.
    const qsizetype asked = test.dialogs.texts().size();
    // The menu action is triggered even though the button is disabled, as it is a second way to
    // the same deletion.
    page->findChild<QAction *>(QStringLiteral("TaBortItem"))->trigger();
    EXPECT_EQ(test.dialogs.texts().size(), asked);
    // An empty list must give zeros, the means and spreads included, although there is nothing to
    // divide by.
    EXPECT_EQ(statistics(page), (QStringList{"0", "0", "0", "0", "0", "0", "0"}));

    // Choosing a student unticks "Alla elever"; program 2 of the last 30 days is the worked
    // example.
    const int elias = students->findText(QStringLiteral("Elias Berg"));
    // findText gives -1 for a missing name, and choosing that index would clear the box instead of
    // picking a student.
    ASSERT_GE(elias, 0);
    choose(programs, 2);
    choose(period, 3);
    choose(students, elias);
    EXPECT_FALSE(all->isChecked());
    ASSERT_EQ(logs->recordCount(), 3);
    // The first two logs have 19 and 15 right of 20, so 95% and 75%: the mean is 85, and each lies
    // 10 away from it, which is the spread. The log with nothing answered stays out of these two
    // figures but is counted in the final 3.
    EXPECT_EQ(statistics(page), (QStringList{"85", "167", "40", "10", "97", "28", "3"}));
    ui::StyledGrid *grid = page->grid();
    // Asks the grid how it would draw a cell instead of looking at pixels. An invalid colour means
    // that the style sets none.
    const auto colourOf = [&](int row) {
        return grid->cellStyle(grid->model()->index(row, 6)).text;
    };
    EXPECT_FALSE(colourOf(0).isValid()); // "Visa färger" is off at start
    page->showColoursAction()->trigger();
    EXPECT_EQ(colourOf(0), QColor(0x0000FF)); // 19 of 20 at 200 ms
    EXPECT_EQ(colourOf(1), QColor(0x800080)); // 15 of 20 at 300 ms
    EXPECT_FALSE(colourOf(2).isValid());      // nothing answered
    // Two points for three logs: the one with nothing answered has no place on the line.
    EXPECT_EQ(page->chart()->pointCount(), 2);
    saveShot(page, "teacher-result-logs.png");
    saveShot(page->chart(), "teacher-progress-chart.png");

    // The list printed: the student's name in the title, one line per log.
    page->UtskriftBtnClick();
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->name, QStringLiteral("ElevloggarReport"));
    QString text = pdfText(*printed, "teacher-log-list");
    EXPECT_TRUE(text.contains(QStringLiteral("Resultatloggar - Elias Berg"))) << text.toStdString();
    // The exercise title stands once in each printed row, so counting it counts the rows.
    EXPECT_EQ(text.count(QStringLiteral("Ord och orddelar")), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Orvia Programmen, Orvia demoskola")));

    // A program 3 log of 19 right of 20 is green however long it was shown.
    choose(programs, 3);
    ASSERT_EQ(logs->recordCount(), 1);
    // The colours are still switched on from the earlier trigger. The same 95% was blue in program
    // 2, so the program number takes part in the choice of colour.
    EXPECT_EQ(colourOf(0), QColor(0x008000));

    // The aborted log is deleted with its answers.
    choose(programs, 2);
    // The log with nothing answered is the third and last row of this filter, as the colours above
    // showed.
    logs->last();
    // Read before the deletion, after which the cursor stands on another log or on none.
    const int aborted = logs->integer(u"reslogid");
    // The answer is queued first, because the click asks its question at once.
    test.dialogs.answerNext(true);
    page->findChild<QPushButton *>(QStringLiteral("RaderaBtn"))->click();
    EXPECT_TRUE(test.dialogs.texts().last().startsWith(
        QStringLiteral("Vill du radera den markerade resultatraden från ")));
    EXPECT_EQ(
        scalar(server,
               QStringLiteral("SELECT COUNT(*) FROM resloggar WHERE reslogid = %1").arg(aborted)),
        0);
    // Down from 3, so the page has worked out its figures again without a change of filter.
    EXPECT_EQ(statistics(page).last(), QStringLiteral("2"));

    // A spelling log opens in the spelling result window, read-only; a category chosen there
    // reaches the server when the next filter change hides the window.
    choose(programs, 1);
    choose(period, 0);
    ASSERT_GE(logs->recordCount(), 2);
    int withWrong = -1;
    for (int r = 0; r < logs->recordCount() && withWrong < 0; ++r) {
        // Looks for a log with fewer right than done, since a log without a miss has no wrong
        // answer to categorise.
        if (logs->valueAt(r, logs->fieldIndex(u"antratt")) !=
            logs->valueAt(r, logs->fieldIndex(u"gjorda")))
            withWrong = r;
    }
    ASSERT_GE(withWrong, 0);
    // The loop counted from 0 and moveTo counts from 1: the log found at index 2 is row 3.
    logs->moveTo(withWrong + 1);
    // Kept for the query further down, as the change of period moves the list away from this log.
    const int opened = logs->integer(u"reslogid");
    page->findChild<QPushButton *>(QStringLiteral("VisaBtn"))->click();
    TResForm &result = program.spellingResult();
    ASSERT_TRUE(result.isVisible());
    EXPECT_EQ(result.windowTitle(), QStringLiteral("Elias Berg - Resultat från övning"));
    // The log is already stored, so the window must not offer to save it a second time.
    EXPECT_FALSE(result.findChild<QPushButton *>(QStringLiteral("SparaBtn"))->isEnabled());
    Dataset *answers = program.clientModule().dataset(u"MinaVKSvarCDS");
    int wrongRow = -1;
    for (int r = 0; r < answers->recordCount() && wrongRow < 0; ++r) {
        // A filled feltypid marks a wrong answer; the row number found here is the one the grid is
        // asked to open.
        if (!answers->valueAt(r, answers->fieldIndex(u"feltypid")).isNull())
            wrongRow = r;
    }
    ASSERT_GE(wrongRow, 0);
    result.gridDoubleClicked(wrongRow);
    ASSERT_TRUE(result.categoryDialog());
    result.categoryDialog()->box(QStringLiteral("omkastning"))->setChecked(true);
    // The change of period is what hides the window, and with it the ticked category has to be
    // sent. No save button is involved.
    choose(period, 4);
    EXPECT_FALSE(result.isVisible());
    // The server must hold the category for exactly one answer of this log, so the other answers
    // were left as they were.
    EXPECT_EQ(scalar(server, QStringLiteral("SELECT COUNT(*) FROM vksvar WHERE reslogid = %1 AND "
                                            "omkastning = 1")
                                 .arg(opened)),
              1);

    // Both error lists of all programs and any time, filtered and printed.
    choose(programs, 0);
    choose(period, 0);
    page->findChild<QPushButton *>(QStringLiteral("FelstavadeBtn"))->click();
    auto *misspelled = page->misspelledWindow();
    ASSERT_TRUE(misspelled->isVisible());
    const int allWrong = misspelled->list().recordCount();
    EXPECT_EQ(misspelled->countLabel()->text(), QString::number(allWrong));
    // The same answers counted independently of the program: those of this student where the
    // answer given differs from the right one, without limits on program or period.
    EXPECT_EQ(allWrong,
              scalar(server, QStringLiteral("SELECT COUNT(*) FROM vksvar v JOIN resloggar r ON "
                                            "r.reslogid = v.reslogid JOIN anvandare a ON a.anvid "
                                            "= r.anvid WHERE a.namn = 'Elias Berg' AND "
                                            "v.elevsvar <> v.rattsvar")));
    choose(misspelled->categoryBox(), 2); // "Utelämning"
    // More than none but fewer than before shows that the category really filters; either bound
    // alone would also fit a list that is empty or unchanged.
    const int omitted = misspelled->list().recordCount();
    EXPECT_GT(omitted, 0);
    EXPECT_LT(omitted, allWrong);
    saveShot(misspelled, "teacher-misspelled.png");
    misspelled->UtskriftBtnClick();
    text = pdfText(*printed, "teacher-misspelled");
    EXPECT_TRUE(text.contains(QStringLiteral("Felstavade ord - Utelämning")));
    // Each printed error carries the student's name once, so the count of names has to match the
    // filtered rows and not the full list.
    EXPECT_EQ(text.count(QStringLiteral("Elias Berg")), omitted);

    page->findChild<QPushButton *>(QStringLiteral("FellastaBtn"))->click();
    auto *misread = page->misreadWindow();
    ASSERT_TRUE(misread->isVisible());
    // Each window has a category box of its own, so the choice made for the misspelled words does
    // not carry over to this one.
    choose(misread->categoryBox(), 16); // "Fel bokstav"
    EXPECT_GT(misread->list().recordCount(), 0);
    misread->UtskriftBtnClick();
    text = pdfText(*printed, "teacher-misread");
    EXPECT_TRUE(text.contains(QStringLiteral("Fellästa ord - Fel bokstav")));
    EXPECT_TRUE(text.contains(QStringLiteral("Bes.tid")));

    // A filter change hides both lists, which keep their category.
    choose(programs, 1);
    // Both windows were opened for the previous filter, so leaving them up would show errors that
    // no longer match the page.
    EXPECT_FALSE(misspelled->isVisible());
    EXPECT_FALSE(misread->isVisible());
    // The window is hidden and not reset, so the teacher finds the same category when opening it
    // again.
    EXPECT_EQ(misread->categoryBox()->currentIndex(), 16);
    test.close();
}

// Here the numbers are taken from the database instead of being written out, so the test holds for
// however many logs the school gives this student.
TEST(ResultLogsProgram, TheStudentSeesTheOwnLogsTheChartAndTheOwnErrorLists)
{
    orvia::testing::TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    orvia::testing::TestProgram test(server);
    std::optional<report::Report> printed;
    test.program().setReportViewer([&](const report::Report &r) { printed = r; });
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = test.program();
    THuvudForm &window = program.mainWindow();
    window.pages()->setCurrentWidget(window.page(QStringLiteral("LoggPage")));
    auto *page = window.findChild<TLoggFrame *>(QStringLiteral("TLoggFrame"));
    ASSERT_NE(page, nullptr);
    Dataset *logs = program.clientModule().dataset(u"MinResLogCDS");
    const int own = scalar(server, QStringLiteral("SELECT COUNT(*) FROM resloggar r JOIN "
                                                  "anvandare a ON a.anvid = r.anvid WHERE "
                                                  "a.namn = 'Alva Andersson'"));
    // Makes sure that there are enough logs for the comparisons below to mean something; a failed
    // count of -1 stops here as well.
    ASSERT_GT(own, 8);
    // No filter has been touched yet, so the page has to start with the student's complete list.
    EXPECT_EQ(logs->recordCount(), own);
    EXPECT_EQ(statistics(page).size(), 4); // no spreads on the student's page
    EXPECT_EQ(statistics(page).last(), QString::number(own));
    // One point per log, which differs from the teacher's example, where a log with nothing
    // answered was left out.
    EXPECT_EQ(page->chart()->pointCount(), own);
    // The colours are a check box away, with what they mean beside them; the menu item agrees.
    auto *colours = page->findChild<QCheckBox *>(QStringLiteral("VisaFargerBox"));
    auto *legend = page->findChild<QLabel *>(QStringLiteral("FargForklaringLabel"));
    ASSERT_TRUE(colours && legend);
    // isHidden asks whether the label itself was hidden, so the answer does not depend on whether
    // its parents are on screen.
    EXPECT_TRUE(legend->isHidden());
    // Clicked near the left edge at half height, where the box itself is drawn, as the middle of a
    // wide check box may lie outside the part that reacts.
    QTest::mouseClick(colours, Qt::LeftButton, {}, QPoint(8, colours->height() / 2));
    EXPECT_TRUE(page->showColoursAction()->isChecked());
    EXPECT_FALSE(legend->isHidden());
    EXPECT_TRUE(legend->text().contains(QStringLiteral("minst 95 % rätt")));
    // Now the other way round: the menu action has to untick the box and hide the explanation, as
    // the box ticked the action before.
    page->showColoursAction()->trigger();
    EXPECT_FALSE(colours->isChecked());
    EXPECT_TRUE(legend->isHidden());
    // Switched on once more so that the pictures show the colours.
    page->showColoursAction()->trigger();
    saveShot(page, "student-completed.png");
    saveShot(page->chart(), "student-progress-chart.png");

    page->UtskriftBtnClick();
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->name, QStringLiteral("GenomfordaReport"));
    const QString text = pdfText(*printed, "student-completed");
    EXPECT_TRUE(text.contains(QStringLiteral("Genomförda övningar")));
    EXPECT_TRUE(text.contains(QStringLiteral("Diagnos: korta ord")));

    // "4 - Zerva Fras" lists only its logs; one of them opens in the reading result window.
    auto *programs = page->findChild<QComboBox *>(QStringLiteral("ProgramComboBox"));
    choose(programs, 4);
    // Needed because the loop below would pass without checking anything if the list were empty.
    ASSERT_GE(logs->recordCount(), 1);
    for (int r = 0; r < logs->recordCount(); ++r)
        EXPECT_EQ(logs->valueAt(r, logs->fieldIndex(u"pgm")).toInt(), 4);
    page->VisaBtnClick();
    EXPECT_TRUE(program.readingResult().isVisible());
    // Tells the shared result window that the student is looking at a stored log of their own.
    EXPECT_TRUE(program.training().ownResultView);
    // The window adds up the decision times of the answers it shows, and the sum has to match the
    // total stored with the log that is still current in the list.
    EXPECT_EQ(program.readingResult().decisionSecondsTotal(), logs->integer(u"totbestid"));

    // The own misread answers of every program, by "Fel ord i fras": those of "Zerva Fras".
    choose(programs, 0);
    // Changing the filter closes the opened result here too, as it does on the teacher's page.
    EXPECT_FALSE(program.readingResult().isVisible());
    page->FellastaBtnClick();
    auto *misread = page->misreadWindow();
    ASSERT_TRUE(misread->isVisible());
    choose(misread->categoryBox(), 18);
    // The expected number comes from the stored answers with felifras set, over all the student's
    // logs, since the program filter was just put back to 0.
    EXPECT_EQ(misread->list().recordCount(),
              scalar(server, QStringLiteral("SELECT COUNT(*) FROM zesvar v JOIN resloggar r ON "
                                            "r.reslogid = v.reslogid JOIN anvandare a ON a.anvid "
                                            "= r.anvid WHERE a.namn = 'Alva Andersson' AND "
                                            "v.felifras = 1")));
    // Rules out that the two counts above agreed merely because both were 0.
    EXPECT_GT(misread->list().recordCount(), 0);
    page->FelstavadeBtnClick();
    auto *misspelled = page->misspelledWindow();
    ASSERT_TRUE(misspelled->isVisible());
    EXPECT_GT(misspelled->list().recordCount(), 0);
    saveShot(misspelled, "student-misspelled.png");
    misspelled->UtskriftBtnClick();
    EXPECT_EQ(printed->name, QStringLiteral("MinaFelstavadeReport"));
    // No category was chosen in this window, so the title has to name all of them.
    EXPECT_TRUE(pdfText(*printed, "student-misspelled")
                    .contains(QStringLiteral("Felstavade ord - Alla feltyper")));
    test.close();
}

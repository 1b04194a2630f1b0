// The class overview in the whole program against the real server, on SQLite and PostgreSQL:
// a class trains over several weeks (results saved through the protocol, dated in the past),
// and the teacher reads the cells, colours, trend and the 7-day rule, sorts and filters, follows
// a double click into the result logs, copies, saves the CSV file and prints.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "common/calendar/isoweeks.h"
#include "data/tclientmodule1.h"
#include "platform/report/report.h"
#include "platform/ui/styledgrid.h"
#include "teacher/overview/tklassoversiktframe.h"
#include "teacher/results/televloggarframe.h"
#include "testdatabase.h"
#include "testprogram.h"
#include "testserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;
using orvia::server::testing::Backend;
using orvia::server::testing::TestDatabase;
using orvia::testing::TestProgram;
using orvia::testing::TestServer;

namespace {

const QColor kGreen(0x008000), kBlue(0x0000FF), kFuchsia(0xFF00FF);

QString shots()
{
    return qEnvironmentVariable("ORVIA_SCREENSHOTS");
}

// The teacher's new students of one class, created as "Mina elever" does; their keys by name.
QHash<QString, int> addStudents(const TestServer &server, const QStringList &names,
                                const QString &group)
{
    auto teacher = orvia::testing::dataModuleFor(server, QStringLiteral("larare.idf"));
    Dataset *students = teacher->dataset(u"RedMinaEleverCDS");
    students->open();
    for (const QString &name : names) {
        students->append();
        students->setText(u"namn", name);
        students->setText(u"orgavd", group);
        students->post();
    }
    EXPECT_EQ(students->applyUpdates(0), 0);
    students->refresh();
    QHash<QString, int> ids;
    for (const QString &name : names) {
        EXPECT_TRUE(students->locate(u"namn", name)) << name.toStdString();
        ids.insert(name, students->integer(u"anvid"));
    }
    teacher->connection().endSession(); // the teacher's program logs in next
    return ids;
}

// A data module logged in as the student: a login account of its own, issued as a file.
std::unique_ptr<TClientModule1> studentModule(const TestServer &server, int anvid,
                                              const QString &file)
{
    const QString login =
        server
            .command({QStringLiteral("add-login"), QStringLiteral("--licid"),
                      QStringLiteral("1001"), QStringLiteral("--holder"), QString::number(anvid)})
            .trimmed();
    EXPECT_FALSE(login.isEmpty());
    EXPECT_FALSE(server
                     .command({QStringLiteral("issue-login"), QStringLiteral("--login"), login,
                               QStringLiteral("--out"), server.credentialFile(file)})
                     .isEmpty());
    return orvia::testing::dataModuleFor(server, file);
}

struct Log {
    QDateTime when;
    int pgm, answered, right, time;
};

// The logs saved as the program saves a result, each dated when it says.
void saveLogs(TClientModule1 &student, const QList<Log> &logs)
{
    Dataset *own = student.dataset(u"MinResLogCDS");
    own->open();
    for (const Log &l : logs) {
        own->append();
        own->setDateTime(u"datum", l.when);
        own->setInteger(u"pgm", l.pgm);
        own->setInteger(u"gjorda", l.answered);
        own->setInteger(u"antratt", l.right);
        own->setInteger(u"medtid", l.time);
        own->setText(u"rubrik", QStringLiteral("Veckans ord"));
        own->post();
    }
    EXPECT_EQ(own->applyUpdates(0), 0);
    student.connection().endSession();
}

QString pdfText(const report::Report &r, int *pages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("overview.pdf"));
    report::exportPdf(r, pdf, {QStringLiteral("Orvia"), QStringLiteral("Orvia"), QString()});
    if (!shots().isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
                           QDir(shots()).filePath(QStringLiteral("class-overview-print"))});
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    *pages = int(text.count(u'\f'));
    return text;
}

void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

class ClassOverviewProgram : public ::testing::TestWithParam<Backend> {};

} // namespace

TEST_P(ClassOverviewProgram, ATeacherReadsHerClassWeekByWeekAndFollowsACellIntoTheLogs)
{
    if (!TestDatabase::available(GetParam()))
        GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
    std::optional<TestDatabase> database;
    TestServer::Options options;
    if (GetParam() == Backend::Postgres) {
        database.emplace(Backend::Postgres);
        options.databaseSection = database->configSection();
    }
    TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // Class 4C: Anna trains every week and gets better, Bo trained once ten days ago, Cilla
    // never, but an exercise waits on her list.
    const QDate today = QDate::currentDate();
    const QList<QDate> mondays = isoweeks::lastWeeks(today, 4);
    const QHash<QString, int> ids =
        addStudents(server, {"Anna Ström", "Bo Ek", "Cilla Dahl"}, QStringLiteral("4C"));
    const auto tuesday = [&](int week) {
        return QDateTime(mondays[week].addDays(1), QTime(10, 0));
    };
    const QDateTime todayEarly(today, QTime(0, 0, 1));
    const QDateTime tenDaysAgo(today.addDays(-10), QTime(10, 0));
    saveLogs(*studentModule(server, ids["Anna Ström"], QStringLiteral("anna.idf")),
             {{tuesday(0), 1, 20, 12, 400},
              {tuesday(1), 1, 20, 12, 400},
              {tuesday(2), 1, 20, 19, 150},
              {todayEarly, 1, 20, 19, 150}});
    saveLogs(*studentModule(server, ids["Bo Ek"], QStringLiteral("bo.idf")),
             {{tenDaysAgo, 2, 20, 18, 600}});
    {
        auto teacher = orvia::testing::dataModuleFor(server, QStringLiteral("larare.idf"));
        Dataset *exercises = teacher->dataset(u"RedOvnCDS");
        exercises->setParam(QStringLiteral("RUBURVAL"), QStringLiteral("%"));
        exercises->open();
        ASSERT_FALSE(exercises->isEmpty());
        Dataset *toDo = teacher->dataset(u"ElevToDoCDS");
        toDo->setParam(QStringLiteral("ELEVID"), ids["Cilla Dahl"]);
        toDo->open();
        toDo->append();
        toDo->setInteger(u"elevid", ids["Cilla Dahl"]);
        toDo->setInteger(u"ovnid", exercises->integer(u"ovnid"));
        toDo->setInteger(u"ordning", 1);
        toDo->post();
        ASSERT_EQ(toDo->applyUpdates(0), 0);
        teacher->connection().endSession();
    }
    const int bosWeek = isoweeks::weekIndexOf(mondays, tenDaysAgo);
    ASSERT_GE(bosWeek, 0);

    TestProgram test(server);
    std::optional<report::Report> printed;
    test.program().setReportViewer([&](const report::Report &r) { printed = r; });
    THuvudForm &window = test.program().mainWindow();
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    // Logged in without a question: the set-up's own sessions were ended.
    EXPECT_EQ(test.dialogs.texts().size(), 1) << test.dialogs.texts().join(u'\n').toStdString();
    TKlassOversiktFrame &page = test.program().overviewPage();
    EXPECT_FALSE(page.loaded()); // nothing is fetched before the page is shown
    window.pages()->setCurrentWidget(window.page(QStringLiteral("KlassOversiktPage")));
    ASSERT_TRUE(page.loaded());
    auto *classes = page.findChild<QComboBox *>(QStringLiteral("KlassComboBox"));
    auto *programs = page.findChild<QComboBox *>(QStringLiteral("ProgramComboBox"));
    auto *weeks = page.findChild<QComboBox *>(QStringLiteral("VeckorComboBox"));
    ui::StyledGrid *grid = page.grid();
    const auto cell = [&](int row, int column) {
        return grid->model()->index(row, column).data().toString();
    };
    const auto colour = [&](int row, int column) {
        return grid->cellStyle(grid->model()->index(row, column)).text;
    };
    const auto rowOf = [&](const QString &name) {
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            if (cell(r, 0) == name)
                return r;
        }
        return -1;
    };
    const auto line = [&](const QString &name) {
        QStringList cells;
        const int r = rowOf(name);
        for (int c = 1; r >= 0 && c < grid->model()->columnCount(); ++c)
            cells << cell(r, c);
        return cells;
    };

    // All the teacher's classes at first; the class box offers each.
    EXPECT_GE(rowOf(QStringLiteral("Alva Andersson")), 0);
    choose(classes, QStringLiteral("4C"));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    QStringList headings;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headings << grid->model()->headerData(c, Qt::Horizontal).toString();
    QStringList weekHeadings;
    for (const QDate &m : mondays)
        weekHeadings << QStringLiteral("v.%1").arg(m.weekNumber());
    EXPECT_EQ(headings, (QStringList{"Namn", "Klass"} + weekHeadings +
                         QStringList{"Trend", "Senast tränat", "Att göra"}));

    // The cells: share right per week, the trend, the last day trained and the to-do count.
    EXPECT_EQ(line(QStringLiteral("Anna Ström")),
              (QStringList{"4C", "60", "60", "95", "95", "↑", today.toString(Qt::ISODate), "0"}));
    QStringList bo{"4C", "", "", "", "", "", tenDaysAgo.date().toString(Qt::ISODate), "0"};
    bo[1 + bosWeek] = QStringLiteral("90");
    EXPECT_EQ(line(QStringLiteral("Bo Ek")), bo);
    EXPECT_EQ(line(QStringLiteral("Cilla Dahl")),
              (QStringList{"4C", "", "", "", "", "", "aldrig", "1"}));

    // Colours as in the result logs: 60 % at 400 ms fuchsia, 95 % at 150 ms green; Bo's reading
    // log is judged by its share alone while all programs are shown.
    const int anna = rowOf(QStringLiteral("Anna Ström")), boRow = rowOf(QStringLiteral("Bo Ek"));
    EXPECT_EQ(colour(anna, page.weekColumn(0)), kFuchsia);
    EXPECT_EQ(colour(anna, page.weekColumn(3)), kGreen);
    EXPECT_EQ(colour(anna, page.trendColumn()), kGreen);
    EXPECT_EQ(colour(boRow, page.weekColumn(bosWeek)), kBlue);

    // The 7-day rule: Bo and Cilla stand out, Anna does not.
    const auto standsOut = [&](const QString &name) {
        const auto style = grid->cellStyle(grid->model()->index(rowOf(name), 0));
        const auto last =
            grid->cellStyle(grid->model()->index(rowOf(name), page.lastTrainedColumn()));
        return style.bold && style.background.isValid() && last.background == style.background;
    };
    EXPECT_FALSE(standsOut(QStringLiteral("Anna Ström")));
    EXPECT_TRUE(standsOut(QStringLiteral("Bo Ek")));
    EXPECT_TRUE(standsOut(QStringLiteral("Cilla Dahl")));
    if (!shots().isEmpty())
        window.grab().save(QDir(shots()).filePath(QStringLiteral("class-overview-4C.png")));

    // Sorting by this week's share: the untrained first, then by name; again: the best first.
    grid->sortByColumnHeader(page.weekColumn(3));
    EXPECT_EQ(cell(0, 0), QStringLiteral("Bo Ek"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Anna Ström"));
    grid->sortByColumnHeader(page.weekColumn(3));
    EXPECT_EQ(cell(0, 0), QStringLiteral("Anna Ström"));
    grid->sortByColumnHeader(page.toDoColumn());
    EXPECT_EQ(cell(2, 0), QStringLiteral("Cilla Dahl"));
    // More weeks move "Att göra" to the right; the sort goes with it. A week's sort does not.
    choose(weeks, QStringLiteral("8 veckor"));
    EXPECT_EQ(grid->sortedColumn(), page.toDoColumn());
    EXPECT_EQ(cell(2, 0), QStringLiteral("Cilla Dahl"));
    grid->sortByColumnHeader(page.weekColumn(7));
    choose(weeks, QStringLiteral("4 veckor"));
    EXPECT_EQ(grid->sortedColumn(), -1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("Anna Ström")); // the names' order again

    // "Kopiera": the grid as shown, with tabs.
    page.findChild<QPushButton *>(QStringLiteral("KopieraBtn"))->click();
    const QStringList copied = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(copied.value(0), headings.join(u'\t'));
    EXPECT_EQ(copied.value(1), QStringLiteral("Anna Ström\t4C\t60\t60\t95\t95\t↑\t%1\t0")
                                   .arg(today.toString(Qt::ISODate)));

    // "Spara som CSV": every week's three figures, decimal commas, a byte order mark.
    QTemporaryDir folder;
    const QString csvPath = folder.filePath(QStringLiteral("4C.csv"));
    QString suggested;
    test.program().overviewPage().setCsvFileName([&](const QString &name) {
        suggested = name;
        return csvPath;
    });
    page.findChild<QPushButton *>(QStringLiteral("SparaCsvBtn"))->click();
    EXPECT_EQ(suggested, QStringLiteral("Klassöversikt.csv"));
    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList header{"Namn", "Klass"};
    for (const QString &w : weekHeadings)
        header << w + QStringLiteral(" övningar") << w + QStringLiteral(" rätt %")
               << w + QStringLiteral(" V-tid (ms)");
    header << "Trend"
           << "Senast tränat"
           << "Att göra";
    QStringList boWeeks;
    for (int w = 0; w < 4; ++w)
        boWeeks << (w == bosWeek ? QStringLiteral("1;90,0;") : QStringLiteral("0;;"));
    const QString expected =
        header.join(u';') + QStringLiteral("\r\n") +
        QStringLiteral("Anna Ström;4C;1;60,0;400;1;60,0;400;1;95,0;150;1;95,0;150;bättre;%1;0\r\n")
            .arg(today.toString(Qt::ISODate)) +
        QStringLiteral("Bo Ek;4C;%1;;%2;0\r\n")
            .arg(boWeeks.join(u';'), tenDaysAgo.date().toString(Qt::ISODate)) +
        QStringLiteral("Cilla Dahl;4C;0;;;0;;;0;;;0;;;;;1\r\n");
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + expected.toUtf8());

    // Program 2 only: Anna has nothing there, and Bo's week is judged by its display time too.
    choose(programs, QStringLiteral("2 - Zerva Ord / Orddel"));
    EXPECT_EQ(classes->currentText(), QStringLiteral("4C")); // the class stays chosen
    EXPECT_EQ(line(QStringLiteral("Anna Ström")).mid(1, 4), QStringList(4, QString()));
    EXPECT_EQ(colour(rowOf(QStringLiteral("Bo Ek")), page.weekColumn(bosWeek)), kFuchsia);
    choose(programs, QStringLiteral("Alla program"));

    // Twelve weeks: Anna's four are the last four columns.
    choose(weeks, QStringLiteral("12 veckor"));
    ASSERT_EQ(page.mondays().size(), 12);
    EXPECT_EQ(line(QStringLiteral("Anna Ström")).mid(1, 12),
              (QStringList(8, QString()) + QStringList{"60", "60", "95", "95"}));
    choose(weeks, QStringLiteral("4 veckor"));

    // The printout: one class per page with the legend, and the marked students in bold.
    choose(classes, QStringLiteral("Alla klasser"));
    page.findChild<QPushButton *>(QStringLiteral("UtskriftBtn"))->click();
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->orientation, QPageLayout::Landscape);
    int pages = 0;
    const QString text = pdfText(*printed, &pages);
    const QStringList pageTexts = text.split(u'\f');
    EXPECT_EQ(pages, 2) << text.toStdString();
    EXPECT_TRUE(pageTexts.value(0).contains(QStringLiteral("Klassöversikt - Alla klasser")));
    EXPECT_TRUE(pageTexts.value(0).contains(QStringLiteral("Klass 2A")));
    EXPECT_FALSE(pageTexts.value(0).contains(QStringLiteral("Anna Ström")));
    const QString fourC = pageTexts.value(1);
    EXPECT_TRUE(fourC.contains(QStringLiteral("Klass 4C")));
    EXPECT_TRUE(
        fourC.contains(QRegularExpression(QStringLiteral("Anna Ström +4C +60 +60 +95 +95 +↑ +%1 +0")
                                              .arg(today.toString(Qt::ISODate)))))
        << fourC.toStdString();
    EXPECT_TRUE(fourC.contains(QStringLiteral("Cilla Dahl")));
    for (const QString &legend :
         {QStringLiteral("minst 95 % rätt, högst 180 ms"), QStringLiteral("Trend: ↑ bättre"),
          QStringLiteral("har inte tränat på 7 dagar eller mer"), QStringLiteral("Sida: 2")})
        EXPECT_TRUE(fourC.contains(legend)) << legend.toStdString();
    EXPECT_TRUE(std::any_of(printed->rows.begin(), printed->rows.end(), [](const report::Line &l) {
        return !l.isEmpty() && l[0].text == QStringLiteral("Bo Ek") && l[0].bold;
    }));

    // A double click on Anna's first week opens her logs of that week on "Resultatloggar".
    choose(classes, QStringLiteral("4C"));
    const QModelIndex first =
        grid->model()->index(rowOf(QStringLiteral("Anna Ström")), page.weekColumn(0));
    grid->scrollTo(first);
    // A double click as the mouse makes it: the press that selects, then the second click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    EXPECT_EQ(window.pages()->currentWidget(), window.page(QStringLiteral("ElevLoggarPage")));
    TElevLoggarFrame &logsPage = test.program().resultLogsPage();
    Dataset *logs = test.program().clientModule().dataset(u"ElevLoggarCDS");
    ASSERT_EQ(logs->recordCount(), 1);
    EXPECT_EQ(logs->text(u"namn"), QStringLiteral("Anna Ström"));
    EXPECT_EQ(logs->dateTime(u"datum"), tuesday(0));
    EXPECT_FALSE(
        logsPage.findChild<QCheckBox *>(QStringLiteral("AllaEleverCheckBox"))->isChecked());
    EXPECT_EQ(logsPage.findChild<QComboBox *>(QStringLiteral("ElevComboBox"))->currentText(),
              QStringLiteral("Anna Ström"));
    auto *days = logsPage.findChild<QLabel *>(QStringLiteral("DagarLabel"));
    EXPECT_TRUE(days->isVisible());
    EXPECT_EQ(days->text(), QStringLiteral("Bara %1 – %2")
                                .arg(mondays[0].toString(Qt::ISODate),
                                     mondays[0].addDays(6).toString(Qt::ISODate)));
    // The next filter change shows the period's logs again.
    auto *period = logsPage.findChild<QComboBox *>(QStringLiteral("GenomfordComboBox"));
    choose(period, QStringLiteral("När som helst"));
    EXPECT_EQ(logs->recordCount(), 4);
    EXPECT_FALSE(days->isVisible());
    test.close();
}

// A whole class of 30 with twelve weeks of training: at 1024 × 768 every week still shows
// without a horizontal scroll bar and every name whole; the picture is taken at 1366 × 768.
TEST(ClassOverviewOnScreen, AClassOfThirtyOverTwelveWeeksFitsTheSmallestWindow)
{
    TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    const QStringList names{"Agnes Lindqvist", "Albin Sjöberg",    "Alice Nyström",
                            "Arvid Holmberg",  "Astrid Ekström",   "Axel Lundgren",
                            "Ebba Forsberg",   "Edvin Sandberg",   "Elin Hedlund",
                            "Elsa Björklund",  "Emil Wallin",      "Filip Engström",
                            "Freja Söderberg", "Gustav Lindholm",  "Ida Jonsson",
                            "Isak Håkansson",  "Julia Berglund",   "Leo Åberg",
                            "Lilly Nordin",    "Loke Bergström",   "Maja Lindgren",
                            "Melvin Öberg",    "Nora Sundberg",    "Olivia Fredriksson",
                            "Oscar Blomqvist", "Selma Magnusson",  "Theo Axelsson",
                            "Vera Mattsson",   "Wilma Gustafsson", "Alexandra Johansson-Lindström"};
    const QHash<QString, int> ids = addStudents(server, names, QStringLiteral("5D"));
    // Their logs straight into the server's database: the protocol's path is the test above.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("classoverview-logs"));
        db.setDatabaseName(server.databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO resloggar (anvid, datum, pgm, gjorda, antratt, "
                                 "medtid, rubrik) VALUES (?, ?, ?, 20, ?, ?, 'Veckans ord')"));
        const QList<QDate> mondays = isoweeks::lastWeeks(QDate::currentDate(), 12);
        for (int s = 0; s < names.size(); ++s) {
            // Some have rested for a while.
            const int lastWeek = s % 7 == 3 ? 9 : s % 11 == 5 ? 12 - 2 : 11;
            for (int w = 0; w <= lastWeek && w < 12; ++w) {
                for (int k = 0; k < 1 + (s + w) % 3; ++k) {
                    const QDateTime when(mondays[w].addDays((s + k) % 5), QTime(9 + k, 0));
                    if (when > QDateTime::currentDateTime())
                        continue;
                    q.addBindValue(ids[names[s]]);
                    q.addBindValue(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
                    q.addBindValue(k == 2 ? 3 : 1);
                    // Most get better, every fourth gets worse, every seventh stays.
                    const int step = s % 4 == 1 ? -1 : s % 7 == 0 ? 0 : 1 + s % 3;
                    q.addBindValue(std::clamp(11 + (s % 5) + w * step / 3, 0, 20));
                    q.addBindValue(140 + (s * 37 + w * 11) % 500);
                    ASSERT_TRUE(q.exec());
                }
            }
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("classoverview-logs"));

    TestProgram test(server);
    THuvudForm &window = test.program().mainWindow();
    window.resize(1024, 768);
    window.show();
    ASSERT_TRUE(test.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    window.pages()->setCurrentWidget(window.page(QStringLiteral("KlassOversiktPage")));
    TKlassOversiktFrame &page = test.program().overviewPage();
    choose(page.findChild<QComboBox *>(QStringLiteral("KlassComboBox")), QStringLiteral("5D"));
    choose(page.findChild<QComboBox *>(QStringLiteral("VeckorComboBox")),
           QStringLiteral("12 veckor"));
    QTest::qWait(20);
    ui::StyledGrid *grid = page.grid();
    ASSERT_EQ(grid->model()->rowCount(), 30);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    const int longest = grid->fontMetrics().horizontalAdvance(names.last());
    EXPECT_GE(grid->columnWidth(0), longest) << "names are cut";
    for (auto *button : page.findChildren<QPushButton *>()) {
        const QRect onWindow(button->mapTo(&window, QPoint()), button->size());
        EXPECT_TRUE(window.rect().contains(onWindow)) << button->text().toStdString();
    }
    if (!shots().isEmpty()) {
        window.grab().save(QDir(shots()).filePath(QStringLiteral("class-overview-1024.png")));
        window.resize(1366, 768);
        QTest::qWait(20);
        window.grab().save(QDir(shots()).filePath(QStringLiteral("class-overview-1366.png")));
    }
    test.close();
}

INSTANTIATE_TEST_SUITE_P(Backends, ClassOverviewProgram,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) {
                             return std::string(orvia::server::testing::backendName(info.param));
                         });

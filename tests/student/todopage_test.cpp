// The to-do page, the display-time tester and the user details dialog on in-memory providers.
#include "data/tclientmodule1.h"
#include "platform/dataset/memoryprovider.h"
#include "platform/speech/alertsound.h"
#include "platform/ui/scripteddialogservice.h"
#include "platform/ui/storedfont.h"
#include "platform/ui/styledgrid.h"
#include "student/tattgoraframe.h"
#include "student/tminaanvuppgform.h"
#include "student/tvisatidform.h"
#include "training/exercisestart.h"
#include "training/trainingsession.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;
using dataset::test::MemoryProvider;

namespace {

// Font and colour choices answered by the test.
struct ChosenFonts final : ui::FontColourDialogs {
    // An empty optional stands for a cancelled dialog, which is also the state before a test has
    // set an answer.
    std::optional<std::pair<QFont, QColor>> font;
    std::optional<QColor> colour;
    std::optional<std::pair<QFont, QColor>> chooseFont(const QFont &, const QColor &,
                                                       QWidget *) override
    {
        return font;
    }
    std::optional<QColor> chooseColour(const QColor &, QWidget *) override { return colour; }
};

// Counts the alerts instead of sounding them, so a test neither waits nor needs audio.
struct CountingAlert final : speech::AlertSound {
    int plays = 0;
    void playAndWait() override { ++plays; }
};

// The student's datasets on in-memory providers: program 1 and 3 on the to-do list, stored
// settings for both, one message from the teacher (anvid 7) and one from the student (anvid 42).
class World {
public:
    // Fills the providers first, then builds the page, then sets the hooks, and opens the settings
    // datasets last. The to-do list and the messages stay closed until openToDo, so that a test
    // can change their rows beforehand.
    explicit World(const QString &firstTitle = QStringLiteral("Katt och hund"))
        : module(TClientModule1::Dependencies{}), start(module, session, 3)
    {
        rows(u"MinaAnvUppgCDS",
             {{{"anvid", 42}, {"namn", QStringLiteral("Alva")}, {"overordnadanv", 7}}});
        rows(u"MinLarareCDS", {{{"anvid", 7}, {"namn", QStringLiteral("Lena Lärare")}}});
        rows(u"OberPlatIniCDS", {{{"useriniid", 1},
                                  {"pres", 0},
                                  {"slump", 0},
                                  {"pressfactor", 50},
                                  {"vistid", 800},
                                  {"mintid", 100},
                                  {"maxtid", 3000},
                                  {"antalrimeseg", 2},
                                  {"program", 1}},
                                 {{"useriniid", 2},
                                  {"pres", 1},
                                  {"slump", 1},
                                  {"pressfactor", 0},
                                  {"vistid", 600},
                                  {"mintid", 200},
                                  {"maxtid", 2000},
                                  {"program", 3}}});
        // Colours are stored with red in the lowest byte, and styles as a sum of bits: 1 bold, 2
        // italic, 4 underlined, 8 struck out. Program 3 has no second font, so its ef fields stay
        // null.
        rows(u"PlatBerIniCDS", {{{"platberiniid", 1},
                                 {"ofname", QStringLiteral("Verdana")},
                                 {"ofcolor", 0x0000FF},
                                 {"ofsize", 30},
                                 {"ofstyle", 1 | 4},
                                 {"backcolor", 0xCCFFFF},
                                 {"efname", QStringLiteral("Courier")},
                                 {"efcolor", 0xFF0000},
                                 {"efsize", 20},
                                 {"efstyle", 2},
                                 {"program", 1}},
                                {{"platberiniid", 2},
                                 {"ofname", QStringLiteral("Arial")},
                                 {"ofcolor", 0},
                                 {"ofsize", 24},
                                 {"ofstyle", 0},
                                 {"backcolor", 0xFFFFFF},
                                 {"program", 3}}});
        // The defaults start out empty. A test that needs them adds its own rows.
        rows(u"OberPlatDefCDS", {});
        rows(u"PlatBerDefCDS", {});
        rows(u"LjudIniCDS", {{{"ljudiniid", 1}, {"clientident", 5}}});
        rows(u"AttGoraCDS",
             {{{"ordning", 1}, {"ovnid", 10}, {"program", 1}, {"rubrik", firstTitle}},
              {{"ordning", 2}, {"ovnid", 11}, {"program", 3}, {"rubrik", QStringLiteral("Läs")}}});
        rows(u"VisaEnOvnCDS", {{{"ovnid", 10}, {"rubrik", firstTitle}}});
        // These three words are what the training table should hold once the spelling exercise has
        // been started.
        rows(u"GetOvnOrdCDS", {{{"ordid", 1}, {"helord", QStringLiteral("katt")}},
                               {{"ordid", 2}, {"helord", QStringLiteral("hund")}},
                               {{"ordid", 3}, {"helord", QStringLiteral("glass")}}});
        rows(u"ElevMeddCDS", {{{"meddid", 1},
                               {"elevid", 42},
                               {"frananv", 7},
                               {"namn", QStringLiteral("Lena Lärare")},
                               {"medtext", QStringLiteral("Bra jobbat!")}},
                              {{"meddid", 2},
                               {"elevid", 42},
                               {"frananv", 42},
                               {"namn", QStringLiteral("Alva")},
                               {"medtext", QStringLiteral("Tack!")}}});
        // The last two functions stand in for the readability dialog and the speech. The first
        // returns whatever look holds at the time of the call, so a test can change the answer
        // between clicks, and the second records the text.
        page = std::make_unique<TAttGoraFrame>(
            TAttGoraFrame::Dependencies{&module,
                                        &session,
                                        &start,
                                        &dialogs,
                                        &fonts,
                                        {},
                                        {},
                                        [this](const WordPanelLook &, QWidget *) { return look; },
                                        [this](const QString &text) { readAloud << text; }});
        // Set only after the page exists, because two of the hooks call it: the start has it copy
        // its display choices into the dataset, and restored defaults have it load them again. The
        // other two count which kind of exercise was started.
        start.hooks().copyDisplaySettings = [this] { page->copyDisplaySettings(); };
        start.hooks().defaultsRestored = [this](int) { page->loadDisplaySettings(); };
        start.hooks().runSpelling = [this] { ++spellingRuns; };
        start.hooks().runReading = [this] { ++readingRuns; };
        for (const char16_t *name : {u"MinaAnvUppgCDS", u"MinLarareCDS", u"LjudIniCDS",
                                     u"OberPlatIniCDS", u"PlatBerIniCDS"})
            ds(name)->open();
    }

    Dataset *ds(QStringView name) { return module.dataset(name); }
    // Looks a control up by its object name and type. An unknown name gives null, so a renamed
    // control makes the test crash on use rather than fail an expectation.
    template <typename T> T *find(const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Throws for a name that never went through rows, instead of quietly creating an empty entry.
    MemoryProvider &provider(QStringView name) { return *providers.at(name.toString()); }
    std::optional<WordPanelLook> look; // the readability dialog's answer
    QStringList readAloud;
    // Fields that are not named stay null. The row is put into the provider's table and not into
    // the dataset, so add it before the dataset is opened.
    void addRow(QStringView name, const QList<QPair<const char *, QVariant>> &values)
    {
        Dataset *d = ds(name);
        dataset::RowValues row(d->fields().size());
        for (const auto &[field, value] : values)
            row[d->fieldIndex(QString::fromLatin1(field))] = value;
        provider(name).addRow(row);
    }

    // The page reacts to the datasets being opened, so the tests can check captions and controls
    // straight after this call.
    void openToDo()
    {
        ds(u"AttGoraCDS")->open();
        ds(u"ElevMeddCDS")->open();
    }

    // The order of these members matters: start is built from module and session, and page holds
    // pointers to the five objects above it, so it must be built after them and destroyed before
    // them.
    TClientModule1 module;
    TrainingSession session;
    ExerciseStart start;
    ui::ScriptedDialogService dialogs;
    ChosenFonts fonts;
    std::unique_ptr<TAttGoraFrame> page;
    int spellingRuns = 0;
    int readingRuns = 0;

private:
    // The dataset gets a bare pointer while the map keeps ownership. Moving the unique_ptr does
    // not move the provider, so the pointer stays good. The rows come last because addRow finds
    // the provider through the map.
    void rows(QStringView name, const QList<QList<QPair<const char *, QVariant>>> &list)
    {
        Dataset *d = ds(name);
        auto provider = std::make_unique<MemoryProvider>(d->fields());
        d->setProvider(provider.get());
        providers[name.toString()] = std::move(provider);
        for (const auto &values : list)
            addRow(name, values);
    }
    std::map<QString, std::unique_ptr<MemoryProvider>> providers;
};

} // namespace

TEST(ToDoPage, OpeningTheListSetsTheStartCaptionAndTheFirstRowsSettings)
{
    struct Case {
        QString title;
        QString caption;
    };
    // This title has 43 characters, so the caption keeps the first 35, up to and including the
    // comma after "sj-ljud". The two dots follow in both cases, whether or not the title was cut.
    const QString forty = QStringLiteral("Ord med dubbelteckning och sj-ljud, del två");
    for (const Case &c :
         {Case{QStringLiteral("Katt"), QStringLiteral("Starta - Katt..")},
          Case{forty, QStringLiteral("Starta - ") + forty.left(35) + QStringLiteral("..")}}) {
        World w(c.title);
        w.openToDo();
        EXPECT_EQ(w.page->startButton()->text(), c.caption);
        EXPECT_TRUE(w.page->startButton()->isEnabled());
        // The row rule ran for the first row without a move.
        EXPECT_EQ(w.session.currentProgram, 1);
        EXPECT_EQ(w.ds(u"OberPlatIniCDS")->integer(u"program"), 1);
        EXPECT_EQ(w.find<QSpinBox>("VisTidSpinEdit")->value(), 800);
        EXPECT_EQ(w.page->font1Sample()->text(), QStringLiteral("1: Verdana"));
    }
}

TEST(ToDoPage, AnEmptyListDisablesTheStartAndHidesTheSettings)
{
    World w;
    // Emptied at the provider while the dataset is still closed, so the page meets an empty list
    // at the first opening.
    w.provider(u"AttGoraCDS").table.records.clear();
    w.openToDo();
    EXPECT_EQ(w.page->startButton()->text(), QStringLiteral("Ingen övning att starta."));
    for (const char *name : {"StartaBtn", "PresRadioG", "IniDefBtn", "AttGoraDBGrid"})
        EXPECT_FALSE(w.find<QWidget>(name)->isEnabled()) << name;
    // The page is never shown, so isVisible would be false for every control. isHidden tells
    // whether a control was hidden by an explicit call.
    for (const char *name :
         {"GroupBox3", "GroupBox5", "SlumpCheckBox", "AntSegLab", "AntSegSpinEdit"})
        EXPECT_TRUE(w.find<QWidget>(name)->isHidden()) << name;
    EXPECT_EQ(w.session.currentProgram, 0); // the settings rule never ran
    // Saves a picture only when the environment names a folder for it. No expectation depends on
    // it.
    if (const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS"); !shots.isEmpty()) {
        w.page->resize(1250, 680);
        w.page->grab().save(shots + QStringLiteral("/todo-page-empty.png"));
    }
}

TEST(ToDoPage, WithKeysOnlyTabLeavesTheListAndEnterStartsTheChosenRow)
{
    World w;
    w.openToDo();
    // Keyboard focus needs a shown and active window, so the page is shown and activated before
    // the grid takes the focus.
    w.page->show();
    QApplication::setActiveWindow(w.page.get());
    ui::StyledGrid *grid = w.page->grid();
    grid->setFocus();
    // Moves from the spelling row to the reading row. The session follows at once, and that is why
    // Return then starts reading and not spelling.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(w.session.currentProgram, 3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(w.readingRuns, 1);
    EXPECT_EQ(w.spellingRuns, 0);
    QTest::keyClick(grid, Qt::Key_Up);
    // The keypad sends Key_Enter, a different key code from the main keyboard's Key_Return, so
    // both are tried.
    QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.spellingRuns, 1) << "the keypad's Enter is Enter too";
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), grid);
    // The Up key had gone back to row 0. Had Tab moved within the grid, the current row or the
    // focus would tell.
    EXPECT_EQ(grid->currentIndex().row(), 0) << "Tab went on inside the list";
}

TEST(ToDoPage, StoredDisplaySettingsAreDecodedAndAReadingRowHidesTheSpellingControls)
{
    World w;
    w.openToDo();
    // Program 1: colour 0x0000FF is red, style 1|4 bold and underlined, background 0xCCFFFF.
    QLabel *font1 = w.page->font1Sample();
    EXPECT_EQ(font1->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(font1->font().pointSize(), 30);
    EXPECT_TRUE(font1->font().bold());
    EXPECT_TRUE(font1->font().underline());
    EXPECT_FALSE(font1->font().italic());
    // Stored 0xCCFFFF has blue CC, green FF and red FF, which QColor takes in the opposite order
    // as FF, FF, CC: a light yellow.
    EXPECT_EQ(w.page->backPanel()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xCC));
    EXPECT_EQ(w.page->font2Sample()->text(), QStringLiteral("2: Courier"));
    EXPECT_TRUE(w.page->font2Sample()->font().italic());
    for (const char *name : {"RimeBtn", "LRime", "AntSegLab", "AntSegSpinEdit", "GroupBox5"})
        EXPECT_FALSE(w.find<QWidget>(name)->isHidden()) << name;

    // Program 3, stored with the auditory presentation.
    w.ds(u"AttGoraCDS")->next();
    EXPECT_EQ(w.session.currentProgram, 3);
    EXPECT_EQ(w.page->font1Sample()->text(), QStringLiteral("1: Arial"));
    // Two rules meet here: the reading program hides the rime and segment controls, while the
    // stored presentation 1 hides the display times in GroupBox5. The clicks below tell them
    // apart.
    for (const char *name : {"RimeBtn", "LRime", "AntSegLab", "AntSegSpinEdit", "GroupBox5"})
        EXPECT_TRUE(w.find<QWidget>(name)->isHidden()) << name;
    EXPECT_EQ(w.page->startButton()->text(), QStringLiteral("Starta - Läs.."));

    // Choosing a visual presentation brings the display times back, never the parts per step.
    for (int pres : {2, 0}) {
        QTest::mouseClick(w.find<QRadioButton>(pres == 2 ? "PresRadio2" : "PresRadio0"),
                          Qt::LeftButton);
        // A click on a presentation goes into the dataset straight away, unlike fonts and colours,
        // which wait for the start.
        EXPECT_EQ(w.ds(u"OberPlatIniCDS")->integer(u"pres"), pres);
        EXPECT_FALSE(w.find<QWidget>("GroupBox5")->isHidden());
        EXPECT_TRUE(w.find<QWidget>("AntSegSpinEdit")->isHidden());
    }
    // Going back to the auditory choice hides the display times again, so the rule follows each
    // click and not only the loading of a row.
    QTest::mouseClick(w.find<QRadioButton>("PresRadio1"), Qt::LeftButton);
    EXPECT_TRUE(w.find<QWidget>("GroupBox5")->isHidden());
}

TEST(ToDoPage, AProgramWithoutStoredDisplaySettingsGetsThoseDefaultsOnThePage)
{
    World w;
    // The constructor has already opened this dataset with both rows. The record is therefore
    // removed at the provider and the dataset closed and reopened to make it fetch the shorter
    // table.
    w.provider(u"PlatBerIniCDS").table.records.removeLast(); // program 3 has none
    w.ds(u"PlatBerIniCDS")->close();
    w.ds(u"PlatBerIniCDS")->open();
    // The default carries a second font, "Bort", which must not reach the new row because program
    // 3 is not spelling.
    w.addRow(u"PlatBerDefCDS", {{"platberdefid", 1},
                                {"ofname", QStringLiteral("Georgia")},
                                {"ofcolor", 0x00FF00},
                                {"ofsize", 22},
                                {"ofstyle", 0},
                                {"backcolor", 0x000000},
                                {"efname", QStringLiteral("Bort")},
                                {"program", 3}});
    // These defaults differ from program 3's stored presentation, with pres 2 against 1 and vistid
    // 700 against 600, so the checks below would notice if they were copied too.
    w.addRow(u"OberPlatDefCDS", {{"oberplatdefid", 1},
                                 {"pres", 2},
                                 {"slump", 0},
                                 {"pressfactor", 40},
                                 {"vistid", 700},
                                 {"mintid", 100},
                                 {"maxtid", 2000},
                                 {"antalrimeseg", 5},
                                 {"program", 3}});
    w.openToDo();
    // Moving to program 3's row is what makes the page find the settings missing and fill them in.
    w.ds(u"AttGoraCDS")->next();

    Dataset *display = w.ds(u"PlatBerIniCDS");
    // The row now exists in the student's own dataset, not just on the page.
    ASSERT_TRUE(display->locate(u"program", 3));
    EXPECT_EQ(display->text(u"ofname"), QStringLiteral("Georgia"));
    EXPECT_TRUE(display->isNull(u"efname")); // the second font is spelling's alone
    EXPECT_EQ(display->integer(u"plattform"), 3);
    EXPECT_EQ(w.page->font1Sample()->text(), QStringLiteral("1: Georgia"));
    EXPECT_EQ(w.page->backPanel()->palette().color(QPalette::Window), QColor(Qt::black));
    // The stored presentation row of program 3 (a teacher may have set it) stays as it was.
    Dataset *presentation = w.ds(u"OberPlatIniCDS");
    EXPECT_EQ(presentation->integer(u"program"), 3);
    EXPECT_EQ(presentation->integer(u"pres"), 1);
    EXPECT_EQ(w.find<QSpinBox>("VisTidSpinEdit")->value(), 600);
    EXPECT_TRUE(w.find<QWidget>("GroupBox5")->isHidden());           // auditory only
    // One record was left after the removal, so a count of two means that the new row has reached
    // the provider without any start.
    EXPECT_EQ(w.provider(u"PlatBerIniCDS").table.records.size(), 2); // sent at once
}

TEST(ToDoPage, ChosenFontsAndBackgroundAreStoredAtTheStart)
{
    World w;
    w.openToDo();
    QFont chosen(QStringLiteral("Courier New"));
    chosen.setPointSize(28);
    chosen.setItalic(true);
    chosen.setStrikeOut(true);
    // Italic and struck out together give a style value that differs from the stored 1 | 4 in
    // every bit, so an old bit left behind would show.
    w.fonts.font = std::make_pair(chosen, QColor(0x11, 0x22, 0x33));
    w.page->TextBtnClick();
    EXPECT_EQ(w.page->font1Sample()->text(), QStringLiteral("1: Courier New"));
    w.fonts.colour = QColor(0xAA, 0xBB, 0xCC);
    w.page->BackBtnClick();
    w.fonts.font.reset(); // a cancelled dialog changes nothing
    w.page->RimeBtnClick();
    EXPECT_EQ(w.page->font2Sample()->text(), QStringLiteral("2: Courier"));
    // Nothing is stored until the start.
    EXPECT_EQ(w.ds(u"PlatBerIniCDS")->text(u"ofname"), QStringLiteral("Verdana"));

    // The click runs the copyDisplaySettings hook on its way to the exercise, and that is when the
    // page's choices reach the dataset.
    QTest::mouseClick(w.page->startButton(), Qt::LeftButton);
    EXPECT_EQ(w.spellingRuns, 1);
    // One training row for each of the three words in GetOvnOrdCDS.
    EXPECT_EQ(w.module.dataset(u"TraningTable")->recordCount(), 3);
    Dataset *display = w.ds(u"PlatBerIniCDS");
    EXPECT_EQ(display->integer(u"program"), 1);
    EXPECT_EQ(display->text(u"ofname"), QStringLiteral("Courier New"));
    EXPECT_EQ(display->integer(u"ofsize"), 28);
    // Red 11, green 22 and blue 33 become 0x332211, since red is stored in the lowest byte. The
    // background below turns round in the same way.
    EXPECT_EQ(display->integer(u"ofcolor"), 0x332211);
    // Italic is 2 and struck out is 8, so 10 is stored.
    EXPECT_EQ(display->integer(u"ofstyle"), 2 | 8);
    EXPECT_EQ(display->integer(u"backcolor"), 0xCCBBAA);
    // The cancelled second dialog left the spelling font and its style as they were.
    EXPECT_EQ(display->text(u"efname"), QStringLiteral("Courier"));
    EXPECT_EQ(display->integer(u"efstyle"), 2);
}

TEST(ToDoPage, ReadabilityShowsOnTheSamplesIsStoredAtTheStartAndComesBack)
{
    World w;
    w.openToDo();
    // The first number becomes the letter spacing and is stored in bokstavsavst, the second goes
    // to radavst. Both are percentages with 100 as normal.
    w.look = WordPanelLook{150, 200, WordPanelLook::Contrast::WhiteOnBlack};
    w.page->LasbarhetBtnClick();
    EXPECT_EQ(w.page->font1Sample()->font().letterSpacing(), 150);
    EXPECT_EQ(w.page->backPanel()->palette().color(QPalette::Window), QColor(Qt::black));
    // The white text of the contrast is set through the style sheet, so it is looked for there and
    // not in the palette.
    EXPECT_TRUE(w.page->font1Sample()->styleSheet().contains(QStringLiteral("#ffffff")));
    Dataset *display = w.ds(u"PlatBerIniCDS");
    EXPECT_TRUE(display->isNull(u"kontrast")); // nothing stored before the start

    QTest::mouseClick(w.page->startButton(), Qt::LeftButton);
    ASSERT_EQ(display->integer(u"program"), 1);
    EXPECT_EQ(display->integer(u"bokstavsavst"), 150);
    EXPECT_EQ(display->integer(u"radavst"), 200);
    // WhiteOnBlack is stored as 2. The ordinary colours are checked separately because the
    // contrast only lies on top of them.
    EXPECT_EQ(display->integer(u"kontrast"), 2);
    // The student's own colours stay for when the contrast is switched off.
    EXPECT_EQ(display->integer(u"backcolor"), 0xCCFFFF);
    EXPECT_EQ(display->integer(u"ofcolor"), 0x0000FF);

    // Back to normal: stored as the rows from before these settings, null.
    w.look = WordPanelLook{};
    // With the contrast gone, the page shows the stored background again, which works only because
    // the start did not overwrite it with black.
    w.page->LasbarhetBtnClick();
    EXPECT_EQ(w.page->backPanel()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xCC));
    w.page->StartaBtnClick();
    // Normal values are stored as null and not as 100, so such a row cannot be told from one that
    // never had these settings.
    for (const char16_t *f : {u"bokstavsavst", u"radavst", u"kontrast"})
        EXPECT_TRUE(display->isNull(f));

    w.look.reset(); // cancelled: nothing changes
    // Only the line spacing is stored this time, and the page has to be told to load it. The
    // fields left null then read as letter spacing 100 and the student's own colours, giving {100,
    // 250, OwnColours} below.
    display->edit();
    display->setInteger(u"radavst", 250);
    display->post();
    w.page->loadDisplaySettings();
    w.page->LasbarhetBtnClick();
    EXPECT_EQ(w.page->look(), (WordPanelLook{100, 250, WordPanelLook::Contrast::OwnColours}));
}

TEST(ToDoPage, RestoredDefaultsTakeTheSchoolsFont)
{
    World w;
    // The school's font has to be known before the defaults are restored, since it takes the place
    // of the font names found in them.
    w.start.setSchoolFont(QStringLiteral("OpenDyslexic"));
    w.addRow(u"PlatBerDefCDS", {{"platberdefid", 1},
                                {"ofname", QStringLiteral("Verdana")},
                                {"ofsize", 36},
                                {"efname", QStringLiteral("Verdana")},
                                {"program", 1}});
    w.addRow(u"OberPlatDefCDS", {{"oberplatdefid", 1}, {"pres", 0}, {"program", 1}});
    w.openToDo();
    w.page->IniDefBtnClick();
    Dataset *display = w.ds(u"PlatBerIniCDS");
    ASSERT_TRUE(display->locate(u"program", 1));
    EXPECT_EQ(display->text(u"ofname"), QStringLiteral("OpenDyslexic"));
    EXPECT_EQ(display->text(u"efname"), QStringLiteral("OpenDyslexic"));
    // Only the font names are replaced. The size of 36 still comes from the default row.
    EXPECT_EQ(display->integer(u"ofsize"), 36);
    EXPECT_EQ(w.page->font1Sample()->text(), QStringLiteral("1: OpenDyslexic"));
}

TEST(ToDoPage, TheStartTimeStaysInsideTheTimePressureRange)
{
    World w;
    w.openToDo();
    auto *start = w.find<QSpinBox>("VisTidSpinEdit");
    // The start time was 800. A minimum of 900 would leave it outside the range, so it is raised
    // to 900 in both the dataset and the spin box.
    w.find<QSpinBox>("MinPressTidSpinEdit")->setValue(900); // above 800
    EXPECT_EQ(w.ds(u"OberPlatIniCDS")->integer(u"vistid"), 900);
    EXPECT_EQ(start->value(), 900);
    w.find<QSpinBox>("MaxPressTidSpinEdit")->setValue(1000); // above 900: unchanged
    EXPECT_EQ(start->value(), 900);
    start->setValue(2000);
    // The same rule from the other end: with the start time set to 2000, a maximum of 1500 brings
    // it down to 1500.
    w.find<QSpinBox>("MaxPressTidSpinEdit")->setValue(1500);
    EXPECT_EQ(w.ds(u"OberPlatIniCDS")->integer(u"vistid"), 1500);
}

TEST(ToDoPage, SendingReplacesOnlyTheStudentsOwnMessage)
{
    World w;
    w.openToDo();
    auto *memo = w.find<QPlainTextEdit>("MedTextMemo");
    MemoryProvider &server = w.provider(u"ElevMeddCDS");

    // The check is on the provider's deltas, so it shows that nothing at all was sent, not even
    // the removal of the old message.
    w.page->SkickaBtnClick(); // an empty memo sends nothing
    EXPECT_TRUE(server.deltas.isEmpty());

    // A refused send: the list and the memo stay as they were, nothing stays pending.
    server.refuse = [](const dataset::Record &r) {
        // An empty string means accepted. Only the insert is refused while the removal of the old
        // message would pass, which shows that the two stand or fall together.
        return r.state == dataset::RowState::Inserted ? QStringLiteral("Nej") : QString();
    };
    memo->setPlainText(QStringLiteral("Hej"));
    // The error is shown in a dialog and still thrown on to the caller.
    EXPECT_ANY_THROW(w.page->SkickaBtnClick());
    Dataset *messages = w.ds(u"ElevMeddCDS");
    // Both pending changes, the removal and the new message, have been taken back. Otherwise the
    // next send would carry them along.
    EXPECT_EQ(messages->changeCount(), 0);
    EXPECT_EQ(messages->recordCount(), 2);
    EXPECT_EQ(w.find<QListWidget>("MeddelListBox")->count(), 2);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Hej"));
    EXPECT_EQ(server.table.records.size(), 2);
    ASSERT_FALSE(w.dialogs.texts().isEmpty());
    EXPECT_TRUE(w.dialogs.texts().last().startsWith(QStringLiteral("Meddelandet kunde inte")));

    server.refuse = {};
    // The memo still holds "Hej" from the refused attempt, so the second click sends the same text
    // without typing it again.
    w.page->SkickaBtnClick();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    QStringList texts;
    for (const dataset::Record &r : server.table.records)
        texts << r.values[messages->fieldIndex(u"medtext")].toString();
    // The student's "Tack!" has been replaced and the teacher's message is untouched, so the table
    // still has two rows.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Bra jobbat!"), QStringLiteral("Hej")}));
    EXPECT_EQ(messages->text(u"medtext"), QStringLiteral("Hej")); // the last is current
}

TEST(ToDoPage, ReadAloudSaysTheChosenMessageOrTheTeachersNewest)
{
    World w;
    w.openToDo();
    auto *button = w.find<QToolButton>("LasUppBtn");
    ASSERT_FALSE(button->isHidden());
    auto *list = w.find<QListWidget>("MeddelListBox");
    // Row 1 is the student's own message. A chosen message is read whoever wrote it.
    list->setCurrentRow(1);
    QTest::mouseClick(button, Qt::LeftButton);
    // With nothing chosen the teacher's message is expected, although the student's comes after it
    // in the list.
    list->setCurrentRow(-1);
    w.page->show(); // a mnemonic works in an active window
    w.page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.page.get()));
    // Cleared once more because showing and activating the window can move the focus and with it
    // the current row.
    list->setCurrentRow(-1);
    // Through the window, as typed keys come; the mnemonic presses its button a moment later.
    QTest::keyClick(w.page->windowHandle(), Qt::Key_U, Qt::AltModifier);
    // Two texts are awaited in all: one from the mouse click above and one from the mnemonic.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.readAloud.size() == 2; }, 2000));
    EXPECT_EQ(w.readAloud, (QStringList{QStringLiteral("Alva skriver: Tack!"),
                                        QStringLiteral("Lena Lärare skriver: Bra jobbat!")}));
}

TEST(ToDoPage, TestingTheTimeFlashesTheWordPieceByPiece)
{
    World w;
    w.openToDo();
    TVisaTidForm *tester = w.page->timeTest();
    // The dataset has to be in edit state before a value is set. It stays there, so the second
    // value further down needs no new edit call.
    w.ds(u"OberPlatIniCDS")->edit();
    w.ds(u"OberPlatIniCDS")->setInteger(u"vistid", 10);
    w.page->Button1Click();
    EXPECT_FALSE(tester->isVisible()); // 10 ms or less does nothing

    // Above the limit of 10 the value itself becomes the timer's interval.
    w.ds(u"OberPlatIniCDS")->setInteger(u"vistid", 250);
    w.page->Button1Click();
    ASSERT_TRUE(tester->isVisible());
    EXPECT_EQ(tester->windowTitle(), QStringLiteral("Visa tidval"));
    EXPECT_EQ(tester->timer()->interval(), 250);
    EXPECT_EQ(tester->label()->text(), QStringLiteral("."));
    tester->timer()->stop(); // stepped by hand from here
    QStringList seen;
    int lastX = tester->label()->x();
    // The four ticks show one piece of the word each, every piece further to the right than the
    // last. Joined, they must give the whole word with nothing lost or repeated.
    for (int i = 0; i < 4; ++i) {
        tester->tick();
        seen << tester->label()->text();
        EXPECT_GT(tester->label()->x(), lastX);
        lastX = tester->label()->x();
    }
    EXPECT_EQ(seen.join(QString()), QStringLiteral("millisekunder"));
    EXPECT_TRUE(tester->isVisible());
    // The tick after the last piece closes the window.
    tester->tick();
    EXPECT_FALSE(tester->isVisible());
}

TEST(UserDetails, AShortNameOrARefusedSaveKeepsTheDialogOpen)
{
    World w;
    Dataset *me = w.ds(u"MinaAnvUppgCDS");
    MemoryProvider &server = w.provider(u"MinaAnvUppgCDS");
    CountingAlert alert;
    TMinaAnvUppgForm form({me, &w.dialogs, &alert, 1});
    form.show();
    EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("LararIdLabel"))->isHidden());
    // The dialog has put the dataset into edit state itself, with no call from the test.
    EXPECT_EQ(me->state(), Dataset::State::Edit);

    // The typed x is selected together with the rest of the name, so the next keys replace it all
    // and leave exactly "Al".
    QTest::keyClicks(form.nameEdit(), QStringLiteral("x"));
    form.nameEdit()->selectAll();
    QTest::keyClicks(form.nameEdit(), QStringLiteral("Al"));
    form.OKBtnClick();
    // A name of two letters is stopped in the dialog: it sounds the alert, marks the field red and
    // sends nothing to the provider.
    EXPECT_EQ(alert.plays, 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.nameEdit()->styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(server.deltas.isEmpty());

    // Every record is refused now, so a name that is long enough passes the dialog's own check and
    // fails at the provider.
    server.refuse = [](const dataset::Record &) { return QStringLiteral("Namnet är upptaget"); };
    form.nameEdit()->selectAll();
    QTest::keyClicks(form.nameEdit(), QStringLiteral("Alva B"));
    form.OKBtnClick();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(w.dialogs.texts().last(),
              QStringLiteral("Dina uppgifter kunde inte sparas:\r\nNamnet är upptaget"));
    EXPECT_EQ(me->text(u"namn"), QStringLiteral("Alva")); // fetched again from the server
    EXPECT_EQ(me->changeCount(), 0);

    server.refuse = {};
    // Counted here rather than compared with zero, because the refused attempt may already have
    // left a delta.
    const qsizetype sent = server.deltas.size();
    // The refused name was dropped when the row was fetched again, so OK finds the data unchanged
    // and closes the dialog without sending.
    form.OKBtnClick(); // no change: nothing to send
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(server.deltas.size(), sent);
}

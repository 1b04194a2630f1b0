// The training setup and the student pages on in-memory providers.
#include "data/tclientmodule1.h"
#include "platform/dataset/memoryprovider.h"
#include "platform/speech/alertsound.h"
#include "platform/ui/scripteddialogservice.h"
#include "student/tvisatidform.h"
#include "teacher/classroom/tminaeleverframe.h"
#include "teacher/classroom/toverforelevform.h"
#include "teacher/classroom/tpaketnamndlg.h"
#include "teacher/classroom/tupplaggframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::Dataset;
using dataset::Delta;
using dataset::RowState;
using dataset::test::MemoryProvider;

namespace {

// A server table that gives new rows a key when the client sends none, and may put new rows
// first, as a server ordering by name could.
class ServerTable : public MemoryProvider {
public:
    using MemoryProvider::MemoryProvider;
    bool newRowsFirst = false;
    // Rows of one owner only, by a parameter, as the server's lists are.
    QString ownerField;
    // Name of the open() parameter that a row's ownerField has to equal. It has no effect while
    // ownerField is empty.
    QString ownerParam;

    // Narrows what the base provider returns to the rows whose ownerField equals the parameter
    // named ownerParam. With ownerField empty the rows pass unfiltered. If the parameter isn't
    // sent, owner stays an invalid QVariant, so rows with an owner set drop out.
    dataset::Table open(const dataset::Params &params) override
    {
        dataset::Table all = MemoryProvider::open(params);
        if (ownerField.isEmpty())
            return all;
        // ownerField must name a field of this table: when find_if finds none, the result is the
        // field count, one past the last index, and it is used unchecked below.
        const int field =
            int(std::find_if(all.fields.begin(), all.fields.end(),
                             [this](const dataset::FieldDef &f) { return f.name == ownerField; }) -
                all.fields.begin());
        QVariant owner;
        for (const auto &p : params) {
            if (p.name == ownerParam)
                owner = p.value;
        }
        all.records.removeIf([&](const dataset::Record &r) { return r.values[field] != owner; });
        return all;
    }

    // Prepares a copy of the delta, since the caller's is const, and lets the base provider apply
    // it. An inserted row with a null first value goes on with -1 there. The base result is
    // returned unchanged, also after the rows have been reordered.
    dataset::ApplyResult apply(const Delta &delta) override
    {
        Delta keyed = delta;
        for (auto &change : keyed.changes) {
            if (change.state == RowState::Inserted && change.values[0].isNull())
                change.values[0] = -1;
        }
        // Rows from this index on count as the new ones, which relies on the base provider
        // appending. With rows 1, 2 and a new 3, before is 2 and the table becomes 3, 1, 2. If the
        // table has not grown, as after a refused insert, nothing is moved.
        const qsizetype before = table.records.size();
        dataset::ApplyResult result = MemoryProvider::apply(keyed);
        if (newRowsFirst && table.records.size() > before) {
            const auto added = table.records.mid(before);
            table.records.remove(before, added.size());
            table.records = added + table.records;
        }
        return result;
    }
};

// Counts the requests for the sound in place of playing it, so a test can check that the alert was
// given and how many times.
struct CountingAlert final : speech::AlertSound {
    int plays = 0;
    void playAndWait() override { ++plays; }
};

using Values = QList<QPair<const char *, QVariant>>;

// Teacher 7 with students 42 and 43, two packages, three exercises in the selection.
class World {
public:
    // Gives the datasets their providers and rows first, then builds the two pages on them, and
    // opens the base lists last, when the pages are already there to follow them. The lists that
    // depend on a chosen student or package stay closed here, and so does GetAllOvnCDS, which a
    // test opens when it needs it.
    World() : module(TClientModule1::Dependencies{})
    {
        rows(u"MinaAnvUppgCDS", {{{"anvid", 7}, {"namn", QStringLiteral("Lena")}}});
        rows(u"UpplaggElevCDS", {{{"anvid", 42}, {"namn", QStringLiteral("Alva")}},
                                 {{"anvid", 43}, {"namn", QStringLiteral("Elias")}}});
        rows(u"RedMinaEleverCDS",
             {{{"anvid", 42}, {"namn", QStringLiteral("Alva")}, {"tabortovn", 1}},
              {{"anvid", 43}, {"namn", QStringLiteral("Elias")}, {"tabortovn", 0}}});
        rows(u"OvnPaketCDS", {{{"idovnpaket", 1}, {"paketnamn", QStringLiteral("Höst")}},
                              {{"idovnpaket", 2}, {"paketnamn", QStringLiteral("Vår")}}});
        rows(u"GetAllOvnCDS", {{{"ovnid", 10}, {"program", 1}, {"rubrik", QStringLiteral("A")}},
                               {{"ovnid", 11}, {"program", 2}, {"rubrik", QStringLiteral("B")}},
                               {{"ovnid", 12}, {"program", 3}, {"rubrik", QStringLiteral("C")}}});
        rows(u"RelOvnPaketCDS", {});
        rows(u"ElevToDoCDS", {});
        rows(u"ElevMeddCDS", {});
        rows(u"BokamnenCDS", {{{"bokamneid", 1}, {"amnesnamn", QStringLiteral("Alla ämnen")}},
                              {{"bokamneid", 2}, {"amnesnamn", QStringLiteral("Svenska")}}});
        rows(u"OberPlatIniCDS", {});
        // Package rows and to-do rows are listed for one owner. ElevMeddCDS gets no filter here,
        // so the tests that need one student's thread set the same two fields themselves.
        provider(u"RelOvnPaketCDS").ownerField = QStringLiteral("ovnpaketid");
        provider(u"RelOvnPaketCDS").ownerParam = QStringLiteral("OVNPAKET");
        provider(u"ElevToDoCDS").ownerField = QStringLiteral("elevid");
        provider(u"ElevToDoCDS").ownerParam = QStringLiteral("ELEVID");
        rows(u"OberPlatDefCDS", {});
        rows(u"OverlamnaCDS", {{{"anvid", 42}, {"overordnadanv", 7}}});
        // The page's two callbacks are replaced by test code: the viewer notes the exercise id in
        // shown, and the dialog runner plays the user by typing nameTyped.
        setup = std::make_unique<TUpplaggFrame>(TUpplaggFrame::Dependencies{
            &module, &dialogs, [this](int ovnid) { shown.append(ovnid); },
            [this](QDialog &dialog) {
                if (nameTyped.isEmpty())
                    return;
                // The cast is unchecked. It holds as long as the setup page passes nothing but a
                // TPaketNamnDlg to this callback.
                auto *dlg = static_cast<TPaketNamnDlg *>(&dialog);
                dlg->nameEdit()->setText(nameTyped);
                // QLineEdit::setText() emits textChanged but not textEdited, which is kept for
                // edits by the user, so the signal is sent by hand to make this count as typing.
                Q_EMIT dlg->nameEdit()->textEdited(nameTyped);
            }});
        // The string is the lock code that the tests later type into NollStallPwEdit.
        students = std::make_unique<TMinaEleverFrame>(TMinaEleverFrame::Dependencies{
            &module, &dialogs, &alert, QStringLiteral("orvlas"), [] {}});
        for (const char16_t *name : {u"MinaAnvUppgCDS", u"UpplaggElevCDS", u"OvnPaketCDS",
                                     u"BokamnenCDS", u"RedMinaEleverCDS", u"OberPlatDefCDS"})
            ds(name)->open();
    }

    Dataset *ds(QStringView name) { return module.dataset(name); }
    // Works for datasets that rows() has set up; at() throws std::out_of_range for other names.
    ServerTable &provider(QStringView name) { return *providers.at(name.toString()); }
    // Gives null when the page has no child of that type and object name. Most callers use the
    // result at once, so a renamed control shows up as a crash in the test.
    template <typename T> T *find(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QString::fromLatin1(name));
    }
    // Puts a row straight into the server table, with the fields not named left unset. A dataset
    // that is already open needs a refresh() to see it, as the settings test does. The field names
    // are not checked, so they must exist in the dataset.
    void addRow(QStringView name, const Values &values)
    {
        Dataset *d = ds(name);
        dataset::RowValues row(d->fields().size());
        for (const auto &[field, value] : values)
            row[d->fieldIndex(QString::fromLatin1(field))] = value;
        provider(name).addRow(row);
    }
    // The ordered rows of a list as (ovnid, ordning), in shown order.
    QList<QPair<int, int>> order(QStringView name)
    {
        // Reads by row number and leaves the current row alone; the tests of moves check the
        // selection after calling this.
        Dataset *d = ds(name);
        QList<QPair<int, int>> out;
        for (int r = 0; r < d->recordCount(); ++r)
            out.append({d->valueAt(r, d->fieldIndex(u"ovnid")).toInt(),
                        d->valueAt(r, d->fieldIndex(u"ordning")).toInt()});
        return out;
    }
    // What the server table holds, one number for each row: ovnid * 100 + ordning, sorted by
    // ordning. Exercise 12 in place 3 becomes 1203. The code is readable while ordning stays below
    // 100. The rows of all owners are included, as the provider's filter is not applied.
    QList<int> serverOrder(QStringView name)
    {
        QList<QPair<int, int>> rows;
        const int ovnid = ds(name)->fieldIndex(u"ovnid");
        const int ordning = ds(name)->fieldIndex(u"ordning");
        for (const auto &r : provider(name).table.records)
            rows.append({r.values[ordning].toInt(), r.values[ovnid].toInt()});
        // The pairs begin with ordning, so the sort goes by place first and by exercise where
        // places are equal.
        std::sort(rows.begin(), rows.end());
        QList<int> out;
        for (const auto &[o, e] : rows)
            out.append(e * 100 + o);
        return out;
    }
    // Gives student 42 these exercises, with keys from 500 on. Without ordning they are numbered
    // 1, 2, 3; a list that is given must be at least as long as ovnids. Call it before
    // chooseStudent(), so that the list is there when it is fetched.
    void toDoRows(const QList<int> &ovnids, const QList<int> &ordning = {})
    {
        for (int i = 0; i < ovnids.size(); ++i)
            addRow(u"ElevToDoCDS", {{"elevtodoid", 500 + i},
                                    {"elevid", 42},
                                    {"ovnid", ovnids[i]},
                                    {"ordning", ordning.isEmpty() ? i + 1 : ordning[i]}});
    }
    // Fills package 1, the first in the list, with keys from 600 on and ordning from 1. Package 2
    // stays empty for the tests that copy into it.
    void packageRows(const QList<int> &ovnids)
    {
        for (int i = 0; i < ovnids.size(); ++i)
            addRow(u"RelOvnPaketCDS", {{"idpaketovningar", 600 + i},
                                       {"ovnpaketid", 1},
                                       {"ovnid", ovnids[i]},
                                       {"ordning", i + 1}});
    }

    // Declared before the pages on purpose: members are destroyed in reverse order, so the module,
    // the dialogs and the alert outlive the pages that hold pointers to them.
    TClientModule1 module;
    ui::ScriptedDialogService dialogs;
    CountingAlert alert;
    // Exercise ids the setup page has handed to the viewer, in call order.
    QList<int> shown;
    // What the user types in the package name dialog; empty means the dialog is left as it opened.
    QString nameTyped;
    std::unique_ptr<TUpplaggFrame> setup;
    std::unique_ptr<TMinaEleverFrame> students;

private:
    // Connects a dataset to a new server table with the dataset's own fields. The dataset gets a
    // bare pointer while the map keeps ownership. The provider must be in the map before the rows
    // are added, because addRow() looks it up there.
    void rows(QStringView name, const QList<Values> &list)
    {
        Dataset *d = ds(name);
        auto p = std::make_unique<ServerTable>(d->fields());
        d->setProvider(p.get());
        providers[name.toString()] = std::move(p);
        for (const auto &values : list)
            addRow(name, values);
    }
    std::map<QString, std::unique_ptr<ServerTable>> providers;
};

} // namespace

// ---------------------------------------------------------------------------- training setup

TEST(TrainingSetup, CopiesGoToTheEndOfTheTargetInTheSourcesOrder)
{
    World w;
    w.toDoRows({10, 11});
    w.packageRows({12, 10, 11});
    // World leaves this list closed, and the copy button needs a current exercise in it.
    w.ds(u"GetAllOvnCDS")->open();
    auto *toStudent = w.find<QToolButton>(w.setup.get(), "TillToDoBtn");
    EXPECT_FALSE(toStudent->isEnabled()); // no student yet

    // The arguments are rows counted from 0: Alva, who is student 42, and the package with key 1.
    w.setup->chooseStudent(0);
    w.setup->choosePackage(0);
    EXPECT_EQ(w.find<QLabel>(w.setup.get(), "AntToDoLab")->text(), QStringLiteral("Antal: 2"));
    ASSERT_TRUE(toStudent->isEnabled());
    // moveTo() counts from 1, so this is exercise 12. The to-do list ends at ordning 2, and the
    // copy therefore gets 3.
    w.ds(u"GetAllOvnCDS")->moveTo(3);
    QTest::mouseClick(toStudent, Qt::LeftButton);
    EXPECT_EQ(w.order(u"ElevToDoCDS"), (QList<QPair<int, int>>{{10, 1}, {11, 2}, {12, 3}}));

    // The whole package after them, in the package's order; the same exercise may stand twice.
    QTest::mouseClick(w.find<QToolButton>(w.setup.get(), "AllaPaketTillToDoBtn"), Qt::LeftButton);
    // The package holds 12, 10, 11 and the numbering goes on at 4, so 12 now stands in places 3
    // and 4. A copy that skipped exercises already in the list would fail here.
    EXPECT_EQ(w.order(u"ElevToDoCDS"),
              (QList<QPair<int, int>>{{10, 1}, {11, 2}, {12, 3}, {12, 4}, {10, 5}, {11, 6}}));
    EXPECT_EQ(w.serverOrder(u"ElevToDoCDS"), (QList<int>{1001, 1102, 1203, 1204, 1005, 1106}));
    // The copies have been sent already; nothing waits for a later save.
    EXPECT_EQ(w.ds(u"ElevToDoCDS")->changeCount(), 0);

    // Into an empty package: ordning 1 and on.
    w.setup->choosePackage(1);
    // The three rows in the server table belong to package 1, and the owner filter keeps them out
    // of this list.
    EXPECT_TRUE(w.ds(u"RelOvnPaketCDS")->isEmpty());
    // Row 2 of the to-do list is exercise 11, which becomes the first in the package.
    w.ds(u"ElevToDoCDS")->moveTo(2);
    QTest::mouseClick(w.find<QToolButton>(w.setup.get(), "ToDoTillPaketBtn"), Qt::LeftButton);
    EXPECT_EQ(w.order(u"RelOvnPaketCDS"), (QList<QPair<int, int>>{{11, 1}}));
    // The new row must carry the key of the chosen package, or the filter would hide it at the
    // next fetch.
    EXPECT_EQ(w.ds(u"RelOvnPaketCDS")->integer(u"ovnpaketid"), 2);
}

// Takes exercise 11 out of four, so that 12 and 13 move from 3 and 4 to 2 and 3, and then has the
// server refuse a deletion.
TEST(TrainingSetup, RemovalRenumbersInOneApplyAndARefusalLeavesTheListAsItWas)
{
    World w;
    w.toDoRows({10, 11, 12, 13});
    w.setup->chooseStudent(0);
    Dataset *toDo = w.ds(u"ElevToDoCDS");
    toDo->moveTo(2);
    // The difference from this count shows how many times the click went to the server.
    const qsizetype applies = w.provider(u"ElevToDoCDS").deltas.size();
    QTest::mouseClick(w.find<QPushButton>(w.setup.get(), "TabortToDoOvnBtn"), Qt::LeftButton);
    EXPECT_EQ(w.order(u"ElevToDoCDS"), (QList<QPair<int, int>>{{10, 1}, {12, 2}, {13, 3}}));
    EXPECT_EQ(w.serverOrder(u"ElevToDoCDS"), (QList<int>{1001, 1202, 1303}));
    // The deletion and the new numbers travel in one delta. Sent apart, a failure between them
    // could leave a gap in the stored order.
    EXPECT_EQ(w.provider(u"ElevToDoCDS").deltas.size(), applies + 1);
    // The selection stays at place 2, where exercise 12 now stands.
    EXPECT_EQ(toDo->recNo(), 2);
    EXPECT_EQ(w.find<QLabel>(w.setup.get(), "AntToDoLab")->text(), QStringLiteral("Antal: 3"));

    // An empty string accepts a row and a text refuses it. Renumbered rows would be accepted here;
    // it is the deleted row that stops the change.
    w.provider(u"ElevToDoCDS").refuse = [](const dataset::Record &r) {
        return r.state == RowState::Deleted ? QStringLiteral("nej") : QString();
    };
    toDo->moveTo(1);
    w.setup->TabortToDoOvnBtnClick();
    EXPECT_EQ(w.order(u"ElevToDoCDS"), (QList<QPair<int, int>>{{10, 1}, {12, 2}, {13, 3}}));
    // Both the deletion and the renumbering are taken back locally, so no later apply sends them
    // again.
    EXPECT_EQ(toDo->changeCount(), 0);
    EXPECT_EQ(w.dialogs.texts().value(0),
              QStringLiteral("Ändringen kunde inte sparas. Listan visar det som finns sparat."));

    // The last row gone: nothing left to remove or show.
    w.provider(u"ElevToDoCDS").refuse = {};
    // Three rows are left, so the third call removes the last one and must leave the page with an
    // empty list.
    for (int i = 0; i < 3; ++i)
        w.setup->TabortToDoOvnBtnClick();
    EXPECT_TRUE(toDo->isEmpty());
    EXPECT_FALSE(w.find<QPushButton>(w.setup.get(), "TabortToDoOvnBtn")->isEnabled());
    EXPECT_FALSE(w.find<QPushButton>(w.setup.get(), "VisaOvnBtn2")->isEnabled());
}

TEST(TrainingSetup, MovesSwapTwoRowsAlsoWhenTheirNumbersAreEqual)
{
    // One move: the list's numbers at the start, the button pressed, the row it is pressed on
    // (counted from 1) and the exercises expected afterwards.
    struct Case {
        QList<int> ordning;
        const char *button;
        int from;
        QList<int> expected; // ovnids in shown order
    };
    // Exchanging the numbers of two rows is not enough when both are 1, as nothing would change.
    // With 1, 1, 2 and exercise 10 moved down, the order must become 11, 10, 12 with the numbers
    // 1, 2, 3.
    const QList<Case> cases{
        {{1, 2, 3}, "ToDoFlyttaNerBtn", 2, {10, 12, 11}},
        {{1, 2, 3}, "ToDoFlyttaUppBtn", 3, {10, 12, 11}},
        {{1, 1, 2}, "ToDoFlyttaNerBtn", 1, {11, 10, 12}}, // equal numbers from an old list
        {{1, 1, 1}, "ToDoFlyttaUppBtn", 3, {10, 12, 11}},
    };
    for (const Case &c : cases) {
        // A new World for each case, since a move leaves unsent changes in the list.
        World w;
        w.toDoRows({10, 11, 12}, c.ordning);
        w.setup->chooseStudent(0);
        Dataset *toDo = w.ds(u"ElevToDoCDS");
        toDo->moveTo(c.from);
        // The exercise is remembered, not the row, because the row number is what the move
        // changes.
        const int moved = toDo->integer(u"ovnid");
        QTest::mouseClick(w.find<QToolButton>(w.setup.get(), c.button), Qt::LeftButton);
        QList<int> shown;
        for (const auto &[ovnid, ordning] : w.order(u"ElevToDoCDS"))
            shown.append(ovnid);
        EXPECT_EQ(shown, c.expected) << c.button << " from " << c.from;
        EXPECT_EQ(toDo->integer(u"ovnid"), moved) << "the selection follows the moved row";
        QList<int> numbers;
        for (const auto &[ovnid, ordning] : w.order(u"ElevToDoCDS"))
            numbers.append(ordning);
        // The numbers run from 1 without gaps or repeats after the move, also for the list that
        // began as 1, 1, 1.
        EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
        EXPECT_GT(toDo->changeCount(), 0) << "moves wait for the next apply";
    }

    // The rest looks at the buttons at both ends of the list, and at when the moves reach the
    // server.
    World w;
    w.toDoRows({10, 11, 12});
    w.setup->chooseStudent(0);
    auto *up = w.find<QToolButton>(w.setup.get(), "ToDoFlyttaUppBtn");
    auto *down = w.find<QToolButton>(w.setup.get(), "ToDoFlyttaNerBtn");
    w.ds(u"ElevToDoCDS")->first();
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    w.ds(u"ElevToDoCDS")->moveTo(2);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled()); // the moved row is now the last
    // Choosing another student sends the moves.
    w.setup->chooseStudent(1);
    // Exercise 11 went from place 2 to 3 and 12 took its place. The rows still belong to student
    // 42, though Elias is chosen now; serverOrder() sees them because it doesn't filter.
    EXPECT_EQ(w.serverOrder(u"ElevToDoCDS"), (QList<int>{1001, 1202, 1103}));
}

TEST(TrainingSetup, TheAllBoxesFollowTheirCriteriaAndMakeTheSelection)
{
    World w;
    // With nothing chosen, the selection still has a value for each criterion: 0 for program and
    // period, subject 1, which is the key of "Alla ämnen", and a fixed word for each of the three
    // texts.
    TUpplaggFrame::Selection s = w.setup->selection();
    EXPECT_EQ(std::tuple(s.program, s.subject, s.period, s.stage, s.heading, s.author),
              std::tuple(0, 1, 0, QStringLiteral("allastadier"), QStringLiteral("allarubriker"),
                         QStringLiteral("allaforfattare")));

    auto *program = w.find<QComboBox>(w.setup.get(), "ProgCombo");
    auto *allPrograms = w.find<QCheckBox>(w.setup.get(), "AProgCheckBox");
    auto *stage = w.find<QComboBox>(w.setup.get(), "StadierCombo");
    auto *heading = w.find<QLineEdit>(w.setup.get(), "RubrikEdit");
    auto *allHeadings = w.find<QCheckBox>(w.setup.get(), "ARubrikerCheckBox");
    auto *subject = w.find<QComboBox>(w.setup.get(), "AmnenLookupCombo");
    auto *allSubjects = w.find<QCheckBox>(w.setup.get(), "AAmnenCheckBox");
    program->setCurrentIndex(4);
    stage->setCurrentIndex(2);
    QTest::keyClicks(heading, QStringLiteral("sj"));
    w.find<QComboBox>(w.setup.get(), "SkapadNarCombo")->setCurrentIndex(3);
    w.find<QLineEdit>(w.setup.get(), "ForfattarEdit")->setText(QStringLiteral("Per"));
    subject->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated, which stands for a choice by the user, so the
    // test sends it. The subject then comes from the row's key: index 1 is "Svenska" with key 2.
    Q_EMIT subject->activated(1);
    // A criterion with a value of its own unticks its box without the user touching it.
    EXPECT_FALSE(allPrograms->isChecked());
    EXPECT_FALSE(allHeadings->isChecked());
    EXPECT_FALSE(allSubjects->isChecked());
    s = w.setup->selection();
    EXPECT_EQ(std::tuple(s.program, s.subject, s.period, s.stage, s.heading, s.author),
              std::tuple(4, 2, 3, QStringLiteral("stadgs46"), QStringLiteral("sj"),
                         QStringLiteral("Per")));

    // Now the other way: ticking a box clears its criterion, and emptying a criterion ticks its
    // box. Neither may set the other off again without end.
    allPrograms->setChecked(true);
    EXPECT_EQ(program->currentIndex(), 0);
    heading->clear();
    EXPECT_TRUE(allHeadings->isChecked());
    allSubjects->setChecked(true);
    // The subject list shows no choice at all, yet the selection below gives subject 1 and not -1.
    EXPECT_EQ(subject->currentIndex(), -1);
    program->setCurrentIndex(3);
    program->setCurrentIndex(0);
    EXPECT_TRUE(allPrograms->isChecked());
    s = w.setup->selection();
    EXPECT_EQ(std::tuple(s.program, s.subject, s.heading),
              std::tuple(0, 1, QStringLiteral("allarubriker")));
}

TEST(TrainingSetup, ANewPackageIsChosenByItsKeyWhereverTheListPutsIt)
{
    World w;
    // The new package lands in row 1, so a page that went to the last row after saving would
    // choose the wrong one.
    w.provider(u"OvnPaketCDS").newRowsFirst = true;
    w.nameTyped = QStringLiteral("Läsläxor");
    QTest::mouseClick(w.find<QPushButton>(w.setup.get(), "NyttPaketBtn"), Qt::LeftButton);
    Dataset *packages = w.ds(u"OvnPaketCDS");
    EXPECT_EQ(packages->recordCount(), 3);
    EXPECT_EQ(packages->recNo(), 1) << "the server listed the new package first";
    EXPECT_EQ(packages->text(u"paketnamn"), QStringLiteral("Läsläxor"));
    // The exercise list must be asked for with the new package's key, or it would go on showing
    // the exercises of another package.
    EXPECT_EQ(w.ds(u"RelOvnPaketCDS")->param(QStringLiteral("OVNPAKET")),
              packages->value(u"idovnpaket"));
    EXPECT_EQ(w.find<QComboBox>(w.setup.get(), "PaketNamnLookupCombo")->currentText(),
              QStringLiteral("Läsläxor"));

    // "Byt namn" edits in place; "Spara till databas" sends it.
    w.nameTyped = QStringLiteral("Läsläxor v2");
    // The new name stays a pending change until the save button is used; the two change counts, 1
    // and then 0, show the step between.
    w.setup->BytNamnBtnClick();
    EXPECT_EQ(packages->changeCount(), 1);
    w.setup->SparaMinaPaketBtnClick();
    EXPECT_EQ(packages->changeCount(), 0);
    // The renamed package is the first record because newRowsFirst put it there when it was made.
    EXPECT_EQ(w.provider(u"OvnPaketCDS").table.records.first().values[1].toString(),
              QStringLiteral("Läsläxor v2"));

    // Without a typed name it keeps the suggested one.
    w.nameTyped.clear();
    // The dialog callback returns without typing, and the package gets the name the dialog came
    // with.
    w.setup->NyttPaketBtnClick();
    EXPECT_EQ(packages->text(u"paketnamn"), QStringLiteral("Nytt övningspaket"));

    // Radera asks; Nej keeps the package.
    w.dialogs.answerNext(false);
    w.setup->TabortPaketBtnClick();
    EXPECT_EQ(w.dialogs.texts().last(),
              QStringLiteral("Vill du radera övningpaketet Nytt övningspaket?"));
    // Two packages from World and two made here; the answer no keeps the four, and the yes below
    // leaves three.
    EXPECT_EQ(w.provider(u"OvnPaketCDS").table.records.size(), 4);
    w.dialogs.answerNext(true);
    w.setup->TabortPaketBtnClick();
    EXPECT_EQ(w.provider(u"OvnPaketCDS").table.records.size(), 3);
}

TEST(TrainingSetup, AMessageReplacesTheTeachersEarlierOneOnlyOnceItIsStored)
{
    // The same steps with a server that takes the new message and with one that refuses it.
    for (const bool refused : {false, true}) {
        World w;
        // One message from the teacher, 7, and one from the student, 42. A new message may replace
        // the first but never the second.
        w.addRow(u"ElevMeddCDS", {{"meddid", 1},
                                  {"elevid", 42},
                                  {"frananv", 7},
                                  {"medtext", QStringLiteral("Gammalt")}});
        w.addRow(u"ElevMeddCDS", {{"meddid", 2},
                                  {"elevid", 42},
                                  {"frananv", 42},
                                  {"medtext", QStringLiteral("Elevens fråga")}});
        if (refused)
            w.provider(u"ElevMeddCDS").refuse = [](const dataset::Record &r) {
                // Inserts alone are refused. If the page deleted the old message before the new
                // one was stored, the deletion would go through and "Gammalt" would be missing
                // below.
                return r.state == RowState::Inserted ? QStringLiteral("nej") : QString();
            };
        w.setup->chooseStudent(0);
        auto *memo = w.find<QPlainTextEdit>(w.setup.get(), "MedTextMemo");
        w.setup->SkickaBtnClick(); // empty: nothing
        // An empty text must not reach the server, where it would replace the earlier message with
        // nothing.
        EXPECT_EQ(w.provider(u"ElevMeddCDS").deltas.size(), 0);
        memo->setPlainText(QStringLiteral("Bra jobbat"));
        // The refusal is thrown on to the caller, and the teacher also gets a notice, which is
        // checked further down.
        if (refused)
            EXPECT_ANY_THROW(w.setup->SkickaBtnClick());
        else
            w.setup->SkickaBtnClick();
        QStringList stored;
        for (const auto &r : w.provider(u"ElevMeddCDS").table.records)
            stored.append(r.values[w.ds(u"ElevMeddCDS")->fieldIndex(u"medtext")].toString());
        if (refused) {
            EXPECT_EQ(stored,
                      (QStringList{QStringLiteral("Gammalt"), QStringLiteral("Elevens fråga")}));
            // The text stays in the memo so that the teacher can send it again without writing it
            // anew.
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("Bra jobbat"));
            // 30 is the length of the expected beginning; what follows it in the notice is not
            // checked.
            EXPECT_EQ(w.dialogs.texts().value(0).left(30),
                      QStringLiteral("Meddelandet kunde inte skickas"));
            EXPECT_EQ(w.ds(u"ElevMeddCDS")->changeCount(), 0);
        } else {
            // The old message is gone and the student's own is still there, ahead of the new one.
            EXPECT_EQ(stored,
                      (QStringList{QStringLiteral("Elevens fråga"), QStringLiteral("Bra jobbat")}));
            EXPECT_TRUE(memo->toPlainText().isEmpty());
            EXPECT_EQ(w.ds(u"ElevMeddCDS")->text(u"medtext"), QStringLiteral("Bra jobbat"));
        }
    }
}

TEST(TrainingSetup, ChoosingAStudentShowsTheThreadWithTheStudentsAnswer)
{
    World w;
    // Without the filter both students would get the same rows, and the empty thread of Elias
    // could not be told from Alva's.
    w.provider(u"ElevMeddCDS").ownerField = QStringLiteral("elevid");
    w.provider(u"ElevMeddCDS").ownerParam = QStringLiteral("ELEVID");
    w.addRow(u"ElevMeddCDS", {{"meddid", 1},
                              {"elevid", 42},
                              {"frananv", 7},
                              {"namn", QStringLiteral("Lena")},
                              {"medtext", QStringLiteral("Läs sidan tre")}});
    w.addRow(u"ElevMeddCDS", {{"meddid", 2},
                              {"elevid", 42},
                              {"frananv", 42},
                              {"namn", QStringLiteral("Alva")},
                              {"medtext", QStringLiteral("Klart!")}});
    auto *list = w.find<QListWidget>(w.setup.get(), "MeddelListBox");
    const auto texts = [list] {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out.join(u'|');
    };
    auto *with = w.find<QLabel>(w.setup.get(), "MeddelandeElevLabel");
    EXPECT_EQ(with->text(), QString()) << "nobody chosen yet";
    // Every time the student is chosen, also after another one.
    for (const int row : {0, 1, 0}) {
        // Elias has no messages, so the list must be emptied for him and filled again when Alva
        // comes back; text left over from the one before would show in either step.
        w.setup->chooseStudent(row);
        EXPECT_EQ(with->text(), row == 0 ? QStringLiteral("Alva") : QStringLiteral("Elias"))
            << "the heading names the one the thread is with";
        if (row == 0) {
            EXPECT_TRUE(texts().contains(QStringLiteral("Läs sidan tre"))) << texts().toStdString();
            EXPECT_TRUE(texts().contains(QStringLiteral("Klart!"))) << texts().toStdString();
        } else {
            EXPECT_EQ(list->count(), 0) << texts().toStdString();
        }
    }
}

TEST(TrainingSetup, TheStudentsMessagesCountAsSeenOnceTheThreadIsOnScreen)
{
    World w;
    w.provider(u"ElevMeddCDS").ownerField = QStringLiteral("elevid");
    w.provider(u"ElevMeddCDS").ownerParam = QStringLiteral("ELEVID");
    // Two unseen messages, the first from the teacher and the second from the student, so the
    // marks below are read in that order.
    w.addRow(u"ElevMeddCDS", {{"meddid", 1}, {"elevid", 42}, {"frananv", 7}, {"visat", false}});
    w.addRow(u"ElevMeddCDS", {{"meddid", 2}, {"elevid", 42}, {"frananv", 42}, {"visat", false}});
    // Reads the server table and not the open dataset, so a mark counts when it has been stored.
    const auto seen = [&w] {
        QList<bool> out;
        const int field = w.ds(u"ElevMeddCDS")->fieldIndex(u"visat");
        for (const auto &r : w.provider(u"ElevMeddCDS").table.records)
            out << r.values[field].toBool();
        return out;
    };
    w.setup->chooseStudent(0);
    // Work the page may have queued gets its chance to run here; otherwise the check could pass
    // merely because it came too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen(), (QList<bool>{false, false})) << "a page nobody sees marks nothing";

    w.setup->show();
    QCoreApplication::processEvents();
    // Only the other side's message: the teacher's own waits for the student.
    EXPECT_EQ(seen(), (QList<bool>{false, true}));
    // The mark was sent at once and doesn't lie waiting as an edit that a later save would carry
    // along.
    EXPECT_EQ(w.ds(u"ElevMeddCDS")->changeCount(), 0);
    auto *list = w.find<QListWidget>(w.setup.get(), "MeddelListBox");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
}

TEST(TrainingSetup, ARefusedSeenMarkIsNotTriedAgainUntilTheThreadIsFetchedAnew)
{
    World w;
    w.provider(u"ElevMeddCDS").ownerField = QStringLiteral("elevid");
    w.provider(u"ElevMeddCDS").ownerParam = QStringLiteral("ELEVID");
    w.addRow(u"ElevMeddCDS", {{"meddid", 2}, {"elevid", 42}, {"frananv", 42}, {"visat", false}});
    w.provider(u"ElevMeddCDS").refuse = [](const dataset::Record &) {
        return QStringLiteral("Meddelandet hör inte till dig eller din elev.");
    };
    // Shown before the student is chosen, so the thread is on screen as soon as it arrives and the
    // mark is tried straight away.
    w.setup->show();
    w.setup->chooseStudent(0);
    // Many rounds, since a page that queued a new attempt after each refusal would add another
    // delta in every round.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The provider lists refused deltas too, so the one attempt counts as 1.
    EXPECT_EQ(w.provider(u"ElevMeddCDS").deltas.size(), 1) << "the refused mark is sent again";
    Dataset *messages = w.ds(u"ElevMeddCDS");
    // The refused mark is undone in the dataset as well; the message reads as unseen and no edit
    // is left behind.
    EXPECT_EQ(messages->changeCount(), 0);
    EXPECT_FALSE(messages->boolean(u"visat"));

    // Fetched anew (as after a send), and taken this time.
    w.provider(u"ElevMeddCDS").refuse = {};
    // A new fetch is what allows another attempt. The second delta below is that attempt, and this
    // time it is stored.
    messages->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.provider(u"ElevMeddCDS").deltas.size(), 2);
    EXPECT_TRUE(messages->boolean(u"visat"));
}

TEST(TrainingSetup, ShowingAnExerciseHandsItsIdToTheViewer)
{
    World w;
    w.toDoRows({11, 12});
    w.setup->chooseStudent(0);
    w.ds(u"ElevToDoCDS")->moveTo(2);
    QTest::mouseClick(w.find<QPushButton>(w.setup.get(), "VisaOvnBtn2"), Qt::LeftButton);
    // Row 2 holds exercise 12. The list has one entry, so the click called the viewer once, with
    // the exercise's id and not its row or key.
    EXPECT_EQ(w.shown, QList<int>{12});
}

// ---------------------------------------------------------------------------- students

TEST(StudentsPage, NewStudentsAreNumberedAndNamesNeedThreeCharacters)
{
    World w;
    QTest::mouseClick(w.find<QPushButton>(w.students.get(), "NyElevBtn"), Qt::LeftButton);
    Dataset *list = w.ds(u"RedMinaEleverCDS");
    // World has two students, so the new one is the third, and the suggested name carries that
    // number.
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_EQ(list->text(u"namn"), QStringLiteral("Ny elev 3"));
    EXPECT_EQ(list->integer(u"tabortovn"), 1);
    EXPECT_TRUE(list->text(u"anvguid").startsWith(u'{'));

    auto *name = w.find<QLineEdit>(w.students.get(), "NamnDBEdit");
    // Everything is selected first so that the typing replaces "Ny elev 3" instead of adding to
    // it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Bo"));
    w.students->SparaCDSBtnClick();
    // "Bo" has two characters, one too few: the save sounds the alert and turns the field red.
    EXPECT_EQ(w.alert.plays, 1);
    EXPECT_TRUE(name->styleSheet().contains(QStringLiteral("red")));
    // The third character makes it "Boa" and takes the red away at once, before any new save.
    QTest::keyClicks(name, QStringLiteral("a"));
    EXPECT_TRUE(name->styleSheet().isEmpty());
    w.students->SparaCDSBtnClick();
    EXPECT_EQ(list->changeCount(), 0);
    EXPECT_EQ(list->text(u"namn"), QStringLiteral("Boa"));
}

// Goes through a code that is too short, the right one, one with a character too many and one in
// capitals. The third case also shows that the buttons close again when typing goes on past the
// right code.
TEST(StudentsPage, TheLockCodeOpensRemovalAndHandOverOnlyWhenTypedExactly)
{
    World w;
    auto *lock = w.find<QLineEdit>(w.students.get(), "NollStallPwEdit");
    auto *remove = w.find<QPushButton>(w.students.get(), "TabortElevBtn");
    auto *handOver = w.find<QPushButton>(w.students.get(), "OverforElevBtn");
    for (const auto &[typed, open] :
         QList<std::pair<QString, bool>>{{QStringLiteral("orvla"), false},
                                         {QStringLiteral("orvlas"), true},
                                         {QStringLiteral("orvlasx"), false},
                                         {QStringLiteral("ORVLAS"), false}}) {
        lock->setText(typed);
        EXPECT_EQ(remove->isEnabled(), open) << typed.toStdString();
        EXPECT_EQ(handOver->isEnabled(), open) << typed.toStdString();
    }
    lock->setText(QStringLiteral("orvlas"));
    w.dialogs.answerNext(false);
    QTest::mouseClick(remove, Qt::LeftButton);
    // Using the button empties the lock even though the answer is no, so the code has to be typed
    // again before the next attempt.
    EXPECT_TRUE(lock->text().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(w.dialogs.texts().last().startsWith(
        QStringLiteral("Vill ta bort eleven Alva?\r\n\r\nOBS!")));
    EXPECT_EQ(w.ds(u"RedMinaEleverCDS")->recordCount(), 2);

    lock->setText(QStringLiteral("orvlas"));
    w.dialogs.answerNext(true);
    w.students->TabortElevBtnClick();
    // The yes goes all the way to the server table, where one of the two students is left.
    EXPECT_EQ(w.provider(u"RedMinaEleverCDS").table.records.size(), 1);
}

TEST(StudentsPage, SettingsComeFromTheDefaultsAndNeverEditAnotherProgramsRow)
{
    World w;
    // Defaults for programs 1 and 4. Program 5 is left without any, and the last part of the test
    // depends on that.
    w.addRow(u"OberPlatDefCDS", {{"oberplatdefid", 1},
                                 {"program", 1},
                                 {"pres", 2},
                                 {"slump", 1},
                                 {"pressfactor", 40},
                                 {"vistid", 900},
                                 {"mintid", 100},
                                 {"maxtid", 3000},
                                 {"antalrimeseg", 3}});
    w.addRow(u"OberPlatDefCDS", {{"oberplatdefid", 4},
                                 {"program", 4},
                                 {"pres", 0},
                                 {"slump", 0},
                                 {"pressfactor", 50},
                                 {"vistid", 700},
                                 {"mintid", 100},
                                 {"maxtid", 3000},
                                 {"antalrimeseg", 2}});
    // World opened the defaults while the table was still empty, so the rows added above need a
    // new fetch.
    w.ds(u"OberPlatDefCDS")->refresh();
    // The one settings row the student already has is for program 2. It is the row that must not
    // be edited by mistake when another program is chosen.
    w.addRow(u"OberPlatIniCDS", {{"useriniid", 30},
                                 {"anvid", 42},
                                 {"program", 2},
                                 {"vistid", 650},
                                 {"mintid", 100},
                                 {"maxtid", 3000}});
    w.ds(u"RedMinaEleverCDS")->first();
    Dataset *settings = w.ds(u"OberPlatIniCDS");
    auto *parts = w.find<QSpinBox>(w.students.get(), "AntSegSpinEdit");

    // The student has no row for program 4, so the page makes one from the defaults: 700 comes
    // from there, while 650 would mean that the program 2 row was used.
    w.students->chooseSettingsProgram(4);
    ASSERT_TRUE(settings->isOpen());
    EXPECT_EQ(settings->integer(u"program"), 4);
    EXPECT_EQ(settings->integer(u"vistid"), 700);
    EXPECT_EQ(settings->integer(u"anvid"), 42);
    EXPECT_EQ(settings->integer(u"plattform"), 0);
    // The default row for program 4 does hold a 2 here, so the value is left out on purpose and
    // not for lack of one.
    EXPECT_TRUE(settings->isNull(u"antalrimeseg")) << "word parts belong to program 1";
    EXPECT_FALSE(parts->isEnabled());
    EXPECT_TRUE(w.find<QWidget>(w.students.get(), "PresRadioGroup")->isEnabled());

    w.students->chooseSettingsProgram(1);
    EXPECT_EQ(settings->integer(u"antalrimeseg"), 3);
    EXPECT_TRUE(parts->isEnabled());

    // The time bounds pull the display time along.
    auto *display = w.find<QSpinBox>(w.students.get(), "VisTidSpinEdit");
    auto *minimum = w.find<QSpinBox>(w.students.get(), "MinPressTidSpinEdit");
    auto *maximum = w.find<QSpinBox>(w.students.get(), "MaxPressTidSpinEdit");
    // 500 lies below the coming minimum of 600, so raising the bound lifts the display time to
    // 600. Below, 5000 comes down to the maximum of 2500 in the same way.
    settings->setInteger(u"vistid", 500);
    minimum->setValue(600);
    EXPECT_EQ(settings->integer(u"vistid"), 600);
    settings->setInteger(u"vistid", 5000);
    maximum->setValue(2500);
    EXPECT_EQ(settings->integer(u"vistid"), 2500);
    EXPECT_EQ(display->value(), 2500);

    // The reset brings the defaults back; the tester shows the display time.
    QTest::mouseClick(w.find<QToolButton>(w.students.get(), "IniDefBtn"), Qt::LeftButton);
    // 2500 is replaced by the 900 in the defaults for program 1, and the maximum goes from 2500
    // back to 3000.
    EXPECT_EQ(settings->integer(u"vistid"), 900);
    EXPECT_EQ(settings->integer(u"maxtid"), 3000);
    // The reset is stored and not left as an unsaved edit.
    EXPECT_EQ(settings->changeCount(), 0);
    w.students->Button1Click();
    EXPECT_TRUE(w.students->timeTest()->isVisible());
    // The tester takes its interval from the settings row in use, here the 900 just restored.
    EXPECT_EQ(w.students->timeTest()->timer()->interval(), 900);
    w.students->timeTest()->hide();

    // Program 5 has no defaults: the program-2 row stays untouched and nothing is editable.
    w.students->SparaCDSBtnClick();
    // With no defaults there is nothing to make a row from, and the current row in the dataset may
    // belong to another program. Locking the panel keeps edits away from that row.
    w.students->chooseSettingsProgram(5);
    EXPECT_FALSE(w.find<QWidget>(w.students.get(), "SettingsPanel")->isEnabled());
    EXPECT_FALSE(w.find<QToolButton>(w.students.get(), "IniDefBtn")->isEnabled());
    // The student's program 2 row must still be found, with its 650, after the visits to programs
    // 4, 1 and 5.
    ASSERT_TRUE(settings->locate(u"program", 2));
    EXPECT_EQ(settings->integer(u"vistid"), 650);
    EXPECT_EQ(settings->changeCount(), 0);

    // Another student: the settings close and the list of programs goes back to "-".
    w.ds(u"RedMinaEleverCDS")->moveTo(2);
    // Settings belong to one student; left open, they would show Alva's values beside Elias's
    // name.
    EXPECT_FALSE(settings->isOpen());
    EXPECT_EQ(w.find<QComboBox>(w.students.get(), "ProgCombo")->currentText(), QStringLiteral("-"));
}

TEST(StudentsPage, TheHandOverChecksTheIdAndReportsARefusal)
{
    // One hand-over: the id typed twice, the server's refusal if there is one, the start of the
    // notice the teacher reads, and the teacher stored for the student afterwards.
    struct Case {
        QString id, repeat;
        QString refusal; // what the server says, if it refuses
        QString notice;  // what the teacher reads (its start)
        int teacherAfter;
    };
    // In turn: two different ids, no id, the teacher's own id, an id the server refuses, and one
    // it takes. The student stays with teacher 7 in the first four.
    const QList<Case> cases{
        {QStringLiteral("1234"),
         QStringLiteral("1243"),
         {},
         QStringLiteral(
             "Felaktig inmatning av Lärar-ID. Det är olika Lärar-ID i de bägge rutorna!"),
         7},
        {QString(), QString(), {}, QStringLiteral("Skriv den mottagande lärarens Lärar-ID"), 7},
        {QStringLiteral("7"),
         QStringLiteral("7"),
         {},
         QStringLiteral("Eleven är redan din elev. Eleven har inte överlämnats."),
         7},
        {QStringLiteral("99"), QStringLiteral("99"), QStringLiteral("Ingen sådan lärare."),
         QStringLiteral("Eleven har inte överlämnats.\r\nIngen sådan lärare."), 7},
        {QStringLiteral("77"),
         QStringLiteral("77"),
         {},
         QStringLiteral("OK! Eleven har överlämnats till "),
         77},
    };
    for (const Case &c : cases) {
        World w;
        if (!c.refusal.isEmpty())
            w.provider(u"OverlamnaCDS").refuse = [&c](const dataset::Record &) {
                return c.refusal;
            };
        w.ds(u"RedMinaEleverCDS")->first();
        // The hand-over sits behind the same lock code as the removal.
        w.find<QLineEdit>(w.students.get(), "NollStallPwEdit")->setText(QStringLiteral("orvlas"));
        w.students->OverforElevBtnClick();
        TOverforElevForm *form = w.students->handOverForm();
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(form->studentLabel()->text(), QStringLiteral("Alva"));
        // The x must be dropped by the field. Had it been kept, the id would differ from the
        // repeated one, and the cases with equal ids would end in the wrong notice.
        QTest::keyClicks(form->idEdit(), c.id + QStringLiteral("x")); // letters are not taken
        QTest::keyClicks(form->repeatEdit(), c.repeat);
        EXPECT_EQ(form->idEdit()->text(), c.id);
        form->OverlamnaBtnClick();
        EXPECT_FALSE(form->isVisible());
        ASSERT_FALSE(w.dialogs.texts().isEmpty()) << c.id.toStdString();
        // Just the beginning is compared, as the successful notice goes on with more text and ends
        // with the id.
        EXPECT_TRUE(w.dialogs.texts().last().startsWith(c.notice))
            << w.dialogs.texts().last().toStdString();
        // The table holds a single row, for student 42, so the first record is the one that the
        // hand-over changes.
        const auto &stored = w.provider(u"OverlamnaCDS").table.records.first().values;
        EXPECT_EQ(stored[1].toInt(), c.teacherAfter) << c.id.toStdString();
        // The dataset is closed again whatever the outcome, including after a refusal.
        EXPECT_FALSE(w.ds(u"OverlamnaCDS")->isOpen());
        if (c.teacherAfter == 77) {
            EXPECT_TRUE(w.dialogs.texts().last().endsWith(QStringLiteral(" med Lärar-ID: 77")));
        }
    }
}

TEST(TrainingSetup, AChosenStudentWhoLeavesTheTeacherIsNoLongerShown)
{
    World w;
    w.toDoRows({10});
    w.setup->chooseStudent(0);
    auto *box = w.find<QComboBox>(w.setup.get(), "ElevLookupCombo");
    EXPECT_EQ(box->currentText(), QStringLiteral("Alva"));
    EXPECT_TRUE(w.find<QToolButton>(w.setup.get(), "SkickaBtn")->isEnabled());

    // Elias goes: Alva stays chosen.
    w.provider(u"UpplaggElevCDS").table.records.removeLast();
    // The list is fetched anew without Elias. A page that cleared its choice at each refresh would
    // lose Alva here, though she is still in the list.
    w.ds(u"UpplaggElevCDS")->refresh();
    EXPECT_TRUE(w.ds(u"ElevToDoCDS")->isOpen());
    EXPECT_EQ(box->currentText(), QStringLiteral("Alva"));

    // Alva is handed over: her list and messages close, the box asks for a student.
    w.provider(u"UpplaggElevCDS").table.records.removeFirst();
    // Now the chosen student herself is missing from the fetched list, which is empty after this.
    w.ds(u"UpplaggElevCDS")->refresh();
    EXPECT_FALSE(w.ds(u"ElevToDoCDS")->isOpen());
    EXPECT_FALSE(w.ds(u"ElevMeddCDS")->isOpen());
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), QStringLiteral("Välj elev!"));
    // With nobody chosen a message would have no receiver, so sending is closed too.
    EXPECT_FALSE(w.find<QToolButton>(w.setup.get(), "SkickaBtn")->isEnabled());
}

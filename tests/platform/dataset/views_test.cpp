/*
 * Checks that table models, selections and bound widgets stay in step with a Dataset, in both
 * directions. The fixture fills a dataset with three rows and stands on the first; each test then
 * attaches a view or controls and changes one side to see the other follow. Rows are counted from
 * 1 in the dataset and from 0 in the model, so dataset row 2 is model row 1.
 */
#include "memoryprovider.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/dataset/tablemodel.h"

#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia::dataset;

namespace {

// Lives outside the fixture because a Qt message handler is a plain function pointer and can carry
// no state of its own.
int modelTestFailures = 0;

void countModelTestFailures(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // In Warning mode the model tester reports a broken model through this logging category
    // instead of ending the test, so counting its messages is how a failure is noticed. Its debug
    // messages are no failures.
    if (QByteArrayView(context.category) == "qt.modeltest" && type != QtDebugMsg)
        ++modelTestFailures;
    fprintf(stderr, "%s\n", qPrintable(msg));
}

class ViewsTest : public ::testing::Test {
protected:
    // Rows differ so that a move shows in the controls: tabortovn is 0, 1, 0, visat is true,
    // false, true and pres is 0, 1, 2. larare is 10 in all three.
    ViewsTest()
    {
        ds.setLogChanges(false);
        ds.setFields(
            {FieldDef::of("anvid", FieldType::Int32), FieldDef::text("namn", 20),
             FieldDef::of("tabortovn", FieldType::Int32), FieldDef::of("visat", FieldType::Bool),
             FieldDef::of("pres", FieldType::Int8u), FieldDef::of("larare", FieldType::Int32)});
        ds.open();
        for (int i = 0; i < 3; ++i) {
            ds.append();
            ds.setInteger(u"anvid", i + 1);
            ds.setText(u"namn", QString("Elev %1").arg(i + 1));
            ds.setInteger(u"tabortovn", i % 2);
            ds.setBoolean(u"visat", i != 1);
            ds.setInteger(u"pres", i);
            ds.setInteger(u"larare", 10);
            ds.post();
        }
        // Appending leaves the last row current, while the tests count on starting at Elev 1.
        ds.first();
    }

    QStringList column(const QAbstractItemModel &m, int c)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.index(r, c).data().toString();
        return out;
    }

    Dataset ds;
};

} // namespace

TEST_F(ViewsTest, ModelFollowsAppendDeleteEditIndexAndFilter)
{
    modelTestFailures = 0;
    // The handler is process-wide, so the previous one is kept and put back before the test ends.
    // It goes in before the tester is created, so that the tester's first checks are counted too.
    const auto previous = qInstallMessageHandler(countModelTestFailures);
    DatasetTableModel model(&ds, {{"namn", "Namn"}, {"anvid", "Id"}});
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Namn");
    EXPECT_EQ(column(model, 0), (QStringList{"Elev 1", "Elev 2", "Elev 3"}));

    ds.append();
    ds.setText(u"namn", "Anna");
    EXPECT_EQ(column(model, 0).last(), "Anna"); // the row being inserted is shown
    ds.post();
    // Row 2 counted from 1 is Elev 2, which is why Elev 1 and Elev 3 remain beside Anna.
    ds.moveTo(2);
    ds.remove();
    EXPECT_EQ(column(model, 0), (QStringList{"Elev 1", "Elev 3", "Anna"}));

    ds.setIndexField("namn");
    EXPECT_EQ(column(model, 0), (QStringList{"Anna", "Elev 1", "Elev 3"}));
    ds.setFilter("visat = True");
    ds.setFiltered(true);
    EXPECT_EQ(column(model, 0), (QStringList{"Elev 1", "Elev 3"})); // Anna has no value

    // Model row 1 is Elev 3 under the current index and filter. The edit waits in the dataset
    // until post, after which Bo sorts ahead of Elev 1.
    EXPECT_TRUE(model.setData(model.index(1, 0), "Bo"));
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    ds.post();
    EXPECT_EQ(column(model, 0), (QStringList{"Bo", "Elev 1"}));
    qInstallMessageHandler(previous);
    EXPECT_EQ(modelTestFailures, 0);
}

TEST_F(ViewsTest, CurrentRowAndViewSelectionFollowEachOther)
{
    DatasetTableModel model(&ds, {{"namn", "Namn"}});
    QTableView view;
    view.setModel(&model);
    // The link works both ways: last() moves the view to row 2, and choosing model row 1 in the
    // view makes record 2 current.
    model.followSelection(view.selectionModel());
    EXPECT_EQ(view.currentIndex().row(), 0);

    ds.last();
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.text(u"namn"), "Elev 2");
}

TEST_F(ViewsTest, SuspendedControlsLeaveTheModelAloneUntilResumed)
{
    DatasetTableModel model(&ds, {{"namn", "Namn"}});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ds.disableControls();
    ds.append();
    ds.setText(u"namn", "X");
    ds.post();
    EXPECT_EQ(inserted.count(), 0);
    ds.enableControls();
    // Append, edit and post are made up for by a single reset, not replayed as row signals; the
    // count of four shows that the new row came with it.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(ViewsTest, ControlsShowTheCurrentRowAndWriteBack)
{
    QWidget page;
    auto *name = new QLineEdit(&page);
    auto *remove = new QCheckBox(&page);
    auto *seen = new QCheckBox(&page);
    auto *note = new QPlainTextEdit(&page);
    auto *spin = new QSpinBox(&page);
    auto *slider = new QSlider(&page);
    // Both widgets clamp what they are given to their range, so it has to hold the keys 1 to 3 as
    // well as the 40 set further down.
    spin->setRange(0, 100);
    slider->setRange(0, 100);
    auto *group = new QButtonGroup(&page);
    for (int id = 0; id < 3; ++id)
        group->addButton(new QRadioButton(&page), id);
    bindLineEdit(name, &ds, "namn");
    // The last two arguments are the values for checked and unchecked: row 2 holds 1 and shows a
    // tick, and the click below stores 0.
    bindCheckBox(remove, &ds, "tabortovn", 1, 0);
    bindCheckBox(seen, &ds, "visat");
    bindTextEdit(note, &ds, "namn");
    bindSpinBox(spin, &ds, "anvid");
    bindSlider(slider, &ds, "anvid");
    bindRadioGroup(group, &page, &ds, "pres");

    ds.moveTo(2);
    EXPECT_EQ(name->text(), "Elev 2");
    EXPECT_EQ(note->toPlainText(), "Elev 2");
    EXPECT_TRUE(remove->isChecked());
    EXPECT_FALSE(seen->isChecked());
    EXPECT_EQ(spin->value(), 2);
    EXPECT_EQ(slider->value(), 2);
    EXPECT_EQ(group->checkedId(), 1);

    name->setFocus();
    // Without the selection the typed letters would be added to Elev 2 instead of replacing it.
    name->selectAll();
    QTest::keyClicks(name, "Eva");
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(ds.text(u"namn"), "Eva");
    EXPECT_EQ(note->toPlainText(), "Eva"); // the other control on the field follows
    remove->click();
    seen->click();
    // Slider and spin box share the field anvid, so 40 set here must also turn up in the spin box.
    slider->setValue(40);
    group->button(2)->click();
    ds.post();
    EXPECT_EQ(ds.integer(u"tabortovn"), 0);
    EXPECT_TRUE(ds.boolean(u"visat"));
    EXPECT_EQ(ds.integer(u"anvid"), 40);
    EXPECT_EQ(spin->value(), 40);
    EXPECT_EQ(ds.integer(u"pres"), 2);

    ds.emptyTable();
    EXPECT_FALSE(name->isEnabled());
    // With no current row there is no value to show, and -1 is Qt's answer when no button in the
    // group is checked.
    EXPECT_EQ(group->checkedId(), -1);
}

TEST_F(ViewsTest, LookupComboShowsOtherDatasetAndStoresItsKey)
{
    // Declared before the combo, so it is destroyed after it and outlives the binding.
    Dataset teachers;
    teachers.setLogChanges(false);
    teachers.setFields({FieldDef::of("anvid", FieldType::Int32), FieldDef::text("namn", 20),
                        FieldDef::text("orgavd", 20)});
    teachers.open();
    for (auto [id, n, o] : {std::tuple{10, "Lena", "3B"}, std::tuple{11, "Per", "4A"}}) {
        teachers.append();
        teachers.setInteger(u"anvid", id);
        teachers.setText(u"namn", n);
        teachers.setText(u"orgavd", o);
        teachers.post();
    }
    QComboBox combo;
    bindLookupCombo(&combo, &ds, "larare", &teachers, "anvid", {"namn", "orgavd"});
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "Lena 3B");

    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the test emits
    // it itself. Index 1 is Per, whose key 11 goes into larare.
    emit combo.activated(1);
    EXPECT_EQ(ds.integer(u"larare"), 11);
    ds.post();
    ds.next();
    // The next row still holds 10, so the combo must go back to Lena: the choice belonged to one
    // row, not to the widget.
    EXPECT_EQ(combo.currentText(), "Lena 3B");
}

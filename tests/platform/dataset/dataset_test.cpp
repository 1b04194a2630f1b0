/*
 * Checks the dataset component against a provider that keeps its table in memory. Rows are fetched
 * from the provider on open, edits are posted to a local change log, and applyUpdates sends that
 * log back as a delta that the provider can accept or refuse row by row. The fixture holds both
 * ends, so a test can look at the server's table, the deltas it received and the rows in view. The
 * last tests also cover datasets without a provider, saving to file, and events that arrive in the
 * middle of an apply.
 */
#include "common/error.h"
#include "memoryprovider.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/temporarykeys.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::dataset;
using orvia::dataset::test::MemoryProvider;

namespace {

// The order is part of the contract: tests reach into records by position, 1 for rubrik and 2 for
// niva. The ten-character limit and the required datum are relied on as well.
FieldDefs exerciseFields()
{
    return {FieldDef::key("ovnid"), FieldDef::text("rubrik", 10),
            FieldDef::of("niva", FieldType::Int8u), FieldDef::of("visat", FieldType::Bool),
            FieldDef::of("datum", FieldType::DateTime, Required)};
}

// Noon on the given day of January 2024, so day(2) is 2 January 12:00. The range filter test
// depends on the time of day being the same.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 1, d), QTime(12, 0));
}

class DatasetTest : public ::testing::Test {
protected:
    // The dataset is connected but left closed, so a test can add rows, parameters or handlers
    // before it opens.
    DatasetTest() : server(exerciseFields())
    {
        server.addRow({1, "Bil", 3, true, day(1)});
        server.addRow({2, "Apa", 1, false, day(2)});
        server.addRow({3, "Cykel", 2, true, day(3)});
        ds.setProvider(&server);
        ds.setFields(exerciseFields());
    }

    // The closing rule of the data module: post an edit (an unposted insert is dropped by
    // close), then apply with zero tolerance.
    void saveOnClose()
    {
        QObject::connect(&ds, &Dataset::beforeClose, [this] {
            // Posting comes first, because an edit enters the change log only then and
            // changeCount() would otherwise miss it.
            if (ds.state() == Dataset::State::Edit)
                ds.post();
            if (ds.changeCount() > 0)
                ds.applyUpdates(0);
        });
    }

    QStringList serverTitles() const
    {
        QStringList out;
        for (const Record &r : server.table.records)
            out << r.values[1].toString();
        return out;
    }

    // datum is filled in because it is required and post() would fail without it. The new row
    // stays current afterwards, which the callers use to read its key or remove it.
    void appendRow(const QString &title)
    {
        ds.append();
        ds.setText(u"rubrik", title);
        ds.setDateTime(u"datum", day(9));
        ds.post();
    }

    // Declared before ds and so destroyed after it, since ds is given a pointer to this provider.
    MemoryProvider server;
    Dataset ds;
};

} // namespace

TEST_F(DatasetTest, NewRowsGetTemporaryKeysFromTheCounterAndRealKeysOnApply)
{
    auto *keys = new TemporaryKeys(&ds, "ovnid");
    // The reset after an apply is why the append at the end of the test gets −1 again and not −4.
    QObject::connect(&ds, &Dataset::afterApply, keys, &TemporaryKeys::reset);
    ds.open();
    QList<int> given;
    for (const char *t : {"a", "b", "c"}) {
        appendRow(t);
        given << ds.integer(u"ovnid");
    }
    EXPECT_EQ(given, (QList<int>{-1, -2, -3}));
    EXPECT_EQ(ds.changeCount(), 3);

    EXPECT_EQ(ds.applyUpdates(0), 0);
    EXPECT_EQ(ds.changeCount(), 0);
    // The current row is still c, the last of the three, so this is the key given to the third
    // insert.
    EXPECT_EQ(ds.integer(u"ovnid"), 102); // the current row now carries the server's key
    EXPECT_EQ(serverTitles(), (QStringList{"Bil", "Apa", "Cykel", "a", "b", "c"}));

    ds.append();
    EXPECT_EQ(ds.integer(u"ovnid"), -1);
}

TEST_F(DatasetTest, ReadOnlyKeyCannotBeWrittenOutsideTheNewRowRule)
{
    ds.open();
    ds.edit();
    try {
        ds.setInteger(u"ovnid", 7);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QString("Field 'ovnid' cannot be modified"));
    }
}

// An unposted insert is in neither the Edit state nor the change log, so the closing rule finds
// nothing to do and no delta is sent.
TEST_F(DatasetTest, ClosingDiscardsAnUnpostedInsert)
{
    saveOnClose();
    ds.open();
    ds.append();
    ds.setText(u"rubrik", "ny");
    ds.close();
    EXPECT_TRUE(server.deltas.isEmpty());
    EXPECT_EQ(server.table.records.size(), 3);
}

TEST_F(DatasetTest, ClosingWhileEditingPostsAndApplies)
{
    saveOnClose();
    ds.open();
    ds.next();
    ds.edit();
    ds.setText(u"rubrik", "Apan");
    ds.close();
    ASSERT_EQ(server.deltas.size(), 1);
    // The delta carries the values from before the edit beside the new ones; position 1 is the
    // title, still Apa there.
    EXPECT_EQ(server.deltas[0].changes[0].original[1], QVariant("Apa"));
    EXPECT_EQ(serverTitles(), (QStringList{"Bil", "Apan", "Cykel"}));
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(DatasetTest, RefusedRowIsDroppedAndFetchedAgain)
{
    ds.open();
    QObject::connect(&ds, &Dataset::reconcileError,
                     [](ReconcileError *e) { e->action = ReconcileAction::Refresh; });
    // An empty string accepts the row, and other text refuses it with that message.
    server.refuse = [](const Record &r) {
        return r.values[1] == QVariant("Bilen") ? QString("Violation of key constraint")
                                                : QString();
    };
    ds.edit();
    ds.setText(u"rubrik", "Bilen");
    ds.post();
    // Written straight into the server's table, behind the dataset's back. Reading 9 below, where
    // the row was loaded with 3, proves that the refused row was fetched anew and not just
    // restored from its original values.
    server.table.records[0].values[2] = 9; // changed meanwhile by someone else
    appendRow("ny");

    EXPECT_EQ(ds.applyUpdates(0), 1);
    ds.first();
    EXPECT_EQ(ds.text(u"rubrik"), "Bil");
    EXPECT_EQ(ds.integer(u"niva"), 9);
    EXPECT_EQ(ds.rowState(), RowState::Unchanged);
    // Zero tolerance: the rest of the batch was not kept and is still pending.
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(server.table.records.size(), 3);
}

TEST_F(DatasetTest, RefusedRowWithoutHandlerFailsWithTheServerMessage)
{
    ds.open();
    server.refuse = [](const Record &) { return QString("Remote error: nope"); };
    appendRow("x");
    try {
        ds.applyUpdates(0);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QString("Remote error: nope"));
    }
    // The exception must not cost the user the row: the insert is still pending and can be sent
    // again.
    EXPECT_EQ(ds.changeCount(), 1);
}

struct ReconcileCase {
    const char *name;
    ReconcileAction action;
    // The number of refused rows the batch may have and still be kept: with 0 a single refusal
    // undoes the whole batch, with -1 there is no limit.
    int tolerance;
    int pendingAfter;   // change-log entries left
    QString firstTitle; // title of row 1 after the apply
    QStringList onServer;
};

class ReconcileActions : public DatasetTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(ReconcileActions, DecideWhatHappensToTheRefusedRowAndTheBatch)
{
    const ReconcileCase &c = GetParam();
    ds.open();
    QObject::connect(&ds, &Dataset::reconcileError, [&](ReconcileError *e) {
        EXPECT_EQ(e->message, "refused");
        EXPECT_EQ(e->kind, RowState::Modified);
        e->action = c.action;
        // A corrected title is offered in each case, but only Correct may use it; the others must
        // leave it out of the row.
        e->values[1] = "Rättad";
    });
    server.refuse = [](const Record &r) {
        return r.values[1] == QVariant("Bil2") ? QString("refused") : QString();
    };
    ds.edit();
    ds.setText(u"rubrik", "Bil2");
    ds.next(); // posts
    ds.edit();
    ds.setText(u"rubrik", "Apa2");
    ds.post();

    // The delta holds two edits, Bil2, which is refused, and Apa2, which is not. The count left
    // afterwards thus shows the fate of both.
    ds.applyUpdates(c.tolerance);
    EXPECT_EQ(ds.changeCount(), c.pendingAfter);
    ds.first();
    EXPECT_EQ(ds.text(u"rubrik"), c.firstTitle);
    EXPECT_EQ(serverTitles(), c.onServer);
}

// With Skip and tolerance 0 neither edit is stored and 2 stay pending; with -1 Apa2 is stored and
// 1 stays. Merge leaves Bil2 in view with nothing pending while the server keeps Bil. Cancel with
// 0 puts Bil back, but Apa2 still waits, which gives 1.
INSTANTIATE_TEST_SUITE_P(
    All, ReconcileActions,
    ::testing::Values(
        ReconcileCase{"skip_zero", ReconcileAction::Skip, 0, 2, "Bil2", {"Bil", "Apa", "Cykel"}},
        ReconcileCase{"skip_any", ReconcileAction::Skip, -1, 1, "Bil2", {"Bil", "Apa2", "Cykel"}},
        ReconcileCase{"abort", ReconcileAction::Abort, -1, 2, "Bil2", {"Bil", "Apa", "Cykel"}},
        ReconcileCase{"merge", ReconcileAction::Merge, -1, 0, "Bil2", {"Bil", "Apa2", "Cykel"}},
        ReconcileCase{
            "correct", ReconcileAction::Correct, -1, 1, "Rättad", {"Bil", "Apa2", "Cykel"}},
        ReconcileCase{"cancel", ReconcileAction::Cancel, -1, 0, "Bil", {"Bil", "Apa2", "Cykel"}},
        ReconcileCase{
            "cancel_zero", ReconcileAction::Cancel, 0, 1, "Bil", {"Bil", "Apa", "Cykel"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatasetTest, OpenSendsParametersAndFiresEventsInOrder)
{
    QStringList events;
    QObject::connect(&ds, &Dataset::beforeOpen, [&] {
        events << "beforeOpen";
        ds.setParam("OVNID", 42); // a rule may fill a parameter just before opening
    });
    QObject::connect(&ds, &Dataset::afterOpen, [&] { events << "afterOpen"; });
    QObject::connect(&ds, &Dataset::afterScroll, [&] { events << "afterScroll"; });
    ds.setParam("RUBURVAL", "%");
    ds.open();
    EXPECT_EQ(events, (QStringList{"beforeOpen", "afterOpen", "afterScroll"}));
    // Both parameters arrive, so they must be collected after beforeOpen has run and not before
    // the signal.
    EXPECT_EQ(server.lastParams, (Params{{"RUBURVAL", "%"}, {"OVNID", 42}}));
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 1);
}

TEST_F(DatasetTest, FailingOpenLeavesTheDatasetClosed)
{
    // Inherits the provider's constructors and replaces open() with one that fails, as an
    // unreachable server would.
    struct Down : MemoryProvider {
        using MemoryProvider::MemoryProvider;
        Table open(const Params &) override { throw Error("Server unreachable"); }
    } down(exerciseFields());
    ds.setProvider(&down);
    EXPECT_THROW(ds.open(), Error);
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(DatasetTest, NavigationBofEofAndLocate)
{
    ds.open();
    QSignalSpy scrolls(&ds, &Dataset::afterScroll);
    EXPECT_TRUE(ds.bof());
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    ds.next();
    ds.next();
    EXPECT_FALSE(ds.eof());
    // eof() turns true when a step past the last row is attempted, not on reaching it; the row
    // number stays at 3.
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    // Four moves were asked for but two changed the row, 1 to 2 and 2 to 3. The attempts at either
    // end send no signal.
    EXPECT_EQ(scrolls.count(), 2);

    EXPECT_TRUE(ds.locate(u"rubrik", "Apa"));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(ds.locate(u"OVNID", "3")); // names and values are matched loosely
    EXPECT_EQ(ds.text(u"rubrik"), "Cykel");
    // Field names ignore case, but text values do not.
    EXPECT_FALSE(ds.locate(u"rubrik", "apa"));
    // Text that cannot be read as a number is simply not found, with no exception, and a failed
    // search leaves the current row where it was.
    EXPECT_FALSE(ds.locate(u"niva", "many"));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_THROW(ds.moveTo(4), Error);
    EXPECT_THROW(ds.locate(u"nosuch", 1), Error);
}

TEST_F(DatasetTest, FieldAccessConvertsCutsAndChecks)
{
    ds.open();
    EXPECT_EQ(ds.text(u"visat"), "True");
    EXPECT_EQ(ds.dateTime(u"datum"), day(1));
    ds.edit();
    ds.setText(u"rubrik", "Ett alldeles för långt namn");
    // The field is defined with 10 characters, and the longer text is cut without an error.
    EXPECT_EQ(ds.text(u"rubrik"), "Ett alldel");
    // Empty text in a number field means null, which integer() then reads as 0.
    ds.setText(u"niva", "");
    EXPECT_TRUE(ds.isNull(u"niva"));
    EXPECT_EQ(ds.integer(u"niva"), 0);
    // Int8u ends at 255, and a number outside it is refused instead of cut as text is.
    EXPECT_THROW(ds.setInteger(u"niva", 256), Error);
    ds.setText(u"visat", "false");
    EXPECT_FALSE(ds.boolean(u"visat"));
    // Setting a required field to null is allowed while editing; the rule is checked at post().
    ds.setNull(u"datum");
    try {
        ds.post();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QString("Field 'datum' must have a value"));
    }
    // The failed post leaves the edit open, so the values can be corrected or, as here, cancelled.
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    ds.cancel();
    EXPECT_EQ(ds.text(u"rubrik"), "Bil");
    EXPECT_THROW(ds.setText(u"rubrik", "x"), Error); // browse state
}

TEST_F(DatasetTest, UndoRevertAndCancelRestoreRowsWhereTheyWere)
{
    ds.open();
    ds.edit();
    ds.setText(u"rubrik", "Bil2");
    ds.post();
    ds.next();
    ds.remove(); // Apa
    appendRow("Ny");
    EXPECT_EQ(ds.changeCount(), 3);

    // Changes are undone newest first: the insert goes, then Apa returns to its old place as row
    // 2, and the edit of Bil is the one change left.
    EXPECT_TRUE(ds.undoLastChange()); // the insert
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_TRUE(ds.undoLastChange()); // the delete
    EXPECT_EQ(ds.recordCount(), 3);
    ds.moveTo(2);
    EXPECT_EQ(ds.text(u"rubrik"), "Apa");
    EXPECT_EQ(ds.changeCount(), 1);

    ds.remove();
    ds.first();
    // Reverts the current row alone; the deletion of Apa stays in the log, hence the count of 1.
    ds.revertRecord();
    EXPECT_EQ(ds.text(u"rubrik"), "Bil");
    EXPECT_EQ(ds.changeCount(), 1);

    appendRow("Ny");
    ds.first();
    ds.edit();
    ds.setText(u"rubrik", "X");
    ds.post();
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    QStringList titles;
    for (ds.first(); !ds.eof(); ds.next())
        titles << ds.text(u"rubrik");
    EXPECT_EQ(titles, (QStringList{"Bil", "Apa", "Cykel"}));
    EXPECT_FALSE(ds.undoLastChange());
}

TEST_F(DatasetTest, DeletingAnInsertedRowLeavesNothingToSend)
{
    ds.open();
    appendRow("Ny");
    ds.remove();
    EXPECT_EQ(ds.changeCount(), 0);
    ds.applyUpdates(0);
    // An insert that is deleted again cancels out in the log, and an empty log must not reach the
    // provider at all.
    EXPECT_TRUE(server.deltas.isEmpty());
}

TEST_F(DatasetTest, IndexIsStableAndFollowsEditsFilterKeepsTrueRows)
{
    server.addRow({4, "Apa", 5, true, day(4)});
    ds.open();
    ds.setIndexField("rubrik");
    QStringList order;
    for (ds.first(); !ds.eof(); ds.next())
        order << QString::number(ds.integer(u"ovnid"));
    // Rows 2 and 4 are both titled Apa and keep the order they were loaded in.
    EXPECT_EQ(order, (QStringList{"2", "4", "1", "3"}));

    ds.locate(u"ovnid", 3);
    ds.edit();
    ds.setText(u"rubrik", "Aaa");
    ds.post();
    EXPECT_EQ(ds.recNo(), 1); // the row moved and stayed current
    EXPECT_EQ(ds.integer(u"ovnid"), 3);

    // Setting the expression does not filter by itself; setFiltered() turns it on. Rows 1, 3 and 4
    // have visat true, which gives 3, and clearing it on row 3 leaves 2.
    ds.setFilter("visat = True");
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.integer(u"ovnid"), 3);
    ds.edit();
    ds.setBoolean(u"visat", false);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);
    // An expression the filter cannot handle is refused when it is set, even with filtering off.
    EXPECT_THROW(ds.setFilter("niva > 2"), Error);
}

TEST_F(DatasetTest, ARangeFilterKeepsTheRowsFromItsStartUpToItsEndAlongsideTheExpression)
{
    ds.open();
    // Days 2 and 3 of 1 … 3: the end (day 4's noon excluded, day 3's noon kept) is open.
    ds.setRangeFilter(QStringLiteral("datum"), day(2), day(3).addSecs(1));
    QList<int> kept;
    for (ds.first(); !ds.eof(); ds.next())
        kept << ds.integer(u"ovnid");
    EXPECT_EQ(kept, (QList<int>{2, 3}));
    // With the end exactly at day 3's noon that row falls outside, and only row 2 remains.
    ds.setRangeFilter(QStringLiteral("datum"), day(2), day(3));
    EXPECT_EQ(ds.recordCount(), 1);
    // A row edited out of the range leaves the view at its post.
    ds.edit();
    ds.setDateTime(u"datum", day(1));
    ds.post();
    EXPECT_EQ(ds.recordCount(), 0);
    // Takes back the posted date, so row 2 is on day 2 again for the checks that follow.
    ds.cancelUpdates();
    // Both filters hold at once: day 2's row is not shown (visat false).
    ds.setRangeFilter(QStringLiteral("datum"), day(1), day(3));
    ds.setFilter("visat = True");
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.integer(u"ovnid"), 1);
    ds.setFiltered(false);
    // An empty field name removes the range.
    ds.setRangeFilter({}, {}, {});
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(DatasetTest, RefreshKeepsTheCurrentRowByKey)
{
    ds.open();
    ds.locate(u"ovnid", 3);
    server.table.records.removeFirst();
    // Removing the first row has moved Cykel from index 2 to 1. The dataset must follow key 3 to
    // its new place as row 2 and show the new title.
    server.table.records[1].values[1] = "Cykeln";
    QSignalSpy refreshed(&ds, &Dataset::afterRefresh);
    ds.refresh();
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.text(u"rubrik"), "Cykeln");

    ds.edit();
    ds.setText(u"rubrik", "x");
    // refresh() posts the open edit first and then refuses to run, since fetching the rows again
    // would lose the unsent change.
    EXPECT_THROW(ds.refresh(), Error); // pending change after the implicit post
}

TEST_F(DatasetTest, SuspendedControlsHearOneResetAtTheEnd)
{
    ds.open();
    QSignalSpy resets(&ds, &Dataset::viewReset);
    QSignalSpy changed(&ds, &Dataset::viewRowChanged);
    QSignalSpy inserted(&ds, &Dataset::viewRowInserted);
    ds.disableControls();
    for (int i = 0; i < 5; ++i)
        appendRow(QString::number(i));
    // Checked before controls are enabled again: five inserts have passed without a single view
    // signal.
    EXPECT_EQ(changed.count() + inserted.count() + resets.count(), 0);
    ds.enableControls();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(ds.recordCount(), 8);
}

TEST(LocalTable, TrainingTableAppliesChangesAtOnce)
{
    Dataset table;
    // Without a log, posted rows are final: nothing counts as a change, and applyUpdates() is an
    // error because there is nothing it could send.
    table.setLogChanges(false);
    table.setFields({FieldDef::of("ordid", FieldType::Int32), FieldDef::text("helord", 160),
                     FieldDef::of("visordning", FieldType::Int32)});
    table.open();
    for (int i = 0; i < 4; ++i) {
        table.append();
        // Gives the keys 10, 9, 8 and 7. The first row, 10, is removed below, and sorting on ordid
        // then puts 7 first.
        table.setInteger(u"ordid", 10 - i);
        table.setInteger(u"visordning", i + 1);
        table.post();
    }
    table.first();
    table.remove();
    EXPECT_EQ(table.changeCount(), 0);
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_THROW(table.applyUpdates(), Error);
    table.setIndexField("ordid");
    table.first();
    EXPECT_EQ(table.integer(u"ordid"), 7);
    table.emptyTable();
    EXPECT_TRUE(table.isEmpty());
}

TEST(LocalTable, CredentialFileKeepsItsInsertedRowAndTheLoginFileIsFolded)
{
    QTemporaryDir dir;
    Dataset exported;
    exported.setFields({FieldDef::text("loginid", 20), FieldDef::text("guid", 40)});
    exported.open();
    exported.append();
    exported.setText(u"loginid", "L1");
    exported.setText(u"guid", "g1");
    exported.post();
    exported.saveToFile(dir.filePath("a.idf"));

    Dataset login;
    login.loadFromFile(dir.filePath("a.idf"));
    // The file stores the change log too, so the row comes back as an insert and not as a plain
    // row.
    EXPECT_EQ(login.rowState(), RowState::Inserted);
    EXPECT_EQ(login.text(u"guid"), "g1");
    // Makes the inserted row part of the base data, so the next file carries no pending change.
    login.mergeChangeLog();
    login.saveToFile(dir.filePath("login.idf"));

    Dataset again;
    again.loadFromFile(dir.filePath("login.idf"));
    EXPECT_EQ(again.rowState(), RowState::Unchanged);
    EXPECT_EQ(again.changeCount(), 0);
    EXPECT_EQ(again.text(u"loginid"), "L1");
}

// While the server is asked, the window's events run: a window closed meanwhile cancelled the
// rows being sent, or closed the dataset (the speech settings crashed so).
TEST_F(DatasetTest, WhatTheWindowDidWhileTheServerWasAskedStands)
{
    // Each case acts from inside the apply, with the last as the control where nothing interferes.
    const struct {
        const char *meanwhile;
        std::function<void(Dataset &)> act;
    } cases[] = {
        {"the changes were cancelled", [](Dataset &d) { d.cancelUpdates(); }},
        {"the dataset was closed", [](Dataset &d) { d.close(); }},
        {"nothing happened", [](Dataset &) {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        Dataset d;
        // A provider of its own for each case, so that rows stored by one do not show in the next.
        MemoryProvider provider(exerciseFields());
        provider.addRow({1, "Bil", 3, true, day(1)});
        d.setProvider(&provider);
        d.setFields(exerciseFields());
        d.open();
        d.remove(); // a deletion and an insertion in one delta
        d.append();
        d.setText(u"rubrik", QStringLiteral("Ny"));
        d.setDateTime(u"datum", day(9));
        d.post();
        // The hook runs while applyUpdates() is waiting for the provider, so on its return the
        // rows or the log it was sending may be gone.
        provider.whileApplying = [&] { c.act(d); };
        EXPECT_EQ(d.applyUpdates(0), 0);
        EXPECT_EQ(d.changeCount(), 0);
        // One row is right in both open cases, for different reasons: cancelling brings Bil back
        // and drops Ny, while an undisturbed apply removes Bil and keeps Ny. A closed dataset has
        // no rows to count.
        if (d.isOpen())
            EXPECT_EQ(d.recordCount(), 1);
    }
}

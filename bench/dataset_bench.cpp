/*
 * Times a six-field dataset of generated rows: appending and posting 100 000 of them, writing and
 * reading a packet of 10 000, and reading cells through a table model. fill makes the rows for
 * every run. The packet and model runs prepare their input before the timed loop, so only the
 * append run measures fill itself.
 */
#include "common/dataset/datapacket.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/tablemodel.h"

#include <benchmark/benchmark.h>

using namespace orvia::dataset;

namespace {

FieldDefs wordFields()
{
    return {FieldDef::of("ordid", FieldType::Int32),  FieldDef::text("helord", 160),
            FieldDef::text("od1_ratt", 160),          FieldDef::text("od2", 60),
            FieldDef::of("vistid", FieldType::Int32), FieldDef::of("visat", FieldType::Bool)};
}

// Expects ds to have the fields of wordFields() and to be open. visat alternates, true on row 0
// and false on row 1.
void fill(Dataset &ds, int rows)
{
    for (int i = 0; i < rows; ++i) {
        ds.append();
        ds.setInteger(u"ordid", i);
        ds.setText(u"helord", QStringLiteral("ordet nummer %1").arg(i));
        ds.setText(u"od1_ratt", QStringLiteral("rätt"));
        ds.setText(u"od2", QStringLiteral("fel"));
        ds.setInteger(u"vistid", 600);
        ds.setBoolean(u"visat", i % 2 == 0);
        ds.post();
    }
}

void AppendPost100k(benchmark::State &state)
{
    for (auto _ : state) {
        // A new dataset per iteration, so each starts from zero rows.
        Dataset ds;
        ds.setFields(wordFields());
        ds.open();
        fill(ds, 100000);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(AppendPost100k)->Unit(benchmark::kMillisecond);

Table packetTable()
{
    Dataset ds;
    ds.setFields(wordFields());
    ds.open();
    fill(ds, 10000);
    return ds.toTable();
}

void SavePacket10k(benchmark::State &state)
{
    const Table t = packetTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeDataPacket(t));
}
BENCHMARK(SavePacket10k)->Unit(benchmark::kMillisecond);

void LoadPacket10k(benchmark::State &state)
{
    const QByteArray bytes = writeDataPacket(packetTable());
    for (auto _ : state)
        benchmark::DoNotOptimize(readDataPacket(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(LoadPacket10k)->Unit(benchmark::kMillisecond);

void ModelData10k(benchmark::State &state)
{
    Dataset ds;
    // Set before fill, so that it applies to every appended row.
    ds.setLogChanges(false);
    ds.setFields(wordFields());
    ds.open();
    fill(ds, 10000);
    DatasetTableModel model(&ds, {{"ordid", "Id"}, {"helord", "Ord"}, {"vistid", "Tid"}});
    for (auto _ : state) {
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
        }
    }
    // 10 000 rows times the model's 3 columns: 30 000 data() calls per iteration.
    state.SetItemsProcessed(state.iterations() * 10000 * 3);
}
BENCHMARK(ModelData10k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

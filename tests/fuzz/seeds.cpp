// Writes the seed packets of the corpus: run once by hand when the format grows.
#include "common/dataset/datapacket.h"

#include <QDateTime>

using namespace orvia::dataset;

// The same login table is saved three times, first without rows, then with one row, then with two,
// so moving a line past a save changes what that seed holds.
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    Table login;
    login.fields = {FieldDef::text("loginid", 20),  FieldDef::text("guid", 40),
                    FieldDef::text("skapad", 45),   FieldDef::text("skapadav", 50),
                    FieldDef::text("mittnamn", 50), FieldDef::text("chkkod", 50)};
    saveDataPacketFile(dir + "/credential_empty.idf", login);
    // A record is its state, its current values and its original values; an insert has no
    // originals, so the third part stays empty.
    login.records = {{RowState::Inserted,
                      {"L1", "0f1e", "2024-01-02 10:00", "7", "Åsa @ Skolan", "-12345"},
                      {}}};
    saveDataPacketFile(dir + "/credential_inserted.idf", login);
    login.records.append({RowState::Unchanged, {"L2", {}, "x", "8", "Bo @ Skolan", "1"}, {}});
    login.records[0].state = RowState::Unchanged;
    saveDataPacketFile(dir + "/login_two_rows.idf", login);

    Table all;
    all.fields = {FieldDef::key("id"),
                  FieldDef::of("b", FieldType::Int8u),
                  FieldDef::of("s", FieldType::Int16, Required),
                  FieldDef::of("f", FieldType::Bool),
                  FieldDef::of("d", FieldType::DateTime),
                  FieldDef::wide("w", 5),
                  FieldDef::of("x", FieldType::Double),
                  FieldDef::text("long", 512)};
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // The modified row differs from its originals in s, f, w and long. The deleted one has values
    // in its key and its required field, the others being null. The inserted one has 255 in the
    // unsigned byte, negative numbers and a text of 300 characters, more than a one-byte count can
    // hold.
    all.records = {
        {RowState::Modified,
         {1, 2, 3, true, when, "ab", 0.5, "y"},
         {1, 2, 4, false, when, "a", 0.5, {}}},
        {RowState::Deleted, {2, {}, 1, {}, {}, {}, {}, {}}, {}},
        {RowState::Inserted, {-1, 255, -1, false, when, "Ω", -1.0, QString(300, 'z')}, {}}};
    saveDataPacketFile(dir + "/all_types_changes.pkt", all);
    return 0;
}

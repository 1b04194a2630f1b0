/*
 * Plays the server's part for dataset tests, with the table kept in memory. Rows seeded through
 * addRow() are handed out by open(), and apply() replays a delta on a copy that replaces the table
 * only after the last change has passed. Column 0 is the key of every row. Calls are recorded in
 * public fields, which a test reads afterwards, and two optional hooks let it step in during an
 * apply.
 */
#pragma once

#include "platform/dataset/provider.h"

#include <functional>

namespace orvia::dataset::test {

// An in-process server table: all-or-nothing applies, real keys counted up from 100, and a
// rule that refuses chosen changes.
class MemoryProvider : public DatasetProvider {
public:
    explicit MemoryProvider(FieldDefs fields) { table.fields = std::move(fields); }

    void addRow(const RowValues &values)
    {
        table.records.append({RowState::Unchanged, values, {}});
    }

    Table open(const Params &params) override
    {
        ++opens;
        lastParams = params;
        return table;
    }

    ApplyResult apply(const Delta &delta) override
    {
        // Recorded before any check, so a refused delta is kept here too.
        deltas.append(delta);
        if (whileApplying)
            whileApplying(); // what the window's events do while the server is asked
        // Copied after the hook has run, so rows the hook adds take part in this apply.
        Table next = table;
        ApplyResult result;
        for (int i = 0; i < delta.changes.size(); ++i) {
            const Record &change = delta.changes[i];
            if (refuse) {
                const QString message = refuse(change);
                if (!message.isEmpty())
                    return ApplyResult::refuse(i, message);
            }
            RowValues saved;
            if (change.state == RowState::Inserted) {
                saved = change.values;
                // A negative key is provisional: inserts keyed -1 and -2 are saved as 100 and 101.
                // A later refusal does not wind nextKey back.
                if (saved[0].toInt() < 0)
                    saved[0] = nextKey++;
                next.records.append({RowState::Unchanged, saved, {}});
            } else {
                const int at = find(next, change.state == RowState::Modified ? change.original
                                                                             : change.values);
                if (at < 0)
                    return ApplyResult::refuse(i, "Record not found or changed by another user");
                if (change.state == RowState::Deleted) {
                    next.records.removeAt(at);
                } else {
                    next.records[at].values = change.values;
                    saved = change.values;
                }
            }
            // One entry per change, in delta order; a deletion adds an empty row to keep the
            // indexes aligned.
            result.saved.append(saved);
        }
        table = next;
        return result;
    }

    static int find(const Table &t, const RowValues &row)
    {
        for (int i = 0; i < t.records.size(); ++i) {
            if (sameValue(t.records[i].values[0], row[0]))
                return i;
        }
        return -1;
    }

    Table table;
    QList<Delta> deltas;
    Params lastParams;
    int opens = 0;
    int nextKey = 100;
    std::function<QString(const Record &)> refuse;
    std::function<void()> whileApplying;
};

} // namespace orvia::dataset::test

/*
 * Keeps one owner's exercise rows in a dataset, numbered 1, 2, 3 by `ordning`. Adding, moving and
 * renumbering only post their changes to the dataset, where they wait until apply() sends them as
 * one batch; removeCurrent() applies its own. The methods share the dataset's current row, so
 * renumber() and moveCurrent() find rows by key and return to the selected one.
 */
#include "teacher/classroom/exerciselist.h"

#include "platform/dataset/dataset.h"

namespace orvia::classroom {

using dataset::Dataset;

int ExerciseList::nextOrder() const
{
    // Right only while the numbers run 1..n without gaps: three rows give 4.
    return m_rows.recordCount() + 1;
}

void ExerciseList::append(const QVariant &owner, const QVariant &ovnid, const QVariant &program,
                          const QVariant &rubrik)
{
    const int order = nextOrder();
    m_rows.append();
    m_rows.setValue(m_owner, owner);
    m_rows.setValue(u"ovnid", ovnid);
    m_rows.setInteger(u"ordning", order);
    // Shown until the server's row replaces it.
    m_rows.setValue(u"program", program);
    m_rows.setValue(u"rubrik", rubrik);
    m_rows.post();
}

void ExerciseList::appendAll(const QVariant &owner, Dataset &source)
{
    const int program = source.fieldIndex(u"program");
    const int rubrik = source.fieldIndex(u"rubrik");
    const int ovnid = source.fieldIndex(u"ovnid");
    // Read by position: the source may be this very list, which grows while we append.
    const int count = source.recordCount();
    QList<QVariantList> rows;
    for (int r = 0; r < count; ++r)
        rows.append(
            {source.valueAt(r, ovnid), source.valueAt(r, program), source.valueAt(r, rubrik)});
    for (const QVariantList &row : rows)
        append(owner, row[0], row[1], row[2]);
}

bool ExerciseList::apply()
{
    // A row still being edited is posted first, so that it counts as a change and goes with the
    // batch.
    if (m_rows.state() == Dataset::State::Edit || m_rows.state() == Dataset::State::Insert)
        m_rows.post();
    if (m_rows.changeCount() == 0)
        return true;
    if (m_rows.applyUpdates(0) == 0)
        return true;
    // The server keeps nothing of a refused batch: neither do we.
    m_rows.cancelUpdates();
    m_rows.refresh();
    return false;
}

void ExerciseList::renumber()
{
    const int key = m_rows.fieldIndex(m_key);
    const int order = m_rows.fieldIndex(u"ordning");
    QVariantList keys;
    bool inOrder = true;
    for (int r = 0; r < m_rows.recordCount(); ++r) {
        keys.append(m_rows.valueAt(r, key));
        inOrder = inOrder && m_rows.valueAt(r, order).toInt() == r + 1;
    }
    if (inOrder)
        return;
    const QVariant current = m_rows.currentRow() >= 0 ? m_rows.value(m_key) : QVariant();
    // By key: each post sorts the list again.
    for (int i = 0; i < keys.size(); ++i) {
        m_rows.locate(m_key, keys[i]);
        // Only rows whose number is off are posted: 1, 3, 4 makes changes for the last two alone.
        if (m_rows.integer(u"ordning") == i + 1)
            continue;
        m_rows.edit();
        m_rows.setInteger(u"ordning", i + 1);
        m_rows.post();
    }
    if (current.isValid())
        m_rows.locate(m_key, current);
}

bool ExerciseList::removeCurrent()
{
    if (m_rows.isEmpty() || m_rows.currentRow() < 0)
        return false;
    // Remembered by position because the row's key goes with it. Removing number 5 of 5 moves to
    // 4; if the server refuses, apply() brings the row back and 5 is selected again.
    const int position = m_rows.recNo();
    m_rows.remove();
    renumber();
    const bool saved = apply();
    if (!m_rows.isEmpty())
        m_rows.moveTo(std::min(position, m_rows.recordCount()));
    return saved;
}

bool ExerciseList::moveCurrent(int direction)
{
    const int from = m_rows.recNo();
    const int to = from + direction;
    if (from < 1 || to < 1 || to > m_rows.recordCount())
        return false;
    // Equal or missing numbers would let the swap below change nothing.
    renumber();
    // Keys, not positions, name the two rows, since the first post already sorts the list. Moving
    // the row with 2 down gives it 3 while the neighbour still has 3, then the neighbour gets 2.
    const QVariant moved = m_rows.value(m_key);
    m_rows.moveTo(to);
    const QVariant other = m_rows.value(m_key);
    const int otherOrder = m_rows.integer(u"ordning");
    m_rows.locate(m_key, moved);
    const int movedOrder = m_rows.integer(u"ordning");
    m_rows.edit();
    m_rows.setInteger(u"ordning", otherOrder);
    m_rows.post();
    m_rows.locate(m_key, other);
    m_rows.edit();
    m_rows.setInteger(u"ordning", movedOrder);
    m_rows.post();
    m_rows.locate(m_key, moved);
    return true;
}

} // namespace orvia::classroom

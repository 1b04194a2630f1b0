/*
 * Keeps a table of rows in memory with a cursor, an edit buffer and a log of unsent changes.
 * takeTable() fills m_rows from a provider or a file, and rebuildView() derives m_view from it,
 * the filtered and sorted list that the cursor m_cur indexes. Edits go to m_buffer until post()
 * writes them to the row and logs them for undo; logged deletions wait in m_removed.
 * applyUpdates() sends the pending rows to the provider in the order they were first changed and
 * settles refusals through reconcileError. Navigation needs an open dataset and posts an
 * unfinished edit first.
 */
#include "platform/dataset/dataset.h"

#include "common/dataset/datapacket.h"
#include "common/error.h"

#include <QMetaMethod>
#include <QRegularExpression>

#include <algorithm>
#include <unordered_set>

namespace orvia::dataset {

// Finds one row by opening the whole table again and scanning it. Valid entries of keyRow must
// match; an invalid entry matches anything, which is how keyOf() leaves out the non-key columns.
// Columns are paired by name, since the table may order them differently, and a key column it
// lacks makes no record match.
std::optional<RowValues> DatasetProvider::fetchRow(const Params &params, const FieldDefs &fields,
                                                   const RowValues &keyRow)
{
    const Table table = open(params);
    QList<int> map;
    for (const FieldDef &f : fields)
        map.append(dataset::fieldIndex(table.fields, f.name));
    for (const Record &rec : table.records) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            if (keyRow.value(i).isValid())
                match = map[i] >= 0 && sameValue(rec.values.value(map[i]), keyRow[i]);
        }
        if (match) {
            RowValues out;
            for (int i = 0; i < fields.size(); ++i)
                out.append(map[i] >= 0 ? rec.values.value(map[i]) : QVariant());
            return out;
        }
    }
    return std::nullopt;
}

// Rows are owned by unique_ptr in m_rows or m_removed, so their addresses stay the same when the
// vectors grow or a row moves from one to the other. m_view, m_undo and m_editRow hold plain
// pointers that rely on this.
struct Dataset::Row {
    RowValues values;
    RowValues original; // before the first pending change (Modified, and Deleted after one)
    RowState state = RowState::Unchanged;
    quint64 seq = 0;        // when the row entered the change log
    bool discarded = false; // an inserted row deleted again: nothing to send
};

// For Edited and Deleted steps, before is a full copy of the row, state and log fields included.
// An Inserted step leaves it empty, because undoing it destroys the row. naturalPos is read back
// for Deleted steps alone.
struct Dataset::UndoStep {
    enum Kind { Edited, Inserted, Deleted } kind;
    Row *row;
    Row before;
    qsizetype naturalPos;
};

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset() = default;

// Holds back signals meant for bound controls while disableControls() is in force. Data events
// such as afterScroll and afterPost are emitted outside it and still arrive.
template <typename F> void Dataset::notify(F &&f)
{
    if (m_disabled == 0)
        f();
}

void Dataset::notifyReset()
{
    notify([&] {
        emit viewReset();
        emit currentChanged(m_cur);
    });
}

// ---------------------------------------------------------------- set-up

void Dataset::setProvider(DatasetProvider *provider)
{
    m_provider = provider;
}

void Dataset::setFields(const FieldDefs &fields)
{
    if (isOpen())
        throw Error(QStringLiteral("Cannot change the fields of an open dataset"));
    m_declared = fields;
    m_fields = fields;
    m_writable.clear();
}

int Dataset::fieldIndex(QStringView name) const
{
    const int i = dataset::fieldIndex(m_fields, name);
    if (i < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

bool Dataset::hasField(QStringView name) const
{
    return dataset::fieldIndex(m_fields, name) >= 0;
}

void Dataset::setFieldReadOnly(QStringView name, bool readOnly)
{
    const int i = fieldIndex(name);
    if (readOnly)
        m_writable.remove(i);
    else
        m_writable.insert(i);
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    for (Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    m_params.append({name, value});
}

QVariant Dataset::param(const QString &name) const
{
    for (const Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return {};
}

// ---------------------------------------------------------------- lifecycle

void Dataset::requireOpen() const
{
    if (!isOpen())
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::requireEditing() const
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
}

// Replaces the rows with those of the table. With mapToDeclared and declared fields, columns are
// matched by name and a field the table lacks becomes an invalid value; otherwise the table's own
// fields are adopted. Records keep their state, so changes saved in a file are pending again after
// loading, but there are no undo steps for them.
void Dataset::takeTable(const Table &table, bool mapToDeclared)
{
    clearData();
    QList<int> map;
    if (mapToDeclared && !m_declared.isEmpty()) {
        m_fields = m_declared;
        for (const FieldDef &f : m_fields)
            map.append(dataset::fieldIndex(table.fields, f.name));
    } else {
        m_fields = table.fields;
        m_writable.clear();
        for (int i = 0; i < m_fields.size(); ++i)
            map.append(i);
    }
    auto mapped = [&](const RowValues &src) {
        RowValues out;
        out.reserve(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            out.append(map[i] >= 0 ? normalizedValue(m_fields[i], src.value(map[i])) : QVariant());
        return out;
    };
    for (const Record &rec : table.records) {
        auto row = std::make_unique<Row>();
        row->values = mapped(rec.values);
        row->state = rec.state;
        if (rec.state != RowState::Unchanged)
            row->seq = ++m_seq;
        if (rec.state == RowState::Modified)
            row->original = mapped(rec.original);
        if (rec.state == RowState::Deleted)
            m_removed.push_back(std::move(row));
        else
            m_rows.push_back(std::move(row));
    }
}

// Frees the rows and drops what points to them. Index, filter, parameters and the m_seq counter
// are left alone.
void Dataset::clearData()
{
    m_view.clear();
    m_rows.clear();
    m_removed.clear();
    m_undo.clear();
    m_editRow = nullptr;
    m_buffer.clear();
    m_cur = -1;
    m_bof = m_eof = true;
}

void Dataset::open()
{
    if (isOpen())
        return;
    if (!m_provider) {
        openEmpty();
        return;
    }
    emit beforeOpen();
    // The provider runs before takeTable() clears anything and before the state changes, so a
    // provider that throws leaves the dataset closed.
    takeTable(m_provider->open(m_params), true);
    setState(State::Browse);
    rebuildView(nullptr);
    notifyReset();
    emit afterOpen();
    first();
}

void Dataset::openEmpty()
{
    if (isOpen())
        return;
    if (m_fields.isEmpty())
        throw Error(QStringLiteral("Cannot open a local table without fields"));
    emit beforeOpen();
    clearData();
    setState(State::Browse);
    rebuildView(nullptr);
    notifyReset();
    emit afterOpen();
    first();
}

// Works without a provider and takes its fields from the table, not from the declared ones;
// close() puts the declared fields back.
void Dataset::loadFromTable(const Table &table)
{
    if (table.fields.isEmpty())
        throw Error(QStringLiteral("Cannot open a local table without fields"));
    if (isOpen())
        close();
    takeTable(table, false);
    setState(State::Browse);
    rebuildView(nullptr);
    notifyReset();
    emit afterOpen();
    first();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    emit beforeClose();
    clearData();
    if (!m_declared.isEmpty())
        m_fields = m_declared;
    setState(State::Inactive);
    notifyReset();
    emit afterClose();
}

// Throws away the rows together with the change log: nothing is recorded as deleted, so
// applyUpdates() has nothing to send for them.
void Dataset::emptyTable()
{
    requireOpen();
    if (m_state != State::Browse)
        cancel();
    clearData();
    notifyReset();
    emit afterScroll();
}

// Returns a row as wide as the fields with just the key columns filled: with Id as key, the values
// 7 and "a" give 7 and an invalid value. Without key fields the whole row is its own key.
RowValues Dataset::keyOf(const RowValues &values) const
{
    RowValues key(m_fields.size());
    bool any = false;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].isKey()) {
            key[i] = values.value(i);
            any = true;
        }
    }
    return any ? key : values;
}

// Reloads through the provider and puts the cursor back on the row with the same key, or failing
// that at the old position, limited to the new size. Pending changes forbid it because the reload
// would discard them.
void Dataset::refresh()
{
    requireOpen();
    if (!m_provider)
        throw Error(QStringLiteral("A local table cannot be refreshed"));
    checkBrowseMode();
    if (changeCount() > 0)
        throw Error(QStringLiteral("Must apply updates before refreshing data"));
    const Row *cur = currentRowPtr();
    // The key is copied here because takeTable() frees the row that cur points to.
    const std::optional<RowValues> key = cur ? std::optional(keyOf(cur->values)) : std::nullopt;
    const int oldPos = m_cur;
    takeTable(m_provider->open(m_params), true);
    rebuildView(nullptr);
    int pos = m_view.isEmpty() ? -1 : std::clamp(oldPos, 0, int(m_view.size()) - 1);
    if (key) {
        for (int i = 0; i < m_view.size(); ++i) {
            const RowValues k = keyOf(m_view[i]->values);
            if (std::equal(k.begin(), k.end(), key->begin(), key->end(), sameValue)) {
                pos = i;
                break;
            }
        }
    }
    m_cur = pos;
    m_bof = m_eof = m_view.isEmpty();
    notifyReset();
    emit afterRefresh();
    emit afterScroll();
}

// Drops the pending changes of the current row and fetches that row alone again. A row that was
// inserted here and not yet sent has nothing to fetch, so revertRow() destroys it; a row the
// provider no longer finds goes too.
void Dataset::refreshRecord()
{
    requireOpen();
    if (!m_provider)
        throw Error(QStringLiteral("A local table cannot be refreshed"));
    checkBrowseMode();
    Row *row = currentRowPtr();
    if (!row)
        return;
    const bool wasInserted = row->state == RowState::Inserted;
    revertRow(row);
    if (wasInserted) {
        rebuildView(nullptr);
        m_cur = std::min(m_cur, int(m_view.size()) - 1);
        notifyReset();
        emit afterScroll();
        return;
    }
    const auto fresh = m_provider->fetchRow(m_params, m_fields, keyOf(row->values));
    if (fresh) {
        for (int i = 0; i < m_fields.size(); ++i)
            row->values[i] = normalizedValue(m_fields[i], fresh->value(i));
        rebuildView(row);
    } else {
        destroyRow(row);
        rebuildView(nullptr);
        m_cur = std::min(m_cur, int(m_view.size()) - 1);
    }
    notifyReset();
}

// Carries the change log along with the rows. A deleted row that had been edited is stored with
// the values it had before the first edit, and a discarded one is left out because nothing needs
// sending for it.
Table Dataset::toTable() const
{
    Table t;
    t.fields = m_fields;
    for (const auto &row : m_rows)
        t.records.append({row->state, row->values, row->original});
    for (const auto &row : m_removed) {
        if (!row->discarded)
            t.records.append(
                {RowState::Deleted, row->original.isEmpty() ? row->values : row->original, {}});
    }
    return t;
}

void Dataset::loadFromFile(const QString &path)
{
    loadFromTable(loadDataPacketFile(path));
}

void Dataset::saveToFile(const QString &path)
{
    requireOpen();
    checkBrowseMode();
    saveDataPacketFile(path, toTable());
}

// ---------------------------------------------------------------- view and navigation

bool Dataset::visible(const Row &row) const
{
    // The row being inserted stays visible whatever its values, because its fields are still empty
    // and would fail a range or filter.
    if (&row == m_editRow)
        return true;
    if (m_rangeField >= 0) {
        const FieldType type = m_fields[m_rangeField].type;
        const QVariant &v = row.values[m_rangeField];
        // The range is half-open: from 10 to 20 shows 10 and 19 but hides 20, and a null hides the
        // row. It applies even when m_filtered is off.
        if (v.isNull() || compareValues(type, v, m_rangeFrom) < 0 ||
            compareValues(type, v, m_rangeTo) >= 0)
            return false;
    }
    if (!m_filtered || m_filterField < 0)
        return true;
    const QVariant &v = row.values[m_filterField];
    return v.isValid() && !v.isNull() && v.toBool();
}

// Derives m_view from m_rows and moves the cursor to keep if that row is visible, else holds the
// position within the new size. keep is compared as a pointer and must not be read through, since
// undoLastChange() may pass a row that was just destroyed. The sort is stable, so equal index
// values stay in the order of m_rows.
void Dataset::rebuildView(Row *keep)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        if (visible(*row))
            m_view.append(row.get());
    }
    if (m_indexField >= 0) {
        const FieldType type = m_fields[m_indexField].type;
        const int col = m_indexField;
        std::stable_sort(m_view.begin(), m_view.end(), [type, col](const Row *a, const Row *b) {
            return compareValues(type, a->values[col], b->values[col]) < 0;
        });
    }
    if (keep) {
        const qsizetype i = m_view.indexOf(keep);
        m_cur = i >= 0 ? int(i) : std::min(m_cur, int(m_view.size()) - 1);
    } else {
        m_cur = std::min(m_cur, int(m_view.size()) - 1);
    }
    if (m_cur < 0 && !m_view.isEmpty())
        m_cur = 0;
}

Dataset::Row *Dataset::currentRowPtr() const
{
    return m_cur >= 0 && m_cur < m_view.size() ? m_view[m_cur] : nullptr;
}

qsizetype Dataset::naturalIndex(const Row *row) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].get() == row)
            return qsizetype(i);
    }
    return -1;
}

// scrolled forces afterScroll even when the cursor stays put, as first() and last() ask for; the
// other moves emit it just when the row changes.
void Dataset::setCurrent(int row, bool scrolled)
{
    if (row != m_cur) {
        m_cur = row;
        notify([&] { emit currentChanged(m_cur); });
        scrolled = true;
    }
    if (scrolled)
        emit afterScroll();
}

void Dataset::setState(State s)
{
    if (s == m_state)
        return;
    m_state = s;
    notify([&] { emit stateChanged(s); });
}

// Posts an unfinished edit before an operation that moves or reorders rows. If post() throws over
// a missing required value, the operation does not start and the edit stays open.
void Dataset::checkBrowseMode()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Dataset::first()
{
    checkBrowseMode();
    m_bof = true;
    m_eof = m_view.isEmpty();
    setCurrent(m_view.isEmpty() ? -1 : 0, true);
}

void Dataset::last()
{
    checkBrowseMode();
    m_eof = true;
    m_bof = m_view.isEmpty();
    setCurrent(int(m_view.size()) - 1, true);
}

// m_eof turns true when next() is called on the last row, not on arriving there. With 3 rows, a
// loop from first() until the end visits positions 0, 1 and 2, and the third next() ends it.
void Dataset::next()
{
    checkBrowseMode();
    if (m_cur + 1 >= m_view.size()) {
        m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    setCurrent(m_cur + 1, false);
}

void Dataset::prior()
{
    checkBrowseMode();
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    m_bof = m_eof = false;
    setCurrent(m_cur - 1, false);
}

void Dataset::moveTo(int recNo)
{
    checkBrowseMode();
    if (recNo < 1 || recNo > m_view.size())
        throw Error(QStringLiteral("Row %1 does not exist").arg(recNo));
    m_bof = m_eof = false;
    setCurrent(recNo - 1, false);
}

// Searches the visible rows from the top and stops at the first match; without one the cursor
// stays put. A value that cannot be converted to the field's type counts as not found instead of
// raising an error. Text has to be equal to the letter, case included.
bool Dataset::locate(QStringView field, const QVariant &value)
{
    checkBrowseMode();
    const int col = fieldIndex(field);
    QVariant wanted;
    try {
        wanted = normalizedValue(m_fields[col], value);
    } catch (const Error &) {
        return false;
    }
    for (int i = 0; i < m_view.size(); ++i) {
        const QVariant &v = m_view[i]->values[col];
        if (m_fields[col].isText()
                ? (v.isValid() && wanted.isValid() && v.toString() == wanted.toString())
                : sameValue(v, wanted)) {
            m_bof = m_eof = false;
            setCurrent(i, false);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- field access

const RowValues *Dataset::currentValues() const
{
    if (m_state == State::Edit || m_state == State::Insert)
        return &m_buffer;
    const Row *row = currentRowPtr();
    return row ? &row->values : nullptr;
}

QVariant Dataset::value(QStringView field) const
{
    const int col = fieldIndex(field);
    const RowValues *values = currentValues();
    return values ? values->value(col) : QVariant();
}

// Row and column count from 0 within the view. The row under edit shows the buffer, so a grid
// displays unposted input; positions out of range give an invalid value instead of an error.
QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_view.size() || column < 0 || column >= m_fields.size())
        return {};
    const Row *r = m_view[row];
    if (r == m_editRow || (m_state == State::Edit && row == m_cur))
        return m_buffer.value(column);
    return r->values[column];
}

bool Dataset::isNull(QStringView field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString Dataset::text(QStringView field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_fields[fieldIndex(field)].type) {
    case FieldType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.toString();
    }
}

// Null reads as 0. Text is trimmed and parsed, so " 12 " gives 12 while "12a" throws.
int Dataset::integer(QStringView field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value for field '%2'")
                            .arg(v.toString(), field));
        return i;
    }
    return v.toInt();
}

double Dataset::number(QStringView field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toDouble() : 0.0;
}

bool Dataset::boolean(QStringView field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return normalizedValue(FieldDef::of(field.toString(), FieldType::Bool), v).toBool();
    return v.toBool();
}

QDateTime Dataset::dateTime(QStringView field) const
{
    return value(field).toDateTime();
}

// Writes to the buffer alone, after conversion to the field's type. The row itself changes in
// post(), which is why cancel() can end an edit by dropping the buffer.
void Dataset::setValue(QStringView field, const QVariant &value)
{
    requireEditing();
    const int col = fieldIndex(field);
    const FieldDef &f = m_fields[col];
    if (f.readOnly() && !m_writable.contains(col))
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f.name));
    m_buffer[col] = normalizedValue(f, value);
    notify([&] { emit viewRowChanged(m_cur); });
}

// Empty input means null for a number or a date, which have no empty text; a text field is given
// the empty string.
void Dataset::setText(QStringView field, const QString &text)
{
    const int col = fieldIndex(field);
    if (text.isEmpty() && !m_fields[col].isText())
        setValue(field, QVariant());
    else
        setValue(field, text);
}

RowState Dataset::rowState() const
{
    return rowStateAt(m_cur);
}

// A row still being inserted has the state Unchanged in its Row until post(), so it is recognised
// by its pointer and reported as Inserted.
RowState Dataset::rowStateAt(int row) const
{
    if (row < 0 || row >= m_view.size())
        return RowState::Unchanged;
    return m_view[row] == m_editRow ? RowState::Inserted : m_view[row]->state;
}

// ---------------------------------------------------------------- editing

void Dataset::beginNewRow(qsizetype naturalPos, int viewPos)
{
    // naturalPos is a place in m_rows and viewPos one in m_view; they can differ once a filter or
    // index is on. The row enters both lists now but counts as no change until post(). newRecord
    // comes last, when the state is Insert, so its handlers can fill in defaults with setValue().
    auto row = std::make_unique<Row>();
    row->values = RowValues(m_fields.size());
    Row *raw = row.get();
    // This signal precedes the change to m_view and viewRowInserted follows it, the pairing a Qt
    // item model needs for beginInsertRows() and endInsertRows().
    notify([&] { emit viewRowInserting(viewPos); });
    m_rows.insert(m_rows.begin() + naturalPos, std::move(row));
    m_editNatural = naturalPos;
    m_view.insert(viewPos, raw);
    m_editRow = raw;
    m_buffer = raw->values;
    m_cur = viewPos;
    m_bof = m_eof = false;
    setState(State::Insert);
    notify([&] {
        emit viewRowInserted(viewPos);
        emit currentChanged(m_cur);
    });
    emit newRecord();
}

void Dataset::append()
{
    checkBrowseMode();
    beginNewRow(qsizetype(m_rows.size()), int(m_view.size()));
}

void Dataset::insert()
{
    checkBrowseMode();
    const Row *cur = currentRowPtr();
    const qsizetype natural = cur ? naturalIndex(cur) : qsizetype(m_rows.size());
    beginNewRow(natural, cur ? m_cur : int(m_view.size()));
}

void Dataset::edit()
{
    requireOpen();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const Row *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_buffer = row->values;
    setState(State::Edit);
}

// A number is handed out when a row first leaves Unchanged and is kept through later edits: edit
// A, edit B, then A again, and A is still sent before B.
void Dataset::markChanged(Row &row)
{
    if (row.seq == 0 || row.state == RowState::Unchanged)
        row.seq = ++m_seq;
}

void Dataset::post()
{
    requireOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Checked before anything is written: a missing value throws with the buffer intact and the
    // dataset still in edit or insert mode.
    for (int i = 0; i < m_fields.size(); ++i) {
        const QVariant &v = m_buffer[i];
        if (m_fields[i].required() && (!v.isValid() || v.isNull()))
            throw Error(QStringLiteral("Field '%1' must have a value").arg(m_fields[i].name));
    }
    Row *row = m_state == State::Insert ? m_editRow : currentRowPtr();
    if (m_state == State::Insert) {
        row->values = m_buffer;
        if (m_logChanges) {
            row->state = RowState::Inserted;
            markChanged(*row);
            m_undo.push_back({UndoStep::Inserted, row, {}, m_editNatural});
        }
    } else if (m_buffer != row->values) {
        if (m_logChanges) {
            m_undo.push_back({UndoStep::Edited, row, *row, 0});
            // original is taken on the first edit and not again: 5 changed to 6 and then to 7
            // keeps 5 as the original, with two undo steps. An inserted row stays Inserted when
            // edited.
            if (row->state == RowState::Unchanged) {
                row->original = row->values;
                row->state = RowState::Modified;
                markChanged(*row);
            }
        }
        row->values = m_buffer;
    }
    // Cleared before the rebuild, because visible() would otherwise exempt the row just posted
    // from the filter and range.
    m_editRow = nullptr;
    m_buffer.clear();
    setState(State::Browse);
    if (m_indexField >= 0 || m_filtered || m_rangeField >= 0) {
        rebuildView(row);
        notifyReset();
    } else {
        notify([&] { emit viewRowChanged(m_cur); });
    }
    emit afterPost();
}

void Dataset::cancel()
{
    if (m_state == State::Edit) {
        m_buffer.clear();
        setState(State::Browse);
        notify([&] { emit viewRowChanged(m_cur); });
    } else if (m_state == State::Insert) {
        Row *row = m_editRow;
        const int pos = int(m_view.indexOf(row));
        m_editRow = nullptr;
        m_buffer.clear();
        notify([&] { emit viewRowRemoving(pos); });
        m_view.removeAt(pos);
        // The index saved by beginNewRow() must still point at the new row, so m_rows may not gain
        // or lose other rows ahead of it while an insert is pending.
        m_rows.erase(m_rows.begin() + m_editNatural);
        m_cur = std::min(pos, int(m_view.size()) - 1);
        setState(State::Browse);
        notify([&] {
            emit viewRowRemoved(pos);
            emit currentChanged(m_cur);
        });
        emit afterScroll();
    }
}

// Frees the row for good. Undo steps and view entries go first, since they hold plain pointers to
// it; the caller's own pointer must not be read afterwards.
void Dataset::destroyRow(Row *row)
{
    std::erase_if(m_undo, [row](const UndoStep &s) { return s.row == row; });
    m_view.removeAll(row);
    std::erase_if(m_rows, [row](const auto &p) { return p.get() == row; });
    std::erase_if(m_removed, [row](const auto &p) { return p.get() == row; });
}

void Dataset::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    Row *row = currentRowPtr();
    if (!row)
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int pos = m_cur;
    const qsizetype natural = naturalIndex(row);
    notify([&] { emit viewRowRemoving(pos); });
    if (m_logChanges) {
        // The copy is taken before the state changes, so that undo gets back the row as it was,
        // Modified or Inserted included.
        m_undo.push_back({UndoStep::Deleted, row, *row, natural});
        if (row->state == RowState::Inserted) {
            // The provider was not sent this row, so its deletion is neither counted nor sent; it
            // stays in m_removed for undo.
            row->discarded = true;
        } else {
            if (row->state == RowState::Unchanged)
                row->original = row->values;
            markChanged(*row);
        }
        row->state = RowState::Deleted;
        m_removed.push_back(std::move(m_rows[natural]));
        m_rows.erase(m_rows.begin() + natural);
        m_view.removeAt(pos);
    } else {
        m_view.removeAt(pos);
        m_rows.erase(m_rows.begin() + natural);
    }
    // The following row slides into pos. Deleting the last of 3 rows gives min(2, 1) = 1, and an
    // emptied view gives -1.
    m_cur = std::min(pos, int(m_view.size()) - 1);
    m_eof = m_view.isEmpty() || m_cur == m_view.size() - 1;
    notify([&] {
        emit viewRowRemoved(pos);
        emit currentChanged(m_cur);
    });
    emit afterDelete();
    emit afterScroll();
}

// ---------------------------------------------------------------- change log

int Dataset::changeCount() const
{
    int n = 0;
    for (const auto &row : m_rows)
        n += row->state != RowState::Unchanged;
    for (const auto &row : m_removed)
        n += !row->discarded;
    return n;
}

// Takes back the pending change of one row at once, however many edits it had, and drops its undo
// steps. An inserted row is destroyed, whether discarded or not, so callers must not touch it
// afterwards. A deleted row returns at the end of m_rows, since its former place is known to the
// undo step alone.
void Dataset::revertRow(Row *row)
{
    switch (row->state) {
    case RowState::Unchanged:
        return;
    case RowState::Inserted:
        destroyRow(row);
        return;
    case RowState::Modified:
        row->values = row->original;
        break;
    case RowState::Deleted: {
        const bool wasInserted = row->discarded;
        auto it = std::find_if(m_removed.begin(), m_removed.end(),
                               [row](const auto &p) { return p.get() == row; });
        std::unique_ptr<Row> owned = std::move(*it);
        m_removed.erase(it);
        if (wasInserted) {
            std::erase_if(m_undo, [row](const UndoStep &s) { return s.row == row; });
            return;
        }
        if (!row->original.isEmpty())
            row->values = row->original;
        m_rows.push_back(std::move(owned));
        break;
    }
    }
    row->original.clear();
    row->state = RowState::Unchanged;
    row->seq = 0;
    std::erase_if(m_undo, [row](const UndoStep &s) { return s.row == row; });
}

// Undoes the latest step without rebuilding the view, which is left to the callers. Steps must go
// newest first, because before describes the row as the preceding step left it.
bool Dataset::popUndo()
{
    if (m_undo.empty())
        return false;
    UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    switch (step.kind) {
    case UndoStep::Edited:
        *step.row = step.before;
        break;
    case UndoStep::Inserted:
        destroyRow(step.row);
        break;
    case UndoStep::Deleted: {
        auto it = std::find_if(m_removed.begin(), m_removed.end(),
                               [&](const auto &p) { return p.get() == step.row; });
        std::unique_ptr<Row> owned = std::move(*it);
        m_removed.erase(it);
        *owned = step.before;
        // m_rows may have become shorter since the deletion, for example when destroyRow() took
        // other rows, so the old place is limited to the end.
        const auto at = std::min<std::size_t>(std::size_t(step.naturalPos), m_rows.size());
        m_rows.insert(m_rows.begin() + at, std::move(owned));
        break;
    }
    }
    return true;
}

bool Dataset::undoLastChange()
{
    requireOpen();
    if (m_state != State::Browse)
        cancel();
    if (m_undo.empty())
        return false;
    // Read before popUndo() removes the step. Undoing an insertion destroys its row, so in that
    // case the cursor tries to stay on cur instead.
    Row *restored = m_undo.back().kind == UndoStep::Inserted ? nullptr : m_undo.back().row;
    Row *cur = currentRowPtr();
    popUndo();
    rebuildView(restored ? restored : cur);
    notifyReset();
    return true;
}

void Dataset::cancelUpdates()
{
    requireOpen();
    if (m_state != State::Browse)
        cancel();
    Row *cur = currentRowPtr();
    // Undoing step by step puts deleted rows back where they were; what is left (changes loaded
    // from a file) is reverted row by row.
    while (popUndo()) {
    }
    // The pointers are collected first because revertRow() adds to and erases from m_rows and
    // m_removed, which would invalidate a loop over them.
    std::vector<Row *> rest;
    for (const auto &row : m_rows)
        rest.push_back(row.get());
    for (const auto &row : m_removed)
        rest.push_back(row.get());
    for (Row *row : rest) {
        if (row == cur && row->state == RowState::Inserted)
            cur = nullptr;
        revertRow(row);
    }
    rebuildView(cur);
    notifyReset();
    emit afterScroll();
}

void Dataset::revertRecord()
{
    requireOpen();
    if (m_state != State::Browse)
        cancel();
    Row *row = currentRowPtr();
    if (!row)
        return;
    const bool gone = row->state == RowState::Inserted;
    revertRow(row);
    rebuildView(gone ? nullptr : row);
    notifyReset();
    if (gone)
        emit afterScroll();
}

// Accepts the current values as the new baseline without sending anything: deleted rows are freed,
// and earlier steps can no longer be undone.
void Dataset::mergeChangeLog()
{
    requireOpen();
    for (const auto &row : m_rows) {
        row->state = RowState::Unchanged;
        row->original.clear();
        row->seq = 0;
    }
    m_removed.clear();
    m_undo.clear();
    notifyReset();
}

// Leaves out the row still being inserted, discarded rows and those in excluded. Sorting by seq
// puts deletions among the edits in the order the changes were begun, instead of after them.
std::vector<Dataset::Row *> Dataset::pendingRows(const QSet<Row *> &excluded) const
{
    std::vector<Row *> rows;
    for (const auto &row : m_rows) {
        if (row->state != RowState::Unchanged && row.get() != m_editRow &&
            !excluded.contains(row.get()))
            rows.push_back(row.get());
    }
    for (const auto &row : m_removed) {
        if (!row->discarded && !excluded.contains(row.get()))
            rows.push_back(row.get());
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row *a, const Row *b) { return a->seq < b->seq; });
    return rows;
}

// Sends the pending rows as one delta and, after a refusal, builds a new one, until a delta is
// accepted, nothing is left, an abort comes or the error limit is passed. With A, B and C pending
// and B refused and skipped, the second delta holds A and C; if that is accepted the result is 1
// and B stays pending. maxErrors 0 stops at the first refusal, and a negative value sets no limit.
int Dataset::applyUpdates(int maxErrors)
{
    requireOpen();
    if (!m_provider)
        throw Error(QStringLiteral("A local table has no provider to apply its changes to"));
    checkBrowseMode();
    Row *cur = currentRowPtr();
    QSet<Row *> excluded;
    int errors = 0;
    std::optional<QString> unhandled;
    for (;;) {
        const std::vector<Row *> rows = pendingRows(excluded);
        if (rows.empty())
            break;
        Delta delta;
        delta.fields = m_fields;
        for (const Row *row : rows) {
            Record rec{row->state, row->values, row->original};
            if (row->state == RowState::Deleted && !row->original.isEmpty()) {
                rec.values = row->original;
                rec.original.clear();
            }
            delta.changes.append(rec);
        }
        const ApplyResult result = m_provider->apply(delta);
        // The provider waits for the server with the window's events running: what they did to
        // this dataset meanwhile (a window that was closed cancelled its rows, say) stands, and
        // the rows it took away are not touched again.
        if (!isOpen())
            return errors;
        // The pointers in rows may refer to rows freed during the call, so they are looked up in
        // this set before they are used.
        std::unordered_set<const Row *> alive;
        for (const auto &r : m_rows)
            alive.insert(r.get());
        for (const auto &r : m_removed) // deleted, waiting for the server
            alive.insert(r.get());
        if (!alive.contains(cur))
            cur = nullptr;
        if (!result.refused()) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                Row *row = rows[i];
                if (!alive.contains(row))
                    continue;
                if (row->state == RowState::Deleted) {
                    destroyRow(row);
                    continue;
                }
                const RowValues saved = result.saved.value(qsizetype(i));
                for (int c = 0; c < m_fields.size() && !saved.isEmpty(); ++c)
                    row->values[c] = normalizedValue(m_fields[c], saved.value(c));
                row->state = RowState::Unchanged;
                row->original.clear();
                row->seq = 0;
                std::erase_if(m_undo, [row](const UndoStep &s) { return s.row == row; });
            }
            break;
        }
        if (result.refusedIndex >= int(rows.size()))
            throw Error(QStringLiteral("The server refused a change it was not sent"));
        ++errors;
        Row *row = rows[std::size_t(result.refusedIndex)];
        if (!alive.contains(row))
            continue; // gone meanwhile: nothing left to reconcile
        ReconcileError error;
        error.message = result.message;
        error.kind = row->state;
        error.fields = m_fields;
        error.values = delta.changes[result.refusedIndex].values;
        error.original = row->original;
        // Without a connected handler there is nobody to choose an action, so the loop stops as
        // for Abort. The message is thrown at the end, once the view has been rebuilt, and
        // afterApply is not emitted.
        const bool handled = isSignalConnected(QMetaMethod::fromSignal(&Dataset::reconcileError));
        if (handled)
            emit reconcileError(&error);
        else
            unhandled = result.message;
        bool stop = !handled;
        switch (handled ? error.action : ReconcileAction::Abort) {
        case ReconcileAction::Skip:
            // An excluded row stays pending but sits out the remaining rounds; otherwise the same
            // refusal could come back without end. Correct does the same, so corrected values wait
            // for the next applyUpdates().
            excluded.insert(row);
            break;
        case ReconcileAction::Correct:
            if (row->state != RowState::Deleted) {
                for (int c = 0; c < m_fields.size(); ++c)
                    row->values[c] = normalizedValue(m_fields[c], error.values.value(c));
            }
            excluded.insert(row);
            break;
        case ReconcileAction::Abort:
            stop = true;
            break;
        case ReconcileAction::Merge:
            // Merge gives up sending the change but keeps its effect: the local values become the
            // baseline, and a deleted row is freed.
            if (row->state == RowState::Deleted) {
                destroyRow(row);
            } else {
                row->state = RowState::Unchanged;
                row->original.clear();
                row->seq = 0;
                std::erase_if(m_undo, [row](const UndoStep &s) { return s.row == row; });
            }
            break;
        case ReconcileAction::Cancel:
            if (row == cur && row->state == RowState::Inserted)
                cur = nullptr;
            revertRow(row);
            break;
        case ReconcileAction::Refresh: {
            const bool inserted = row->state == RowState::Inserted;
            if (row == cur && inserted)
                cur = nullptr;
            // Reverting first brings back the original key values, so the fetch looks for the row
            // under the key it had before the edit.
            revertRow(row);
            if (inserted)
                break;
            const auto fresh = m_provider->fetchRow(m_params, m_fields, keyOf(row->values));
            if (fresh) {
                for (int c = 0; c < m_fields.size(); ++c)
                    row->values[c] = normalizedValue(m_fields[c], fresh->value(c));
            } else {
                if (row == cur)
                    cur = nullptr;
                destroyRow(row);
            }
            break;
        }
        }
        if (stop || (maxErrors >= 0 && errors > maxErrors))
            break;
    }
    rebuildView(cur);
    notifyReset();
    if (unhandled)
        throw Error(*unhandled);
    emit afterApply();
    return errors;
}

// ---------------------------------------------------------------- index and filter

void Dataset::setIndexField(const QString &field)
{
    // Looked up before the pending edit is posted, so an unknown name throws with nothing changed.
    // An empty name returns to the order of m_rows.
    const int col = field.isEmpty() ? -1 : fieldIndex(field);
    if (isOpen())
        checkBrowseMode();
    m_indexField = col;
    if (isOpen()) {
        rebuildView(currentRowPtr());
        notifyReset();
    }
}

QString Dataset::indexField() const
{
    return m_indexField >= 0 ? m_fields[m_indexField].name : QString();
}

void Dataset::setFilter(const QString &expression)
{
    // The one accepted form is a field name compared with True, in any letter case: "Active =
    // true" passes and "Active = False" throws. A blank text removes the filter.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\w+)\\s*=\\s*True\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    int col = -1;
    if (!expression.trimmed().isEmpty()) {
        const auto m = form.match(expression);
        if (!m.hasMatch())
            throw Error(QStringLiteral("Unsupported filter '%1'").arg(expression));
        col = fieldIndex(m.captured(1));
    }
    m_filterText = expression;
    m_filterField = col;
    if (isOpen() && m_filtered)
        setFiltered(true);
}

void Dataset::setRangeFilter(const QString &field, const QVariant &from, const QVariant &to)
{
    if (isOpen())
        checkBrowseMode();
    m_rangeField = field.isEmpty() ? -1 : fieldIndex(field);
    m_rangeFrom = from;
    m_rangeTo = to;
    refilter();
}

void Dataset::setFiltered(bool on)
{
    if (isOpen())
        checkBrowseMode();
    m_filtered = on;
    refilter();
}

void Dataset::refilter()
{
    if (!isOpen())
        return;
    rebuildView(currentRowPtr());
    m_bof = m_eof = m_view.isEmpty();
    notifyReset();
    emit afterScroll();
}

// ---------------------------------------------------------------- bound controls

void Dataset::disableControls()
{
    // Calls nest: two of these need two enableControls() before the controls hear of changes
    // again.
    ++m_disabled;
}

void Dataset::enableControls()
{
    if (m_disabled == 0)
        return;
    // The signals held back are not replayed one by one; a single reset and the current row bring
    // the views up to date. A surplus call has already returned above, which keeps the count from
    // going negative.
    if (--m_disabled == 0) {
        emit viewReset();
        emit currentChanged(m_cur);
    }
}

} // namespace orvia::dataset

/*
 * Turns query results into typed dataset tables and a client's change log into SQL. apply() checks
 * the log against the dataset's definition and then passes each change to the virtual
 * applyChange() inside one transaction, so a single refusal undoes them all. The remaining helpers
 * read fields, restrict them and build statements for those overrides. Table and column names are
 * put into the SQL text and must come from code or the definition, while values are bound. Work
 * that has to wait for the commit is collected per thread and done afterwards.
 */
#include "server/providers/provider.h"

#include "common/wire/remoteerror.h"
#include "server/db/cancellation.h"

#include <QSqlRecord>

namespace orvia::server {

using dataset::FieldDef;
using dataset::FieldType;
using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

namespace {

// The reverse of toDatabaseValue(). A database null becomes an invalid QVariant whatever the
// field's type, and a number other than 0 reads as true for a Bool.
QVariant fromDatabase(const FieldDef &field, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Key:
    case FieldType::Int8u:
    case FieldType::Int16:
    case FieldType::Int32:
        return v.toInt();
    case FieldType::Bool:
        return v.toInt() != 0;
    case FieldType::DateTime:
        return dateTimeFromDatabase(v);
    case FieldType::Text:
    case FieldType::Wide:
        return v.toString();
    case FieldType::Double:
        return v.toDouble();
    }
    return QVariant();
}

} // namespace

// The name must be in the catalogue, as the result is dereferenced to return a reference.
const catalogue::DatasetDef &datasetDef(const char *dataset)
{
    const catalogue::DatasetDef *d = catalogue::findDataset(QString::fromLatin1(dataset));
    Q_ASSERT(d);
    return *d;
}

QString Provider::columns(const QStringList &except) const
{
    QStringList names;
    for (const auto &f : m_def.fields) {
        if (!except.contains(f.name))
            names.append(f.name);
    }
    return names.join(QStringLiteral(", "));
}

// A null still carries a type for binding: text for text fields and int for the others, dates and
// doubles included.
QVariant Provider::toDatabaseValue(const FieldDef &field, const QVariant &v) const
{
    if (!v.isValid() || v.isNull()) {
        if (field.isText())
            return QVariant(QMetaType::fromType<QString>());
        return QVariant(QMetaType::fromType<int>());
    }
    switch (field.type) {
    case FieldType::Bool:
        return v.toBool() ? 1 : 0;
    case FieldType::DateTime:
        return toDatabase(v.toDateTime());
    default:
        return v;
    }
}

namespace {
// One per thread, because an apply runs from start to end on one thread; applies running at the
// same time on others do not mix their notes.
thread_local bool sessionsChanged = false;
thread_local QList<QPair<QString, QString>> retiredBlobs;
} // namespace

void Provider::sessionsChangedByThisApply()
{
    sessionsChanged = true;
}

// The file is not removed yet: if the apply is refused later, the row that names it is still
// there.
void Provider::blobRetiredByThisApply(const QString &container, const QString &name)
{
    retiredBlobs.append({container, name});
}

QString Provider::noRoleRefusal()
{
    return QStringLiteral("Organisationens licens gäller inte längre. Inga ändringar kan sparas.");
}

dataset::ApplyResult Provider::apply(const SessionContext &session, const dataset::Delta &delta)
{
    // One apply holds the database while it runs: a change log has a size a person could make.
    constexpr qsizetype kMaxChanges = 5000;
    if (delta.changes.size() > kMaxChanges)
        throw wire::RemoteError(wire::ErrorKind::BadRequest,
                                QStringLiteral("Remote error: too many changes in one apply"));
    // The change log must describe this dataset's fields; no client-sent name reaches SQL.
    if (delta.fields.size() != m_def.fields.size())
        throw wire::RemoteError(
            wire::ErrorKind::BadRequest,
            QStringLiteral("Remote error: the change log does not fit %1").arg(m_def.dataset));
    // Compared position by position, since value() and original() pick a change's values by the
    // field's index in the definition. The same fields in another order would put values in the
    // wrong columns.
    for (int i = 0; i < delta.fields.size(); ++i) {
        if (delta.fields[i].name != m_def.fields[i].name ||
            delta.fields[i].type != m_def.fields[i].type)
            throw wire::RemoteError(
                wire::ErrorKind::BadRequest,
                QStringLiteral("Remote error: the change log does not fit %1").arg(m_def.dataset));
    }
    // Past the licence (or without a known role) the account still sees who it is, but
    // changes nothing.
    if (session.role < 0)
        return dataset::ApplyResult::refuse(0, noRoleRefusal());
    dataset::ApplyResult result;
    // A refused apply returns without emptying these, so what it left behind on this thread is
    // dropped before a new one begins.
    sessionsChanged = false;
    retiredBlobs.clear();
    Transaction tx(db());
    for (int i = 0; i < delta.changes.size(); ++i) {
        try {
            // One entry per change, in the order of the log, so the client can match the saved
            // rows to what it sent.
            result.saved.append(applyChange(session, delta.changes[i]));
        } catch (const Refusal &refusal) {
            // Leaves without a commit: if the second of three changes is refused, the answer
            // carries index 1 and the first is not kept either. Other exceptions are not caught
            // here and pass to the caller.
            return dataset::ApplyResult::refuse(i, refusal.message);
        }
    }
    tx.commit();
    // After the commit, so that whoever reacts to the notice finds the new state in the database.
    if (std::exchange(sessionsChanged, false))
        m_database.noteSessionsChanged();
    for (const auto &[container, name] : std::exchange(retiredBlobs, {})) {
        if (m_blobRemoval)
            m_blobRemoval(container, name);
    }
    return result;
}

// A dataset is read-only unless its provider overrides this.
RowValues Provider::applyChange(const SessionContext &, const Record &)
{
    throw Refusal{QStringLiteral("%1 kan inte ändras.").arg(m_def.dataset)};
}

dataset::Table Provider::select(const QString &sql, Binds binds)
{
    Sql q(db(), sql);
    for (const auto &[name, v] : binds)
        q.bind(QString::fromLatin1(name), v);
    q.exec();
    return rowsOf(q);
}

// The query must have been executed already. `keep`, when given, sees the raw row before it is
// converted and can drop it.
dataset::Table Provider::rowsOf(Sql &q, const std::function<bool(const QSqlQuery &)> &keep) const
{
    dataset::Table table;
    table.fields = m_def.fields;
    const QSqlRecord rec = q.query().record();
    QList<int> columnOf;
    // Columns are matched by name once, before the loop. A field the query does not select gets -1
    // and stays null in each row, so a query may return fewer columns than the dataset has.
    for (const FieldDef &f : m_def.fields)
        columnOf.append(rec.indexOf(f.name));
    for (int n = 1; q.next(); ++n) {
        // Rows dropped by `keep` count as well, so a long scan that keeps little still checks at
        // rows 256, 512 and so on.
        if (n % 256 == 0)
            Cancellation::check();
        if (keep && !keep(q.query()))
            continue;
        RowValues row;
        row.reserve(m_def.fields.size());
        for (int i = 0; i < m_def.fields.size(); ++i)
            row.append(columnOf[i] < 0 ? QVariant()
                                       : fromDatabase(m_def.fields[i], q.value(columnOf[i])));
        table.records.append({RowState::Unchanged, row, {}});
    }
    return table;
}

// Within an apply the refusal for a missing row also undoes the change that was just made. If
// several rows match, the first is taken.
RowValues Provider::selectOne(const QString &sql, Binds binds)
{
    const dataset::Table t = select(sql, binds);
    if (t.records.isEmpty())
        throw Refusal{QStringLiteral("Raden finns inte eller får inte ändras av dig.")};
    return t.records.first().values;
}

QVariant Provider::value(const Record &change, const char *field) const
{
    const int i = m_def.fieldIndex(QString::fromLatin1(field));
    Q_ASSERT(i >= 0);
    return change.values.value(i);
}

// For a modified row, the value before the change. Inserted and deleted rows hold their values in
// `values`, so a deleted row's key is found there.
QVariant Provider::original(const Record &change, const char *field) const
{
    const int i = m_def.fieldIndex(QString::fromLatin1(field));
    Q_ASSERT(i >= 0);
    return change.state == RowState::Modified ? change.original.value(i) : change.values.value(i);
}

// For an insert, the fields that were filled in; for a modification, those that differ, a field
// set to null included. A deletion gives an empty list, so allowOnly() lets it through.
QStringList Provider::changedFields(const Record &change) const
{
    QStringList names;
    for (int i = 0; i < m_def.fields.size(); ++i) {
        const QVariant now = change.values.value(i);
        if (change.state == RowState::Inserted) {
            if (now.isValid() && !now.isNull())
                names.append(m_def.fields[i].name);
        } else if (change.state == RowState::Modified &&
                   !dataset::sameValue(now, change.original.value(i))) {
            names.append(m_def.fields[i].name);
        }
    }
    return names;
}

void Provider::allowOnly(const Record &change, const QStringList &allowed) const
{
    for (const QString &name : changedFields(change)) {
        if (!allowed.contains(name))
            throw Refusal{QStringLiteral("Fältet %1 får inte ändras.").arg(name)};
    }
}

// Returns the key the database gave the new row. `extra` is bound as it stands, without
// toDatabaseValue(), so callers pass dates already converted. A column must not appear in both
// lists.
int Provider::insert(const QString &table, const QString &keyColumn, const Record &change,
                     const QStringList &fields, const QList<std::pair<QString, QVariant>> &extra)
{
    QStringList columns, placeholders;
    QVariantList values;
    for (const QString &name : fields) {
        const int i = m_def.fieldIndex(name);
        Q_ASSERT(i >= 0);
        // Unset values are left out so the table's defaults apply.
        if (!change.values.value(i).isValid() || change.values.value(i).isNull())
            continue;
        columns.append(name);
        values.append(toDatabaseValue(m_def.fields[i], change.values.value(i)));
    }
    for (const auto &[column, v] : extra) {
        columns.append(column);
        values.append(v);
    }
    // Numbered after the unset fields have been skipped, so the placeholders match `values`
    // without gaps: two client fields and one extra give :v0, :v1 and :v2.
    for (int i = 0; i < columns.size(); ++i)
        placeholders.append(QStringLiteral(":v%1").arg(i));
    Sql q(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                    .arg(table, columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')),
                         keyColumn));
    for (int i = 0; i < values.size(); ++i)
        q.bind(placeholders[i], values[i]);
    return q.scalar().toInt();
}

void Provider::update(const QString &table, const QString &keyColumn, int key, const Record &change,
                      const QStringList &fields)
{
    QStringList sets;
    QVariantList values;
    const QStringList changed = changedFields(change);
    // Changed fields outside `fields` are passed over silently here; refusing them is the job of
    // allowOnly().
    for (const QString &name : fields) {
        if (!changed.contains(name))
            continue;
        const int i = m_def.fieldIndex(name);
        // The number is the size before the append, so if just epost changed, the statement sets
        // epost = :v0.
        sets.append(QStringLiteral("%1 = :v%2").arg(name).arg(values.size()));
        values.append(toDatabaseValue(m_def.fields[i], change.values.value(i)));
    }
    // Nothing to write is not an error, and an UPDATE without assignments would not be valid SQL.
    if (sets.isEmpty())
        return;
    Sql q(db(), QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :key")
                    .arg(table, sets.join(QLatin1Char(',')), keyColumn));
    for (int i = 0; i < values.size(); ++i)
        q.bind(QStringLiteral(":v%1").arg(i), values[i]);
    q.bind(QStringLiteral(":key"), key).exec();
    // No row matched the key, for instance because someone else deleted it after the client read
    // it.
    if (q.numRowsAffected() == 0)
        throw Refusal{QStringLiteral("Raden finns inte längre.")};
}

void Provider::remove(const QString &table, const QString &keyColumn, int key)
{
    Sql q(db(), QStringLiteral("DELETE FROM %1 WHERE %2 = :key").arg(table, keyColumn));
    q.bind(QStringLiteral(":key"), key).exec();
    if (q.numRowsAffected() == 0)
        throw Refusal{QStringLiteral("Raden finns inte längre.")};
}

// The first parameter of that name wins. A missing one and one sent as null both come back null.
QVariant Provider::paramValue(const dataset::Params &params, const char *name)
{
    for (const dataset::Param &p : params) {
        if (p.name == QLatin1String(name))
            return p.value;
    }
    return QVariant();
}

} // namespace orvia::server

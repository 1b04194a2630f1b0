/*
 * Turns the database into a text file of JSON documents, one per line, and loads such a file into
 * an empty database. Both directions take their tables, key columns, date columns and self
 * references from Schema::tables(). A row is a bare array whose meaning comes from the table line
 * before it, so restore reads strictly in order and carries the current table, its columns and its
 * INSERT text from line to line. toJson and fromJson convert single cells. The closing line of
 * counts is what tells a whole file from a shortened one.
 */
#include "server/ops/backup.h"

#include "common/error.h"
#include "server/db/schema.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlRecord>

#include <sys/stat.h>

namespace orvia::server {
namespace {

const QString kFormat = QStringLiteral("orvia-backup");
// restore compares this for equality, so raising it makes the server refuse files written with the
// earlier number.
constexpr int kFormatVersion = 1;
// Sessions are the server's working state, not the school's data.
const QString kLeftOut = QStringLiteral("sessioner");

// The caller says which cells are dates, because the variant's own type may be plain text for
// them. The remaining cells go by their type: whole numbers, fractions, booleans as 1 or 0, and
// anything else as text.
QJsonValue toJson(const QVariant &value, bool dateTime)
{
    if (value.isNull() || !value.isValid())
        return QJsonValue::Null;
    if (dateTime) { // one text form for both databases; what does not read as one stays as it is
        const QDateTime read = dateTimeFromDatabase(value);
        return read.isValid() ? toDatabase(read).toString() : value.toString();
    }
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value.toString();
    }
}

// JSON has one number type, so 3 and 3.5 both arrive as Double. The cast tells them apart: 3
// survives the trip through qint64 and is bound as an integer, while 3.5 becomes 3, differs, and
// stays a double.
QVariant fromJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        // A null that still has a type: it binds as SQL NULL, and the isNull() test in restore
        // recognises it.
        return QVariant(QMetaType::fromType<QString>());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (d == double(qint64(d)))
            return qint64(d);
        return d;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    default:
        // A nested array or object has no column type to go to. The throw reaches restore before
        // its commit, so the rows inserted so far do not stay.
        throw Error(QStringLiteral("the backup holds a value of no known kind"));
    }
}

// The compact form has no line breaks of its own, and one inside a string is written as an escape.
// One document is therefore exactly one line, which the readLine() in restore depends on.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray line(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

// The pointer leads into the list that Schema::tables() returns, and restore holds it from one
// table line to the next, so that list has to outlive the call. An unknown name gives null.
const TableShape *shapeNamed(const QString &name)
{
    for (const TableShape &t : Schema::tables()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Lower case makes the names comparable with those in TableShape and between the two databases.
// The order is the database's own; it may differ elsewhere, because restore inserts by column
// name.
QStringList columnsOf(QSqlDatabase db, const QString &table)
{
    const QSqlRecord record = db.record(table);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i).toLower();
    return columns;
}

// A read that sees one moment of the database while others write: SQLite's WAL keeps the
// snapshot of a deferred transaction's first read, PostgreSQL's repeatable read the same.
class Snapshot {
public:
    // The transaction is begun on the connection itself, so the reads have to go through db() and
    // no second transaction may be begun there while this object lives.
    explicit Snapshot(Database &database) : m_db(database.connection())
    {
        execDirect(m_db, database.dialect() == Dialect::Sqlite
                             ? QStringLiteral("BEGIN DEFERRED")
                             : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    // Nothing was written, so COMMIT just ends the read. Its result is ignored: this may run while
    // an exception is already on its way.
    ~Snapshot()
    {
        QSqlQuery end(m_db);
        end.exec(QStringLiteral("COMMIT"));
    }
    // A copy would end the same transaction a second time.
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
};

} // namespace

qint64 BackupSummary::totalRows() const
{
    qint64 n = 0;
    for (const qint64 r : rows)
        n += r;
    return n;
}

// A throw before file.commit() leaves an earlier file at `path` as it was, because QSaveFile drops
// its temporary file when it is destroyed uncommitted.
BackupSummary DatabaseBackup::write(const QString &path)
{
    BackupSummary summary;
    summary.schemaVersion = Schema::currentVersion(m_database);
    // The shapes from Schema::tables() are read against the tables as they stand, and restore
    // refuses a file whose schema number is not the latest.
    if (summary.schemaVersion != Schema::latestVersion())
        throw Error(
            QStringLiteral("The database schema is not current: run orvia-server init first"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // Children's results and login secrets: for the operator's eyes only, from the first byte.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0)
        throw Error(QStringLiteral("Cannot make %1 private").arg(path));
    // Comparing with the full size catches a partial write as well as the -1 of a failed one.
    const auto put = [&](const QByteArray &bytes) {
        if (file.write(bytes) != bytes.size())
            throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    };
    // The time is taken just before the snapshot begins, so the rows are never older than it says.
    put(line(QJsonObject{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("schema"), summary.schemaVersion},
        {QStringLiteral("taken"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}}));

    Snapshot snapshot(m_database);
    for (const TableShape &table : Schema::tables()) {
        if (table.name == kLeftOut)
            continue;
        const QStringList columns = columnsOf(snapshot.db(), table.name);
        // Written for an empty table too, so that its count of 0 in the end line has a table to
        // match in restore.
        put(line(QJsonObject{{QStringLiteral("table"), table.name},
                             {QStringLiteral("columns"), QJsonArray::fromStringList(columns)}}));
        // Worked out once per table and used by position for the cells of its rows.
        QList<bool> dateTime;
        for (const QString &c : columns)
            dateTime << table.dateTimes.contains(c);
        QSqlQuery rows(snapshot.db());
        // Rows already written need not be kept in memory, which matters for large tables.
        rows.setForwardOnly(true);
        // Sorting by key keeps the rows in a steady order. A table without an identity falls back
        // on its first column, so it must have at least one.
        const QString order = table.identity.isEmpty() ? columns.first() : table.identity;
        if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(columns.join(u','), table.name, order)))
            throwDatabaseError(rows.lastError(), table.name);
        qint64 count = 0;
        while (rows.next()) {
            QJsonArray values;
            for (int i = 0; i < columns.size(); ++i)
                values.append(toJson(rows.value(i), dateTime[i]));
            put(line(values));
            ++count;
        }
        summary.rows.insert(table.name, count);
    }
    // For two tables with 2 rows and none, the last line reads {"end":{"a":2,"b":0}}.
    QJsonObject counts;
    for (auto it = summary.rows.cbegin(); it != summary.rows.cend(); ++it)
        counts.insert(it.key(), it.value());
    put(line(QJsonObject{{QStringLiteral("end"), counts}}));
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return summary;
}

BackupSummary DatabaseBackup::restore(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    qint64 lineNumber = 0;
    const auto next = [&]() -> QJsonDocument {
        if (file.atEnd())
            throw Error(QStringLiteral("%1 is cut off after line %2: nothing was restored")
                            .arg(path)
                            .arg(lineNumber));
        ++lineNumber;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readLine(), &error);
        if (error.error != QJsonParseError::NoError)
            throw Error(QStringLiteral("%1, line %2: %3: nothing was restored")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(error.errorString()));
        return doc;
    };

    // A first line that holds an array gives an empty object here and fails the format test below.
    const QJsonObject header = next().object();
    if (header.value(QStringLiteral("format")).toString() != kFormat)
        throw Error(QStringLiteral("%1 is not a backup of orvia-server").arg(path));
    if (header.value(QStringLiteral("version")).toInt() != kFormatVersion)
        throw Error(QStringLiteral("%1 is in a backup format this server does not read").arg(path));

    // Creates the tables that the emptiness check and the inserts need. It runs before the
    // transaction below is opened, so it is not part of what a failed restore takes back.
    Schema::migrate(m_database);
    BackupSummary summary;
    summary.schemaVersion = header.value(QStringLiteral("schema")).toInt();
    if (summary.schemaVersion != Schema::latestVersion())
        throw Error(QStringLiteral("The backup is of schema version %1 and this server's is %2: "
                                   "restore it with the server version that took it")
                        .arg(summary.schemaVersion)
                        .arg(Schema::latestVersion()));

    QSqlDatabase db = m_database.connection();
    // Sessions are checked here as well, although a backup does not carry them.
    for (const TableShape &table : Schema::tables()) {
        QSqlQuery any(db);
        if (!any.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table.name)))
            throwDatabaseError(any.lastError(), table.name);
        if (any.next())
            throw Error(QStringLiteral("A restore needs an empty database, and %1 has rows")
                            .arg(table.name));
    }

    // A throw from here on leaves without tx.commit(), which undoes the inserts.
    Transaction tx(db);
    // A reference to a row of the same table, held back until the rows are in. If row 5 names row
    // 9, it is inserted with null, and an UPDATE sets 9 where the key is 5 after the last line was
    // read.
    struct LaterReference {
        QString table, column, identity;
        QVariant id, value;
    };
    QList<LaterReference> later;
    const TableShape *table = nullptr;
    QStringList columns;
    QString insert;
    QList<int> selfReferences;
    int identityAt = -1;
    qint64 count = 0;
    // Files the count under the table that is ending. On the first table line there is none yet,
    // and nothing is recorded.
    const auto endTable = [&] {
        if (table)
            summary.rows.insert(table->name, count);
    };
    // One line per pass: an array is a row of the current table, an object is either the end line
    // or the start of a new table.
    for (;;) {
        const QJsonDocument doc = next();
        if (doc.isArray()) {
            if (!table)
                throw Error(QStringLiteral("%1, line %2: a row before its table")
                                .arg(path)
                                .arg(lineNumber));
            const QJsonArray values = doc.array();
            // Values are matched to columns by position alone, so a different number would put
            // them in the wrong places.
            if (values.size() != columns.size())
                throw Error(QStringLiteral("%1, line %2: %3 values for %4 columns")
                                .arg(path)
                                .arg(lineNumber)
                                .arg(values.size())
                                .arg(columns.size()));
            Sql q(db, insert);
            for (int i = 0; i < columns.size(); ++i) {
                QVariant v = fromJson(values[i]);
                // identityAt is a valid index here, because a table line with self references and
                // no key column was refused.
                if (selfReferences.contains(i) && !v.isNull()) {
                    later.append({table->name, columns[i], table->identity,
                                  fromJson(values[identityAt]), v});
                    v = QVariant(QMetaType::fromType<qint64>());
                }
                q.bind(QStringLiteral(":c%1").arg(i), v);
            }
            q.exec();
            ++count;
            continue;
        }
        const QJsonObject object = doc.object();
        if (object.contains(QStringLiteral("end"))) {
            endTable();
            const QJsonObject counts = object.value(QStringLiteral("end")).toObject();
            for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
                // The default of -1 equals no real count, so a table that is counted but never
                // appeared is caught even when its count is 0.
                if (summary.rows.value(it.key(), -1) != it.value().toInteger())
                    throw Error(QStringLiteral("%1 does not hold the rows it counts for %2")
                                    .arg(path, it.key()));
            }
            break;
        }
        // Has to come before `table` and `count` change, since it reads both for the table just
        // finished.
        endTable();
        const QString name = object.value(QStringLiteral("table")).toString();
        table = shapeNamed(name);
        if (!table || name == kLeftOut)
            throw Error(QStringLiteral("%1, line %2: no table %3 here")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(name));
        // Names cannot be bound as parameters. Those from the file enter the INSERT text only
        // after the table was found in the schema and the column in this list.
        const QStringList known = columnsOf(db, table->name);
        columns.clear();
        for (const QJsonValue &c : object.value(QStringLiteral("columns")).toArray()) {
            if (!known.contains(c.toString()))
                throw Error(QStringLiteral("%1, line %2: %3 has no column %4")
                                .arg(path)
                                .arg(lineNumber)
                                .arg(name, c.toString()));
            // Kept in the file's order, because the values of each row follow it.
            columns << c.toString();
        }
        QStringList placeholders;
        selfReferences.clear();
        for (int i = 0; i < columns.size(); ++i) {
            placeholders << QStringLiteral(":c%1").arg(i);
            if (table->selfReferences.contains(columns[i]))
                selfReferences << i;
        }
        identityAt = columns.indexOf(table->identity);
        if (!selfReferences.isEmpty() && identityAt < 0)
            throw Error(QStringLiteral("%1, line %2: %3 without its key")
                            .arg(path)
                            .arg(lineNumber)
                            .arg(name));
        // Columns a and b of table t give INSERT INTO t (a,b) VALUES (:c0,:c1); the rows bind by
        // the same numbers.
        insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(name, columns.join(u','), placeholders.join(u','));
        count = 0;
    }
    // A row may name one that comes after it (a student's teacher added later).
    for (const LaterReference &r : later)
        Sql(db, QStringLiteral("UPDATE %1 SET %2 = :v WHERE %3 = :k")
                    .arg(r.table, r.column, r.identity))
            .bind(QStringLiteral(":v"), r.value)
            .bind(QStringLiteral(":k"), r.id)
            .exec();
    // SQLite moves its counters with explicit keys; PostgreSQL's identities start past them.
    if (m_database.dialect() == Dialect::Postgres) {
        // With false as its last argument, setval makes the given number the next one handed out:
        // a highest key of 41 gives 42, and an empty table gives 1.
        for (const TableShape &t : Schema::tables()) {
            if (t.identity.isEmpty())
                continue;
            execDirect(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                          "COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                               .arg(t.name, t.identity));
        }
    }
    // Reached only after the counts matched and the held-back references were set.
    tx.commit();
    return summary;
}

} // namespace orvia::server

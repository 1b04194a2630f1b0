#pragma once

#include "server/db/database.h"

#include <QMap>
#include <QString>

namespace orvia::server {

struct BackupSummary {
    int schemaVersion = 0;
    QMap<QString, qint64> rows; // by table
    qint64 totalRows() const;
};

// The school's database as one file of its own format (JSON lines: a header, then each table's
// columns and rows, then an end line with the row counts), the same for SQLite and PostgreSQL
// and readable by either. The backup reads one snapshot while the server goes on writing;
// sessions are left out (everyone logs in again after a restore).
class DatabaseBackup {
public:
    explicit DatabaseBackup(Database &database) : m_database(database) {}

    // Written beside `path` and renamed when complete, readable by its owner only.
    BackupSummary write(const QString &path);
    // Into a database with no rows, brought to the newest schema first, in one transaction: a
    // backup that is cut off, of another schema version or naming unknown tables or columns
    // changes nothing.
    BackupSummary restore(const QString &path);

private:
    Database &m_database;
};

} // namespace orvia::server

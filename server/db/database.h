#pragma once

#include "server/config/serverconfig.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>

namespace orvia::server {

enum class Dialect { Sqlite, Postgres };

// Hands every thread its own open connection (Qt SQL connections belong to one thread).
// SQLite runs in WAL mode with a busy timeout; PostgreSQL gets a lock timeout of the same
// length, so a busy database turns into a Busy error instead of an endless wait.
class Database {
public:
    explicit Database(DatabaseSettings settings);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QSqlDatabase connection();
    Dialect dialect() const { return m_dialect; }
    const DatabaseSettings &settings() const { return m_settings; }

    // Whoever ends or changes sessions in this process says so here, so that what was read of
    // a session before is read again (other processes sharing the database have no such word:
    // they rely on the sessions' short reading time).
    void noteSessionsChanged() { m_sessionsEpoch.fetchAndAddRelaxed(1); }
    int sessionsEpoch() const { return m_sessionsEpoch.loadRelaxed(); }

private:
    QSqlDatabase open(const QString &name);

    DatabaseSettings m_settings;
    Dialect m_dialect;
    QString m_prefix;
    QAtomicInt m_sessionsEpoch;
};

// Commits on commit(); rolls back however else the scope ends.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_sqlite = false;
    bool m_open = false;
};

// Prepared statements that throw: Busy for a locked database, Internal (with the driver's
// text kept out of the message, it goes to the log) for anything else.
class Sql {
public:
    Sql(QSqlDatabase db, const QString &statement);
    ~Sql();
    Sql(const Sql &) = delete;
    Sql &operator=(const Sql &) = delete;
    Sql &bind(const QString &placeholder, const QVariant &value);
    Sql &exec();
    bool next() { return m_query.next(); }
    QVariant value(int index) const { return m_query.value(index); }
    QVariant value(const QString &name) const { return m_query.value(name); }
    int numRowsAffected() const { return m_query.numRowsAffected(); }
    QSqlQuery &query() { return m_query; }

    // Single-value helpers.
    QVariant scalar();
    // Ends the read: an open read keeps its snapshot, and a write on the same connection
    // after it could then not wait for the lock.
    void finish() { m_query.finish(); }

private:
    QSqlQuery m_query;
    QString m_statement;
};

// A statement that cannot be prepared (PRAGMA, SET, DDL), run once.
void execDirect(QSqlDatabase db, const QString &statement);

// Date-times are stored as local ISO text on SQLite and as timestamps on PostgreSQL; both read
// back through this.
QVariant toDatabase(const QDateTime &value);
QDateTime dateTimeFromDatabase(const QVariant &value);

[[noreturn]] void throwDatabaseError(const QSqlError &error, const QString &context);

} // namespace orvia::server

#include "server/db/database.h"

#include "common/wire/remoteerror.h"

#include <QHash>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include <vector>

namespace orvia::server {
namespace {

// Connections made on this thread, removed when the thread ends, with the statements prepared
// on them (a request would otherwise prepare its few statements anew every time).
struct ThreadConnections {
    std::vector<QString> names;
    QHash<QString, QSqlQuery> statements; // by connection name + "\n" + statement

    void forgetStatementsOf(const QString &connection)
    {
        statements.removeIf([&](const auto &entry) {
            return entry.key().startsWith(connection + QLatin1Char('\n'));
        });
    }
    ~ThreadConnections()
    {
        statements.clear();
        for (const QString &name : names) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};
thread_local ThreadConnections threadConnections;

// A prepared statement of this thread's connection; a fresh one when the kept one is in use.
QSqlQuery preparedStatement(const QSqlDatabase &db, const QString &statement)
{
    const QString key = db.connectionName() + QLatin1Char('\n') + statement;
    const auto kept = threadConnections.statements.constFind(key);
    if (kept != threadConnections.statements.constEnd() && !kept->isActive())
        return *kept; // shares the prepared statement
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throwDatabaseError(query.lastError(), statement.left(60));
    if (kept == threadConnections.statements.constEnd())
        threadConnections.statements.insert(key, query);
    return query;
}

bool isBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // SQLite: 5 SQLITE_BUSY, 6 SQLITE_LOCKED. PostgreSQL: lock_not_available, serialization
    // failure, deadlock, statement cancelled by lock or statement timeout.
    static const QStringList busyCodes{QStringLiteral("5"),     QStringLiteral("6"),
                                       QStringLiteral("55P03"), QStringLiteral("40001"),
                                       QStringLiteral("40P01"), QStringLiteral("57014")};
    return busyCodes.contains(code) ||
           error.databaseText().contains(QLatin1String("database is locked"));
}

} // namespace

void throwDatabaseError(const QSqlError &error, const QString &context)
{
    if (isBusy(error))
        throw wire::RemoteError(wire::ErrorKind::Busy, wire::messages::busy);
    qWarning("database error in %s: %s", qPrintable(context), qPrintable(error.text()));
    throw wire::RemoteError(wire::ErrorKind::Internal,
                            QStringLiteral("Remote error: database error"));
}

Database::Database(DatabaseSettings settings)
    : m_settings(std::move(settings)),
      m_dialect(m_settings.driver == DatabaseSettings::Driver::Sqlite ? Dialect::Sqlite
                                                                      : Dialect::Postgres),
      m_prefix(QStringLiteral("orvia-") + QUuid::createUuid().toString(QUuid::Id128))
{}

Database::~Database()
{
    // Only this thread's connection can be removed from here; others end with their threads.
    std::erase_if(threadConnections.names, [this](const QString &name) {
        if (!name.startsWith(m_prefix))
            return false;
        threadConnections.forgetStatementsOf(name);
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        return true;
    });
}

QSqlDatabase Database::connection()
{
    const QString name =
        m_prefix + QStringLiteral("-%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
        threadConnections.forgetStatementsOf(name); // prepared on the closed handle
        if (db.open())
            return db;
        throwDatabaseError(db.lastError(), QStringLiteral("reopen"));
    }
    return open(name);
}

QSqlDatabase Database::open(const QString &name)
{
    QSqlDatabase db;
    if (m_dialect == Dialect::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_settings.sqlitePath);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_settings.busyTimeoutMs));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.name);
        db.setUserName(m_settings.user);
        db.setPassword(m_settings.password);
        // A database that does not answer must not hold a thread (the health check's too) for
        // the system's TCP time-out.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    threadConnections.names.push_back(name);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        qWarning("cannot open the database: %s", qPrintable(error.text()));
        throw wire::RemoteError(wire::ErrorKind::Internal,
                                QStringLiteral("Remote error: the database cannot be reached"));
    }
    if (m_dialect == Dialect::Sqlite) {
        execDirect(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        execDirect(db, QStringLiteral("PRAGMA foreign_keys=ON"));
        execDirect(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        execDirect(db, QStringLiteral("SET lock_timeout = %1").arg(m_settings.busyTimeoutMs));
        execDirect(db, QStringLiteral("SET client_min_messages = warning"));
    }
    return db;
}

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db)), m_sqlite(m_db.driverName() == QLatin1String("QSQLITE"))
{
    // SQLite: the write lock is taken up front, where the busy time-out applies. A deferred
    // transaction that reads first cannot wait for it later and would be refused at once.
    if (m_sqlite)
        execDirect(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    else if (!m_db.transaction())
        throwDatabaseError(m_db.lastError(), QStringLiteral("begin"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    if (m_sqlite) {
        QSqlQuery rollback(m_db);
        rollback.exec(QStringLiteral("ROLLBACK"));
    } else {
        m_db.rollback();
    }
}

void Transaction::commit()
{
    if (m_sqlite)
        execDirect(m_db, QStringLiteral("COMMIT"));
    else if (!m_db.commit())
        throwDatabaseError(m_db.lastError(), QStringLiteral("commit"));
    m_open = false;
}

Sql::Sql(QSqlDatabase db, const QString &statement)
    : m_query(preparedStatement(db, statement)), m_statement(statement)
{}

Sql::~Sql()
{
    // Ends the read and leaves the statement prepared for the next use.
    m_query.finish();
}

Sql &Sql::bind(const QString &placeholder, const QVariant &value)
{
    m_query.bindValue(placeholder, value);
    return *this;
}

Sql &Sql::exec()
{
    if (!m_query.exec())
        throwDatabaseError(m_query.lastError(), m_statement.left(60));
    return *this;
}

QVariant Sql::scalar()
{
    exec();
    return next() ? value(0) : QVariant();
}

void execDirect(QSqlDatabase db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throwDatabaseError(query.lastError(), statement.left(60));
}

QVariant toDatabase(const QDateTime &value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime dateTimeFromDatabase(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QDateTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString();
    // The form toDatabase() writes is read by hand: Qt's format parser costs more than the
    // query that fetched the value, and every request reads a session's times.
    if (text.size() == 23 && text[4] == u'-' && text[7] == u'-' && text[10] == u' ' &&
        text[13] == u':' && text[16] == u':' && text[19] == u'.') {
        const auto number = [&](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    return dt;
}

} // namespace orvia::server

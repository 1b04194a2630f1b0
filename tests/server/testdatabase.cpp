/*
 * Gives a test a database of its own and removes it afterwards. For SQLite the constructor only
 * picks a path in the temporary folder, while for PostgreSQL it creates a randomly named database
 * through a short-lived administrative connection and the destructor drops it the same way. Both
 * the drop and the config text read m_settings, so its name must stay as the constructor set it.
 */
#include "testdatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <stdexcept>

namespace orvia::server::testing {
namespace {

// Connects to the postgres database because CREATE and DROP DATABASE must be issued from a
// database other than their target. The constructor copies these settings and replaces only the
// name.
DatabaseSettings adminSettings()
{
    DatabaseSettings s;
    s.driver = DatabaseSettings::Driver::Postgres;
    s.host = qEnvironmentVariable("ORVIA_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("ORVIA_TEST_PG_PORT");
    s.user = qEnvironmentVariable("ORVIA_TEST_PG_USER");
    s.password = qEnvironmentVariable("ORVIA_TEST_PG_PASSWORD");
    s.name = QStringLiteral("postgres");
    return s;
}

void runAsAdmin(const QString &statement)
{
    // Qt replaces a connection that is added under a name already in use, so each call makes up
    // its own.
    const QString name =
        QStringLiteral("orvia-test-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        const DatabaseSettings s = adminSettings();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(s.name);
        if (!db.open())
            throw std::runtime_error("cannot reach the test PostgreSQL: " +
                                     db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(statement))
            throw std::runtime_error(q.lastError().text().toStdString());
        db.close();
    }
    // The inner block has destroyed the query and the database handle by now. Qt requires that
    // before a connection is removed.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool TestDatabase::available(Backend backend)
{
    return backend == Backend::Sqlite || !qEnvironmentVariableIsEmpty("ORVIA_TEST_PG_HOST");
}

TestDatabase::TestDatabase(Backend backend) : m_backend(backend)
{
    if (backend == Backend::Sqlite) {
        m_settings.driver = DatabaseSettings::Driver::Sqlite;
        m_settings.sqlitePath = m_dir.filePath(QStringLiteral("orvia.db"));
        return;
    }
    m_settings = adminSettings();
    // Id128 gives 32 hex digits without hyphens or braces, so the name can stand unquoted in the
    // SQL statements.
    m_settings.name = QStringLiteral("orvia_t_") + QUuid::createUuid().toString(QUuid::Id128);
    runAsAdmin(QStringLiteral("CREATE DATABASE %1").arg(m_settings.name));
}

TestDatabase::~TestDatabase()
{
    if (m_backend == Backend::Postgres) {
        // An exception leaving a destructor would end the whole test run, so a failed drop is only
        // logged. FORCE ends sessions still connected to the database, which would otherwise block
        // the drop.
        try {
            runAsAdmin(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.name));
        } catch (const std::exception &e) {
            qWarning("could not drop %s: %s", qPrintable(m_settings.name), e.what());
        }
    }
}

QString TestDatabase::configSection() const
{
    if (m_backend == Backend::Sqlite)
        return QStringLiteral("[database]\nDriver=sqlite\nPath=%1\n").arg(m_settings.sqlitePath);
    // The last three values go into one arg call, so a percent sign in the name or user is not
    // taken for a later placeholder.
    return QStringLiteral(
               "[database]\nDriver=postgres\nHost=%1\nPort=%2\nName=%3\nUser=%4\nPassword=%5\n")
        .arg(m_settings.host)
        .arg(m_settings.port)
        .arg(m_settings.name, m_settings.user, m_settings.password);
}

} // namespace orvia::server::testing

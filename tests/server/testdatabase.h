#pragma once

#include "server/config/serverconfig.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace orvia::server::testing {

enum class Backend { Sqlite, Postgres };

// A fresh, empty database for one test: a SQLite file in a temporary folder, or a new database
// on the PostgreSQL server that scripts/test.sh started (ORVIA_TEST_PG_* in the environment),
// dropped again at the end.
class TestDatabase {
public:
    explicit TestDatabase(Backend backend);
    ~TestDatabase();

    static bool available(Backend backend);
    const DatabaseSettings &settings() const { return m_settings; }
    // The lines of a server config's [database] section for this database.
    QString configSection() const;
    QString folder() const { return m_dir.path(); }

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    DatabaseSettings m_settings;
};

inline const char *backendName(Backend b)
{
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

} // namespace orvia::server::testing

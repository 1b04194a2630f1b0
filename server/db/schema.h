#pragma once

#include "server/db/database.h"

namespace orvia::server {

// Versioned migrations. migrate() brings the database to the newest version and does nothing
// when it is already there; each migration runs in its own transaction.
class Schema {
public:
    static int latestVersion();
    static int currentVersion(Database &database);
    static int migrate(Database &database); // returns the number of migrations applied
};

} // namespace orvia::server

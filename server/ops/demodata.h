#pragma once

#include "server/db/database.h"

#include <QString>

namespace orvia::server {

// Fills an empty database with a demonstration school and writes credential files for its
// administrator, one teacher and one student into `outFolder`. Refuses a database that
// already holds an organisation.
struct DemoResult {
    QString administratorFile;
    QString teacherFile;
    QString studentFile;
};
DemoResult createDemoSchool(Database &database, const QString &outFolder);

} // namespace orvia::server

#pragma once

#include "server/db/database.h"

#include <QList>
#include <QSet>
#include <QString>

namespace orvia::server {

// What the operator's commands need to know of a table beyond its columns, read from the
// migrations themselves so that a new table or column cannot be forgotten.
struct TableShape {
    QString name;
    QString identity;             // the key the database assigns, if any
    QSet<QString> dateTimes;      // columns holding date-times
    QSet<QString> selfReferences; // columns naming another row of the same table
};

// Versioned migrations. migrate() brings the database to the newest version and does nothing
// when it is already there; each migration runs in its own transaction.
class Schema {
public:
    static int latestVersion();
    static int currentVersion(Database &database);
    static int migrate(Database &database); // returns the number of migrations applied
    // Every table of the newest version, each after the tables it refers to.
    static const QList<TableShape> &tables();
};

} // namespace orvia::server

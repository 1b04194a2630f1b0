#pragma once

#include "common/dataset/table.h"
#include "server/auth/sessionstore.h"
#include "server/db/database.h"
#include "server/providers/provider.h"

#include <QString>

namespace orvia::server {

// Who read what of a student: every open of a dataset holding students' results, messages or
// details by a teacher or an administrator gets one row per student in it (reader, their role,
// the student, the dataset, when) in `granskning`, written in the same request. The server
// only ever adds rows; erasing a student removes theirs. A student's reading of their own data
// is not written.
class AuditLog {
public:
    AuditLog(Database &database, Clock clock) : m_database(database), m_clock(std::move(clock)) {}

    void recordRead(const SessionContext &session, const QString &provider,
                    const dataset::Table &table);

    // Whether opening this provider is written, and how its rows name their students.
    static bool audits(const QString &provider);

private:
    Database &m_database;
    Clock m_clock;
};

} // namespace orvia::server

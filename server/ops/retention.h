#pragma once

#include "server/db/database.h"

#include <QDateTime>
#include <QString>

namespace orvia::server {

// The moment a retention limit ("400d", "60w", "13m", "2y": days, weeks, calendar months or
// years) reaches back to from `now`. Throws orvia::Error for anything else, zero included.
QDateTime retentionLimit(const QString &duration, const QDateTime &now);

struct Purged {
    qint64 logs = 0;
    qint64 answers = 0;
};
// Result logs trained before `before`, and their answers, removed in one transaction (or only
// counted).
Purged purgeResults(Database &database, const QDateTime &before, bool dryRun);

} // namespace orvia::server

#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>

// The weeks of the class overview: ISO 8601 weeks, Monday 00:00 up to the next Monday 00:00,
// on the local dates the logs are stored with. Server and client cut the same weeks from here.
namespace orvia::isoweeks {

// The Monday of the week that holds `day`.
QDate mondayOf(QDate day);

// The Mondays of the last `count` weeks, oldest first; the last one is the week of `today`.
QList<QDate> lastWeeks(QDate today, int count);

// Midnight at the start of `monday`, as the logs' local date-times compare.
QDateTime startOf(QDate monday);

// The index of `when` among `mondays` (oldest first), or -1 when it falls outside them all.
int weekIndexOf(const QList<QDate> &mondays, const QDateTime &when);

// The ISO week number ("v. 12"); week 1 may start in December.
int weekNumber(QDate monday);

} // namespace orvia::isoweeks

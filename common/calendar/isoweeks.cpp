/*
 * Does the week arithmetic on Mondays: a date is moved back to its Monday, and lists of such
 * Mondays serve as the buckets that moments are sorted into.
 */
#include "common/calendar/isoweeks.h"

namespace orvia::isoweeks {

QDate mondayOf(QDate day)
{
    // A Wednesday (3) moves back two days; a Monday stays.
    return day.addDays(1 - day.dayOfWeek()); // dayOfWeek: Monday 1 … Sunday 7
}

QList<QDate> lastWeeks(QDate today, int count)
{
    QList<QDate> mondays;
    const QDate current = mondayOf(today);
    // A count of 3 gives offsets -14, -7 and 0; zero or less gives an empty list.
    for (int i = count - 1; i >= 0; --i)
        mondays.append(current.addDays(-7 * i));
    return mondays;
}

QDateTime startOf(QDate monday)
{
    return QDateTime(monday, QTime(0, 0));
}

int weekIndexOf(const QList<QDate> &mondays, const QDateTime &when)
{
    if (mondays.isEmpty() || !when.isValid())
        return -1;
    const qint64 days = mondays.first().daysTo(when.date());
    // Tested before dividing, since -3 / 7 is 0 and would land in the first week.
    if (days < 0)
        return -1;
    const qint64 index = days / 7;
    // Only the first Monday is looked at, so the list must be consecutive weeks: day 13 falls in
    // index 1.
    return index < mondays.size() ? int(index) : -1;
}

int weekNumber(QDate monday)
{
    return monday.weekNumber();
}

} // namespace orvia::isoweeks

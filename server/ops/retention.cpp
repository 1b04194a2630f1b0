/*
 * Turns a written time span into a past moment, and deletes the result logs dated before a given
 * moment together with their answers. Answers are found through the date of their log, which
 * decides the order of the deletes.
 */
#include "server/ops/retention.h"

#include "common/error.h"

#include <QRegularExpression>

namespace orvia::server {

QDateTime retentionLimit(const QString &duration, const QDateTime &now)
{
    // At most five digits, so neither toInt() nor the multiplication by 7 can overflow.
    static const QRegularExpression form(QStringLiteral(R"(^\s*(\d{1,5})\s*([dwmy])\s*$)"));
    const auto m = form.match(duration.toLower());
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    // Text that does not match leaves n at 0, so "abc" and "0d" are refused alike.
    if (n <= 0)
        throw Error(QStringLiteral("A duration is a number and d, w, m or y (400d, 60w, 13m, "
                                   "2y), not \"%1\"")
                        .arg(duration));
    switch (m.captured(2).at(0).unicode()) {
    case u'd':
        return now.addDays(-n);
    case u'w':
        return now.addDays(-7 * qint64(n));
    case u'm':
        // Qt falls back to the last day of a shorter month: 31 March less 1m is the end of
        // February.
        return now.addMonths(-n);
    default:
        return now.addYears(-n);
    }
}

Purged purgeResults(Database &database, const QDateTime &before, bool dryRun)
{
    QSqlDatabase db = database.connection();
    const QString old =
        QStringLiteral("reslogid IN (SELECT reslogid FROM resloggar WHERE datum < :b)");
    const QVariant limit = toDatabase(before);
    const auto count = [&](const QString &sql) {
        return Sql(db, sql).bind(QStringLiteral(":b"), limit).scalar().toLongLong();
    };
    Transaction tx(db);
    Purged p;
    p.logs = count(QStringLiteral("SELECT COUNT(*) FROM resloggar WHERE datum < :b"));
    p.answers = count(QStringLiteral("SELECT COUNT(*) FROM vksvar WHERE ") + old) +
                count(QStringLiteral("SELECT COUNT(*) FROM zesvar WHERE ") + old);
    if (dryRun)
        return p; // rolled back: nothing was changed anyway
    // The logs go last, because the subquery finds the answers through them. A log dated exactly
    // at the limit is kept.
    for (const QString &sql : {QStringLiteral("DELETE FROM vksvar WHERE ") + old,
                               QStringLiteral("DELETE FROM zesvar WHERE ") + old,
                               QStringLiteral("DELETE FROM resloggar WHERE datum < :b")})
        Sql(db, sql).bind(QStringLiteral(":b"), limit).exec();
    tx.commit();
    return p;
}

} // namespace orvia::server

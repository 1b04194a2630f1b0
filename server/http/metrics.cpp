/*
 * Sorts protocol requests into a few kinds, counts them by outcome and duration, and writes the
 * totals as Prometheus text. The recording methods and the exposition share one mutex, so a scrape
 * sees each request either in all of its counters or in none. The totals live in memory and start
 * from zero with the object. The gauges are not kept here: the caller hands them in with each
 * scrape.
 */
#include "server/http/metrics.h"

#include <QMutexLocker>
#include <QStringList>

namespace orvia::server {

// The result comes from a fixed set, so method and provider names in the path never become labels
// of their own. Suffixes and places counted from the end are compared, which spares it knowing the
// base path.
QString ServerMetrics::kindOf(const QString &path)
{
    if (path == u"/")
        return QStringLiteral("ping");
    if (path.endsWith(u"/session"))
        return QStringLiteral("login");
    if (path.endsWith(u"/session/end"))
        return QStringLiteral("logout");
    const QStringList parts = path.split(u'/');
    // The part after "method" is the called name and is dropped: "/x/method/Foo" splits into "",
    // "x", "method", "Foo" and gives "method".
    if (parts.size() >= 2 && parts[parts.size() - 2] == u"method")
        return QStringLiteral("method");
    // Needs the provider between "dataset" and the verb: "/x/dataset/students/open" has "dataset"
    // third from the end and gives "open". Another verb falls through to "other".
    if (parts.size() >= 3 && parts[parts.size() - 3] == u"dataset") {
        if (parts.last() == u"open")
            return QStringLiteral("open");
        if (parts.last() == u"apply")
            return QStringLiteral("apply");
    }
    return QStringLiteral("other");
}

void ServerMetrics::recordRequest(const QByteArray &method, const QString &kind, int status,
                                  double seconds)
{
    // The client names the method: only the protocol's own make labels of their own, so that no
    // request can break the exposition or grow it without end.
    const QString label = method == "GET" || method == "HEAD" || method == "POST"
                              ? QString::fromLatin1(method)
                              : QStringLiteral("OTHER");
    // Held over the request count, the histogram and the error counters, so that they move
    // together.
    QMutexLocker lock(&m_mutex);
    // A key seen for the first time starts at zero. The exposition splits it at '|' again, so a
    // kind must not contain that character.
    ++m_requests[label + u'|' + kind + u'|' + QString::number(status)];
    Latency &l = m_latency[kind];
    // Buckets are cumulative, as Prometheus expects: 0.03 s adds one to the 0.05 bucket and to
    // each larger one, nine in all. A request over 30 s enters no bucket and shows only in the
    // count.
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i])
            ++l.buckets[i];
    }
    ++l.count;
    l.sum += seconds;
    // A 503 counts as busy and not as failed, so the two totals never overlap. Statuses below 500
    // touch neither.
    if (status == 503)
        ++m_busy;
    else if (status >= 500)
        ++m_failed;
}

void ServerMetrics::recordRefusal(int status)
{
    QMutexLocker lock(&m_mutex);
    ++m_refused[status];
}

void ServerMetrics::recordAbandoned()
{
    QMutexLocker lock(&m_mutex);
    ++m_abandoned;
}

void ServerMetrics::recordCancelled()
{
    QMutexLocker lock(&m_mutex);
    ++m_cancelled;
}

QByteArray ServerMetrics::exposition(const Gauges &gauges) const
{
    QByteArray out;
    const auto line = [&](const QByteArray &text) { out += text + '\n'; };
    // Held until the text is complete, so recording threads wait while a scrape is written.
    QMutexLocker lock(&m_mutex);
    line(
        "# HELP orvia_requests_total Protocol requests answered, by HTTP method, kind and status.");
    line("# TYPE orvia_requests_total counter");
    for (auto it = m_requests.cbegin(); it != m_requests.cend(); ++it) {
        const QStringList p = it.key().split(u'|');
        // The three texts go in with one call, so a percent sign in one of them is not taken for a
        // marker. The count then fills %4.
        line(QStringLiteral("orvia_requests_total{method=\"%1\",kind=\"%2\",status=\"%3\"} %4")
                 .arg(p[0], p[1], p[2])
                 .arg(it.value())
                 .toUtf8());
    }
    line("# HELP orvia_request_duration_seconds Time from a request's last byte to its answer.");
    line("# TYPE orvia_request_duration_seconds histogram");
    for (auto it = m_latency.cbegin(); it != m_latency.cend(); ++it) {
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            line(QStringLiteral("orvia_request_duration_seconds_bucket{kind=\"%1\",le=\"%2\"} %3")
                     .arg(it.key())
                     .arg(kBuckets[i])
                     .arg(it->buckets[i])
                     .toUtf8());
        // The +Inf bucket has to equal the count, so both are written from the same field.
        line(QStringLiteral("orvia_request_duration_seconds_bucket{kind=\"%1\",le=\"+Inf\"} %2")
                 .arg(it.key())
                 .arg(it->count)
                 .toUtf8());
        // Fixed notation with six decimals keeps a large sum out of exponent form.
        line(QStringLiteral("orvia_request_duration_seconds_sum{kind=\"%1\"} %2")
                 .arg(it.key())
                 .arg(it->sum, 0, 'f', 6)
                 .toUtf8());
        line(QStringLiteral("orvia_request_duration_seconds_count{kind=\"%1\"} %2")
                 .arg(it.key())
                 .arg(it->count)
                 .toUtf8());
    }
    line("# HELP orvia_database_busy_total Answers that the database was busy (the program tries "
         "again).");
    line("# TYPE orvia_database_busy_total counter");
    line("orvia_database_busy_total " + QByteArray::number(m_busy));
    line("# HELP orvia_database_errors_total Answers that failed inside the server.");
    line("# TYPE orvia_database_errors_total counter");
    line("orvia_database_errors_total " + QByteArray::number(m_failed));
    line("# HELP orvia_requests_refused_total Requests refused before the protocol: headers or "
         "body too large, malformed, or no room for the body.");
    line("# TYPE orvia_requests_refused_total counter");
    for (auto it = m_refused.cbegin(); it != m_refused.cend(); ++it)
        line(QStringLiteral("orvia_requests_refused_total{status=\"%1\"} %2")
                 .arg(it.key())
                 .arg(it.value())
                 .toUtf8());
    line("# HELP orvia_requests_abandoned_total Requests left undone because their client went "
         "away before a worker took them up.");
    line("# TYPE orvia_requests_abandoned_total counter");
    line("orvia_requests_abandoned_total " + QByteArray::number(m_abandoned));
    line("# HELP orvia_requests_cancelled_total Requests stopped, or not answered, because their "
         "client went away while a worker had them.");
    line("# TYPE orvia_requests_cancelled_total counter");
    line("orvia_requests_cancelled_total " + QByteArray::number(m_cancelled));
    line("# HELP orvia_sessions_open Sessions seen within the idle time.");
    line("# TYPE orvia_sessions_open gauge");
    line("orvia_sessions_open " + QByteArray::number(gauges.openSessions));
    line("# HELP orvia_connections_open Connections of this process.");
    line("# TYPE orvia_connections_open gauge");
    line("orvia_connections_open " + QByteArray::number(gauges.openConnections));
    return out;
}

} // namespace orvia::server

#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>

#include <array>

namespace orvia::server {

// What the server counts of its requests, for the operator's monitoring: requests by HTTP
// method, kind and status, how long they took (a histogram per kind), answers that said the
// database was busy or failed, and requests refused before they reached the protocol.
// Thread-safe; written in Prometheus's text format.
class ServerMetrics {
public:
    // The kind of a protocol request, from its path: "login", "logout", "method", "open",
    // "apply", "ping" or "other".
    static QString kindOf(const QString &path);

    void recordRequest(const QByteArray &method, const QString &kind, int status, double seconds);
    void recordRefusal(int status);
    // A request whose client went away before a worker took it up.
    void recordAbandoned();
    // An open stopped between its rows because its client went away, or finished when it had.
    void recordCancelled();

    struct Gauges {
        qint64 openSessions = 0;
        qint64 openConnections = 0;
    };
    QByteArray exposition(const Gauges &gauges) const;

    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets{0.005, 0.01, 0.025, 0.05, 0.1,  0.25,
                                                     0.5,   1.0,  2.5,   5.0,  10.0, 30.0};

private:
    struct Latency {
        std::array<quint64, kBuckets.size()> buckets{};
        quint64 count = 0;
        double sum = 0;
    };
    mutable QMutex m_mutex;
    QMap<QString, quint64> m_requests; // "method|kind|status"
    QMap<QString, Latency> m_latency;  // by kind
    QMap<int, quint64> m_refused;      // by status
    quint64 m_busy = 0;
    quint64 m_abandoned = 0;
    quint64 m_cancelled = 0;
    quint64 m_failed = 0;
};

} // namespace orvia::server

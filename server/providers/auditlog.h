#pragma once

#include "common/dataset/table.h"
#include "server/auth/sessionstore.h"
#include "server/db/database.h"
#include "server/providers/provider.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvia::server {

// Who read what of a student: every open of a dataset holding students' results, messages or
// details by a teacher or an administrator is written down per student in it (reader, their
// role, the student, the dataset, when) in `granskning`. The rows are written by a thread of the
// log's own, together every 200 ms, so that a read never waits for the database's write lock;
// the same reader's reads of the same student's dataset within those 200 ms make one row with
// their number (`antal`) and the first one's time. What was read in the last 200 ms before a
// crash can be missing. The server only ever adds rows;
// erasing a student removes theirs. A student's reading of their own data is not written.
class AuditLog {
public:
    AuditLog(Database &database, Clock clock);
    ~AuditLog(); // writes what is waiting
    AuditLog(const AuditLog &) = delete;
    AuditLog &operator=(const AuditLog &) = delete;

    void recordRead(const SessionContext &session, const QString &provider,
                    const dataset::Table &table);
    void recordStudentRead(const SessionContext &session, const QString &what, int student);
    // Writes what is waiting now (tests, and the end).
    void flush();
    // Off only to measure what the log costs.
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Whether opening this provider is written.
    static bool audits(const QString &provider);

private:
    struct Entry {
        QDateTime when;
        int reader = 0, role = 0, student = 0;
        QString dataset;
        int times = 1;
    };
    void write(const std::vector<Entry> &entries);
    void enqueue(const SessionContext &session, const QString &what, const QList<int> &students);
    void run();

    Database &m_database;
    Clock m_clock;
    bool m_enabled = true;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Entry> m_waiting;
    // dataset -> reader and student -> entry
    QHash<QString, QHash<quint64, std::size_t>> m_waitingIndex;
    bool m_stopping = false;
    std::mutex m_writing; // one batch at a time, the flusher's or a flush()'s
    std::thread m_writer;
};

} // namespace orvia::server

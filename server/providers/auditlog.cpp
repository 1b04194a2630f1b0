/*
 * Records which teacher or administrator was shown which students in which dataset. A read is
 * reduced to student ids on the calling thread and merged into a waiting list in memory, which the
 * log's own thread or flush() then inserts in batches. The index holds positions in that list, so
 * both are guarded by m_mutex and must be emptied together. m_writing is separate, so readers can
 * go on adding entries while a batch is being inserted.
 */
#include "server/providers/auditlog.h"

#include "common/dataset/field.h"

#include <QHash>
#include <QSet>

namespace orvia::server {
namespace {

// How each audited dataset's rows name their students: an account field, a result log whose
// student is looked up, or a name among the reader's own students (the error lists carry no
// key).
enum class Names { Account, ResultLog, OwnStudentsName };
// `field` is the column that points at the student, and `names` tells recordRead() how to turn its
// value into an account id.
struct Audited {
    const char *field;
    Names names;
};

// A provider missing from this table is not audited: both audits() and recordRead() decide by it.
const QHash<QString, Audited> &audited()
{
    static const QHash<QString, Audited> all{
        {QStringLiteral("ElevResLoggarDSP"), {"anvid", Names::Account}},
        {QStringLiteral("KlassOversiktDSP"), {"anvid", Names::Account}},
        {QStringLiteral("VKSvarDSP"), {"reslogid", Names::ResultLog}},
        {QStringLiteral("ZeSvarDSP"), {"reslogid", Names::ResultLog}},
        {QStringLiteral("FelstavadeDSP"), {"namn", Names::OwnStudentsName}},
        {QStringLiteral("FelZeSvarDSP"), {"namn", Names::OwnStudentsName}},
        {QStringLiteral("ElevMeddDSP"), {"elevid", Names::Account}},
        {QStringLiteral("ElevToDoDSP"), {"elevid", Names::Account}},
        {QStringLiteral("RedMinaEleverDSP"), {"anvid", Names::Account}},
        {QStringLiteral("UpplaggEleverDSP"), {"anvid", Names::Account}},
        {QStringLiteral("GetLoginEleverDSP"), {"anvid", Names::Account}},
        {QStringLiteral("MinaElevInloggDSP"), {"anvid", Names::Account}},
        {QStringLiteral("AdmElevInloggDSP"), {"anvid", Names::Account}},
    };
    return all;
}

// For n = 3 and prefix "k" the result is ":k0,:k1,:k2", and the caller binds by the same numbers.
// An n of 0 gives an empty list, which IN () does not accept, so callers test for that first.
QString placeholders(qsizetype n, const QString &prefix)
{
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return p.join(u',');
}

} // namespace

// The thread starts during construction and uses the mutex and the list at once, so m_writer must
// remain the last member declared.
AuditLog::AuditLog(Database &database, Clock clock)
    : m_database(database), m_clock(std::move(clock)), m_writer([this] { run(); })
{}

AuditLog::~AuditLog()
{
    {
        // Set under the mutex, so the thread cannot miss the wake-up between testing the flag and
        // going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_writer.join();
}

bool AuditLog::audits(const QString &provider)
{
    return audited().contains(provider);
}

void AuditLog::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // New entries do not wake the thread; they wait for the next round. Stopping ends the wait
        // at once.
        m_wake.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stopping; });
        std::vector<Entry> batch = std::exchange(m_waiting, {});
        m_waitingIndex.clear();
        // Read before unlocking: if stopping begins during the write, one more round follows and
        // takes what was added meanwhile.
        const bool last = m_stopping;
        lock.unlock();
        if (!batch.empty()) {
            try {
                write(batch);
            } catch (const std::exception &e) {
                // A busy or unreachable database: the rows wait for the next round, ahead of
                // what came meanwhile, so none is lost while the server runs.
                qWarning("audit log: %zu rows wait to be written: %s", batch.size(), e.what());
                std::lock_guard back(m_mutex);
                std::vector<Entry> later = std::exchange(m_waiting, std::move(batch));
                // Putting the failed batch in front shifts the later entries: after a batch of 3,
                // the entry at 0 moves to 3. The old positions are therefore dropped, and further
                // reads of the same student start a new row.
                m_waitingIndex.clear();
                for (Entry &e : later)
                    m_waiting.push_back(std::move(e));
            }
        }
        if (last)
            return;
        // The lock taken in the catch block has been released by now; the mutex is not recursive,
        // so holding it here would hang the thread.
        lock.lock();
    }
}

void AuditLog::flush()
{
    std::vector<Entry> batch;
    {
        std::lock_guard lock(m_mutex);
        batch = std::exchange(m_waiting, {});
        m_waitingIndex.clear();
    }
    write(batch);
}

void AuditLog::write(const std::vector<Entry> &entries)
{
    // Taken before the test for an empty batch, so a flush() with nothing waiting still waits for
    // a batch being inserted.
    std::lock_guard writing(m_writing);
    if (entries.empty())
        return;
    QSqlDatabase db = m_database.connection();
    // One transaction spans all the statements, so a batch that fails halfway can be retried whole
    // without doubled rows.
    Transaction tx(db);
    // At most 200 rows a statement: both databases cap the placeholders of one statement.
    constexpr std::size_t kRows = 200;
    // 450 entries become statements of 200, 200 and 50 rows, with six placeholders a row.
    for (std::size_t from = 0; from < entries.size(); from += kRows) {
        const std::size_t n = std::min(kRows, entries.size() - from);
        QStringList rows;
        for (std::size_t i = 0; i < n; ++i)
            rows << QStringLiteral("(:t%1, :r%1, :o%1, :s%1, :d%1, :n%1)").arg(i);
        Sql insert(db, QStringLiteral("INSERT INTO granskning (tid, lasare, lasarroll, elev, "
                                      "dataset, antal) VALUES %1")
                           .arg(rows.join(u',')));
        for (std::size_t i = 0; i < n; ++i) {
            const Entry &e = entries[from + i];
            const QString k = QString::number(i);
            insert.bind(QStringLiteral(":t") + k, toDatabase(e.when))
                .bind(QStringLiteral(":r") + k, e.reader)
                .bind(QStringLiteral(":o") + k, e.role)
                .bind(QStringLiteral(":s") + k, e.student)
                .bind(QStringLiteral(":d") + k, e.dataset)
                .bind(QStringLiteral(":n") + k, e.times);
        }
        insert.exec();
    }
    tx.commit();
}

void AuditLog::recordRead(const SessionContext &session, const QString &provider,
                          const dataset::Table &table)
{
    if (!m_enabled || (session.role != 1 && session.role != 2))
        return;
    const auto how = audited().constFind(provider);
    if (how == audited().constEnd() || table.records.isEmpty())
        return;
    const int column = dataset::fieldIndex(table.fields, QString::fromLatin1(how->field));
    if (column < 0)
        return;
    // Sets, because a student often fills many rows of one table and should count once per read.
    QSet<int> accounts;
    QSet<QString> values;
    for (const dataset::Record &r : table.records) {
        const QVariant v = r.values.value(column);
        if (v.isNull())
            continue;
        if (how->names == Names::Account)
            accounts.insert(v.toInt());
        else
            values.insert(v.toString());
    }
    QList<int> students = accounts.values();
    if (how->names != Names::Account && !values.isEmpty()) {
        QSqlDatabase db = m_database.connection();
        const QStringList keys = values.values();
        // Names are matched among the reader's own students. If two of them share a name, both are
        // recorded, since the rows cannot tell them apart.
        const QString sql =
            how->names == Names::ResultLog
                ? QStringLiteral("SELECT DISTINCT anvid FROM resloggar WHERE reslogid IN (%1)")
                      .arg(placeholders(keys.size(), QStringLiteral("k")))
                : QStringLiteral("SELECT anvid FROM anvandare WHERE roll = 0 AND "
                                 "overordnadanv = :me AND namn IN (%1)")
                      .arg(placeholders(keys.size(), QStringLiteral("k")));
        Sql q(db, sql);
        if (how->names == Names::OwnStudentsName)
            q.bind(QStringLiteral(":me"), session.anvid);
        // Result log keys were gathered as text and are turned back into numbers for the
        // comparison with reslogid.
        for (qsizetype i = 0; i < keys.size(); ++i)
            q.bind(QStringLiteral(":k%1").arg(i),
                   how->names == Names::ResultLog ? QVariant(keys[i].toInt()) : QVariant(keys[i]));
        q.exec();
        while (q.next())
            students.append(q.value(0).toInt());
    }
    enqueue(session, provider, students);
}

// For reads that do not come as a dataset table; `what` is stored as the dataset and need not be
// in audited().
void AuditLog::recordStudentRead(const SessionContext &session, const QString &what, int student)
{
    if (m_enabled && (session.role == 1 || session.role == 2))
        enqueue(session, what, {student});
}

void AuditLog::enqueue(const SessionContext &session, const QString &provider,
                       const QList<int> &students)
{
    if (students.isEmpty())
        return;
    const QDateTime when = m_clock ? m_clock() : QDateTime::currentDateTime();
    std::lock_guard lock(m_mutex);
    QHash<quint64, std::size_t> &index = m_waitingIndex[provider];
    for (const int student : students) {
        // The reader fills the upper 32 bits and the student the lower: reader 7 and student 12
        // give 30064771084. Going through quint32 keeps a negative student id from spilling into
        // the reader's half.
        const quint64 key = (quint64(quint32(session.anvid)) << 32) | quint32(student);
        const auto seen = index.constFind(key);
        if (seen != index.constEnd()) {
            ++m_waiting[*seen].times;
            continue;
        }
        // The size before the append is the position the new entry will get, so this line must
        // precede the push_back.
        index.insert(key, m_waiting.size());
        m_waiting.push_back({when, session.anvid, session.role, student, provider});
    }
}

} // namespace orvia::server

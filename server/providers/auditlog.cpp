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
struct Audited {
    const char *field;
    Names names;
};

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

QString placeholders(qsizetype n, const QString &prefix)
{
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return p.join(u',');
}

} // namespace

bool AuditLog::audits(const QString &provider)
{
    return audited().contains(provider);
}

void AuditLog::recordRead(const SessionContext &session, const QString &provider,
                          const dataset::Table &table)
{
    if (session.role != 1 && session.role != 2)
        return;
    const auto how = audited().constFind(provider);
    if (how == audited().constEnd() || table.records.isEmpty())
        return;
    const int column = dataset::fieldIndex(table.fields, QString::fromLatin1(how->field));
    if (column < 0)
        return;
    QSet<QString> values;
    for (const dataset::Record &r : table.records) {
        const QVariant v = r.values.value(column);
        if (!v.isNull())
            values.insert(v.toString());
    }
    if (values.isEmpty())
        return;
    QSqlDatabase db = m_database.connection();
    QList<int> students;
    if (how->names == Names::Account) {
        for (const QString &v : values)
            students.append(v.toInt());
    } else {
        const QStringList keys = values.values();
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
        for (qsizetype i = 0; i < keys.size(); ++i)
            q.bind(QStringLiteral(":k%1").arg(i),
                   how->names == Names::ResultLog ? QVariant(keys[i].toInt()) : QVariant(keys[i]));
        q.exec();
        while (q.next())
            students.append(q.value(0).toInt());
    }
    if (students.isEmpty())
        return;
    // One statement for the whole read, whatever the number of students in it.
    QStringList rows;
    for (qsizetype i = 0; i < students.size(); ++i)
        rows << QStringLiteral("(:t%1, :r%1, :o%1, :s%1, :d%1)").arg(i);
    Sql insert(db, QStringLiteral("INSERT INTO granskning (tid, lasare, lasarroll, elev, dataset) "
                                  "VALUES %1")
                       .arg(rows.join(u',')));
    const QVariant when = toDatabase(m_clock ? m_clock() : QDateTime::currentDateTime());
    for (qsizetype i = 0; i < students.size(); ++i) {
        const QString n = QString::number(i);
        insert.bind(QStringLiteral(":t") + n, when)
            .bind(QStringLiteral(":r") + n, session.anvid)
            .bind(QStringLiteral(":o") + n, session.role)
            .bind(QStringLiteral(":s") + n, students[i])
            .bind(QStringLiteral(":d") + n, provider);
    }
    insert.exec();
}

} // namespace orvia::server

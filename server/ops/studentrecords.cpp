/*
 * Gathers what the database holds about one student, or erases it. The constructor accepts only a
 * student's account, and collect and erase then work with the id it stored. collect reads the
 * tables inside one read transaction and returns them as one JSON object. erase works in one write
 * transaction whose order matters: later steps remove or change the rows that earlier steps use to
 * find what belongs to the student.
 */
#include "server/ops/studentrecords.h"

#include "common/error.h"
#include "common/logincode.h"
#include "common/soundcontainer.h"
#include "server/db/schema.h"
#include "server/methods/servermethods.h"
#include "server/ops/accounts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>

namespace orvia::server {
namespace {

// Throws for an unknown table, so callers get a usable reference without testing for null.
const TableShape &shape(const QString &table)
{
    for (const TableShape &t : Schema::tables()) {
        if (t.name == table)
            return t;
    }
    throw Error(QStringLiteral("no table %1").arg(table));
}

// The rows a query gives, each as an object of its columns; `without` columns are left out.
QJsonArray rows(QSqlDatabase db, const QString &table, const QString &where, int id,
                const QStringList &without = {})
{
    const TableShape &t = shape(table);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // `where` must use the name :id and may do so twice, as the messages query does; the one bound
    // value fills both places. ORDER BY 1 sorts by the table's first column.
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY 1").arg(table, where));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        throwDatabaseError(q.lastError(), table);
    QJsonArray out;
    while (q.next()) {
        QJsonObject row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // Lower case, so that the name matches `without` and the schema's date columns
            // whichever database gave it.
            const QString column = r.fieldName(i).toLower();
            if (without.contains(column))
                continue;
            const QVariant v = q.value(i);
            // The null test comes first, so that an empty date stays null instead of becoming
            // empty text. Whatever is neither a date nor text goes out as a whole number, a
            // boolean as 1 or 0.
            if (v.isNull())
                row.insert(column, QJsonValue::Null);
            else if (t.dateTimes.contains(column))
                row.insert(column, dateTimeFromDatabase(v).toString(Qt::ISODateWithMs));
            else if (v.metaType().id() == QMetaType::QString)
                row.insert(column, v.toString());
            else
                row.insert(column, v.toLongLong());
        }
        out.append(row);
    }
    return out;
}

qint64 remove(QSqlDatabase db, const QString &statement, int id)
{
    Sql q(db, statement);
    q.bind(QStringLiteral(":id"), id).exec();
    return q.numRowsAffected();
}

// Finds answers through the student's logs, so it has to be used while the rows in resloggar still
// exist.
const QString kOwnLogs =
    QStringLiteral("reslogid IN (SELECT reslogid FROM resloggar WHERE anvid = :id)");
// Finds sessions through the student's login accounts, so it has to be used before erase clears
// inloggning.anvid.
const QString kOwnLogins =
    QStringLiteral("inloggningid IN (SELECT inloggningid FROM inloggning WHERE anvid = :id)");
// erase selects these columns in this order after sessionid and reads entry i from value(i + 1),
// so the list and that SELECT have to change together.
const QStringList kSelections{QStringLiteral("urval_resloggar"), QStringLiteral("urval_felstavade"),
                              QStringLiteral("urval_fellasta")};

} // namespace

StudentRecords::StudentRecords(Database &database, int studentId)
    : m_database(database), m_id(studentId)
{
    Sql q(m_database.connection(),
          QStringLiteral("SELECT roll, namn FROM anvandare WHERE anvid = :id"));
    q.bind(QStringLiteral(":id"), studentId).exec();
    if (!q.next())
        throw Error(QStringLiteral("There is no account %1").arg(studentId));
    // Role 0 is a student. This check keeps erase from ever running on a teacher or an
    // administrator.
    if (q.value(0).toInt() != 0)
        throw Error(QStringLiteral("Account %1 is not a student's").arg(studentId));
    m_name = q.value(1).toString();
}

QJsonObject StudentRecords::collect()
{
    QSqlDatabase db = m_database.connection();
    // One moment of the database, as a backup reads it.
    execDirect(db, m_database.dialect() == Dialect::Sqlite
                       ? QStringLiteral("BEGIN DEFERRED")
                       : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    // Ends the transaction on the way out, also when one of the queries below throws, so that the
    // connection is free for the next one.
    const auto done = qScopeGuard([&] { QSqlQuery(db).exec(QStringLiteral("COMMIT")); });

    QJsonObject all;
    all.insert(QStringLiteral("exported"),
               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const QJsonArray details =
        rows(db, QStringLiteral("anvandare"), QStringLiteral("anvid = :id"), m_id);
    all.insert(QStringLiteral("student"), details.first());
    // loginguid is the value erase renews with Accounts::newSecret(), so it is left out of the
    // export, as the token hash is from the sessions.
    all.insert(QStringLiteral("loginAccounts"),
               rows(db, QStringLiteral("inloggning"), QStringLiteral("anvid = :id"), m_id,
                    {QStringLiteral("loginguid")}));
    all.insert(QStringLiteral("sessions"),
               rows(db, QStringLiteral("sessioner"), QStringLiteral("anvid = :id"), m_id,
                    {QStringLiteral("tokenhash")}));
    all.insert(QStringLiteral("messages"),
               rows(db, QStringLiteral("meddelanden"),
                    QStringLiteral("elevid = :id OR frananv = :id"), m_id));
    all.insert(QStringLiteral("toDo"),
               rows(db, QStringLiteral("elevtodo"), QStringLiteral("elevid = :id"), m_id));
    QJsonArray results;
    for (const QJsonValue &log :
         rows(db, QStringLiteral("resloggar"), QStringLiteral("anvid = :id"), m_id)) {
        QJsonObject withAnswers = log.toObject();
        const int key = withAnswers.value(QStringLiteral("reslogid")).toInt();
        // Here :id carries the key of the log, not the student's, since the answers are tied to
        // their log.
        withAnswers.insert(
            QStringLiteral("spellingAnswers"),
            rows(db, QStringLiteral("vksvar"), QStringLiteral("reslogid = :id"), key));
        withAnswers.insert(
            QStringLiteral("readingAnswers"),
            rows(db, QStringLiteral("zesvar"), QStringLiteral("reslogid = :id"), key));
        results.append(withAnswers);
    }
    all.insert(QStringLiteral("results"), results);
    all.insert(QStringLiteral("speechSettings"),
               rows(db, QStringLiteral("ljudini"), QStringLiteral("anvid = :id"), m_id));
    all.insert(QStringLiteral("presentationSettings"),
               rows(db, QStringLiteral("oberplatini"), QStringLiteral("anvid = :id"), m_id));
    all.insert(QStringLiteral("displaySettings"),
               rows(db, QStringLiteral("platberini"), QStringLiteral("anvid = :id"), m_id));
    all.insert(QStringLiteral("readBy"),
               rows(db, QStringLiteral("granskning"), QStringLiteral("elev = :id"), m_id));
    return all;
}

StudentRecords::Erased StudentRecords::erase()
{
    QSqlDatabase db = m_database.connection();
    Erased erased;
    // A throw anywhere before the commit leaves the student's rows as they were.
    Transaction tx(db);
    {
        // The code files of the login accounts lie in the managing teacher's container, and in
        // the student's teacher's when someone else manages it.
        Sql q(db, QStringLiteral("SELECT i.inloggid, i.loginguid, i.tillhorlarare, a.overordnadanv "
                                 "FROM inloggning i JOIN anvandare a ON a.anvid = i.anvid "
                                 "WHERE i.anvid = :id"));
        // Read first, because the file names are built from the login id and secret that are
        // replaced further down, and the join needs the anvandare row. The paths are only
        // returned; no file is touched here.
        q.bind(QStringLiteral(":id"), m_id).exec();
        while (q.next()) {
            const QString file =
                LoginCode::codeFileName(q.value(0).toString(), q.value(1).toString());
            // Columns 2 and 3 are the managing teacher and the student's own. If both are 7 the
            // path is listed once; 7 and 8 give two paths.
            for (int column : {2, 3}) {
                if (q.value(column).isNull())
                    continue;
                const QString where = soundContainerOf(q.value(column).toInt()) + u'/' + file;
                if (!erased.codeFiles.contains(where))
                    erased.codeFiles.append(where);
            }
        }
    }
    // A teacher's chosen student, kept in the teacher's session, names the student too.
    {
        // The matches are collected first and the query finished before the updates, so that
        // sessioner is not changed while it is being read. A session with two matching selections
        // gets two entries.
        QList<QPair<int, QString>> clear;
        Sql q(db,
              QStringLiteral("SELECT sessionid, urval_resloggar, urval_felstavade, urval_fellasta "
                             "FROM sessioner WHERE anvid <> :id"));
        q.bind(QStringLiteral(":id"), m_id).exec();
        while (q.next()) {
            for (int i = 0; i < kSelections.size(); ++i) {
                // A selection that is null or does not parse gives an empty object, whose uelevid
                // reads as 0.
                const QJsonObject chosen =
                    QJsonDocument::fromJson(q.value(i + 1).toString().toUtf8()).object();
                if (chosen.value(QStringLiteral("uelevid")).toInt() == m_id)
                    clear.append({q.value(0).toInt(), kSelections[i]});
            }
        }
        q.finish();
        // The column name put into the statement comes from kSelections, not from stored data.
        for (const auto &[session, column] : clear)
            Sql(db,
                QStringLiteral("UPDATE sessioner SET %1 = NULL WHERE sessionid = :s").arg(column))
                .bind(QStringLiteral(":s"), session)
                .exec();
    }
    // Answers go before their logs, because kOwnLogs looks them up through resloggar. `rows`
    // counts deleted rows only; cleared selections and settings made over to a teacher are not in
    // it.
    erased.rows += remove(db, QStringLiteral("DELETE FROM vksvar WHERE ") + kOwnLogs, m_id);
    erased.rows += remove(db, QStringLiteral("DELETE FROM zesvar WHERE ") + kOwnLogs, m_id);
    erased.rows += remove(db, QStringLiteral("DELETE FROM resloggar WHERE anvid = :id"), m_id);
    erased.rows += remove(
        db, QStringLiteral("DELETE FROM meddelanden WHERE elevid = :id OR frananv = :id"), m_id);
    erased.rows += remove(db, QStringLiteral("DELETE FROM elevtodo WHERE elevid = :id"), m_id);
    // A computer's speech settings serve everyone at it: they stay, made over to the student's
    // teacher; only with no teacher to take them do they go.
    Sql(db, QStringLiteral("UPDATE ljudini SET anvid = (SELECT overordnadanv FROM anvandare WHERE "
                           "anvid = :id) WHERE anvid = :id AND (SELECT overordnadanv FROM "
                           "anvandare WHERE anvid = :id) IS NOT NULL"))
        .bind(QStringLiteral(":id"), m_id)
        .exec();
    // If the student has a teacher, the update above has already moved these rows and this deletes
    // none.
    erased.rows += remove(db, QStringLiteral("DELETE FROM ljudini WHERE anvid = :id"), m_id);
    erased.rows += remove(db, QStringLiteral("DELETE FROM oberplatini WHERE anvid = :id"), m_id);
    erased.rows += remove(db, QStringLiteral("DELETE FROM platberini WHERE anvid = :id"), m_id);
    erased.rows += remove(db, QStringLiteral("DELETE FROM granskning WHERE elev = :id"), m_id);
    // Covers sessions in the student's name and those opened through the student's login accounts.
    // It has to run before the accounts are freed below, while they still name the student.
    erased.rows += remove(
        db, QStringLiteral("DELETE FROM sessioner WHERE anvid = :id OR ") + kOwnLogins, m_id);
    {
        // Freed, not deleted: the school's administrator hands the account out again.
        QList<int> logins;
        Sql q(db, QStringLiteral("SELECT inloggningid FROM inloggning WHERE anvid = :id"));
        q.bind(QStringLiteral(":id"), m_id).exec();
        while (q.next())
            logins.append(q.value(0).toInt());
        q.finish();
        for (const int login : logins) {
            // Each account gets its own new login id and secret, so the ones given to the student
            // are no longer in the row. The failure count starts again at 0 for the next holder.
            Sql(db, QStringLiteral("UPDATE inloggning SET anvid = NULL, beskrivning = NULL, "
                                   "inloggid = :i, loginguid = :g, misslyckade = 0, "
                                   "senastmisslyckad = NULL, andringstid = :t "
                                   "WHERE inloggningid = :k"))
                .bind(QStringLiteral(":i"), Accounts::newLoginId())
                .bind(QStringLiteral(":g"), Accounts::newSecret())
                .bind(QStringLiteral(":t"), toDatabase(QDateTime::currentDateTime()))
                .bind(QStringLiteral(":k"), login)
                .exec();
        }
        // Freed accounts are counted apart from `rows`, as none of them was deleted.
        erased.loginAccounts = int(logins.size());
    }
    // Last of the deletes, because the steps above still read the student's teacher from this row.
    erased.rows += remove(db, QStringLiteral("DELETE FROM anvandare WHERE anvid = :id"), m_id);
    tx.commit();
    // Told only after the commit, when the removed sessions are really gone from the database.
    m_database.noteSessionsChanged();
    return erased;
}

} // namespace orvia::server

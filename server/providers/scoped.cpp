/*
 * Gives the providers their common checks of ownership and visibility, answered by SQL on the
 * session's ids, together with helpers that adjust a change before it is stored and functions for
 * periods and text patterns. The checks build on `exists`, which turns a query into yes or no. A
 * login account is changed in two stages: applyLoginAccountChange validates each altered field and
 * collects the result, then updateLoginAccount writes it and ends the sessions concerned. A
 * forbidden change is thrown as a Refusal, which makes the surrounding apply roll back.
 */
#include "server/providers/scoped.h"

#include "common/logincode.h"
#include "common/soundcontainer.h"
#include "common/wire/remoteerror.h"
#include "server/methods/servermethods.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlRecord>

namespace orvia::server {

using dataset::FieldDef;
using dataset::FieldType;
using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// Takes a BindList, which can be put together at run time, where select() takes a braced list.
// `keep` is run by rowsOf on the query itself, before columns unknown to the dataset are dropped.
dataset::Table ScopedProvider::selectKeeping(const QString &sql, const BindList &binds,
                                             const std::function<bool(const QSqlQuery &)> &keep)
{
    Sql q(db(), sql);
    for (const auto &[name, v] : binds)
        q.bind(QString::fromLatin1(name), v);
    q.exec();
    return rowsOf(q, keep);
}

// Carries the field definitions without rows, so the answer still has the dataset's shape.
dataset::Table ScopedProvider::empty() const
{
    dataset::Table t;
    t.fields = definition().fields;
    return t;
}

// The role must match exactly: an administrator is refused where a teacher is wanted. `wanted`
// also indexes the names below, so it must be 0 to 2; 1 gives "lärare".
void ScopedProvider::requireRole(const SessionContext &s, int wanted) const
{
    if (s.role == wanted)
        return;
    static const char *const names[] = {"elever", "lärare", "administratörer"};
    throw Refusal{QStringLiteral("%1 kan bara ändras av %2.")
                      .arg(definition().dataset, QString::fromUtf8(names[wanted]))};
}

int ScopedProvider::exists(const QString &sql, Binds binds)
{
    return exists(sql, BindList(binds));
}

int ScopedProvider::exists(const QString &sql, const BindList &binds)
{
    Sql q(db(), sql);
    for (const auto &[name, v] : binds)
        q.bind(QString::fromLatin1(name), v);
    const QVariant v = q.scalar();
    // A null in the result counts as no match, so the SQL should select something that cannot be
    // null, such as the constant 1.
    return v.isValid() && !v.isNull() ? 1 : 0;
}

bool ScopedProvider::isOwnStudent(const SessionContext &s, const QVariant &student)
{
    if (s.role != role::Teacher || student.isNull())
        return false;
    return exists(QStringLiteral("SELECT 1 FROM anvandare WHERE anvid = :a AND roll = 0 AND "
                                 "overordnadanv = :me AND licid = :lic"),
                  {{":a", student.toInt()}, {":me", s.anvid}, {":lic", s.licid}});
}

// The session's own role is not looked at, so callers that depend on it must check it themselves.
bool ScopedProvider::isTeacherOfOrganisation(const SessionContext &s, const QVariant &teacher)
{
    if (teacher.isNull())
        return false;
    return exists(
        QStringLiteral("SELECT 1 FROM anvandare WHERE anvid = :a AND roll = 1 AND licid = :lic "
                       "AND avslutad = 0"),
        {{":a", teacher.toInt()}, {":lic", s.licid}});
}

QString visibleExerciseCondition()
{
    // The outer parentheses keep the OR terms together when callers append this after an AND;
    // without them a shared exercise would match whatever its ovnid.
    return QStringLiteral("(o.anvid = :me OR o.utdelad = 1 OR (o.utdelad = 2 AND o.licid = :lic))");
}

bool ScopedProvider::mayReadExercise(const SessionContext &s, const QVariant &ovnid,
                                     bool includeResults)
{
    if (ovnid.isNull())
        return false;
    if (s.role == role::Student) {
        // What the student's teacher may use, and whatever stands in the student's own to-do
        // list or results (an exercise may stop being shared after it was assigned).
        QString sql =
            QStringLiteral("SELECT 1 FROM ovningar o WHERE o.ovnid = :o AND (") +
            visibleExerciseCondition() +
            QStringLiteral(" OR EXISTS (SELECT 1 FROM elevtodo e WHERE e.ovnid = o.ovnid AND "
                           "e.elevid = :s)");
        // For a student, :me is the teacher's id, so the visibility condition is judged as the
        // teacher would see it; the student's own id goes in as :s.
        BindList binds{
            {":o", ovnid.toInt()}, {":me", s.teacherId}, {":lic", s.licid}, {":s", s.anvid}};
        if (includeResults) {
            sql +=
                QStringLiteral(" OR EXISTS (SELECT 1 FROM resloggar r WHERE r.ovnid = o.ovnid AND "
                               "r.anvid = :s2)");
            // Bound only here because the placeholder exists only when the clause above was added.
            binds.append({":s2", s.anvid});
        }
        // Closes the parenthesis opened after "o.ovnid = :o AND", which holds all the alternatives
        // together.
        return exists(sql + QLatin1Char(')'), binds);
    }
    return exists(QStringLiteral("SELECT 1 FROM ovningar o WHERE o.ovnid = :o AND ") +
                      visibleExerciseCondition(),
                  {{":o", ovnid.toInt()}, {":me", s.anvid}, {":lic", s.licid}});
}

// Stricter than mayReadExercise: an exercise that is merely shared with the teacher does not pass.
bool ScopedProvider::isOwnExercise(const SessionContext &s, const QVariant &ovnid)
{
    if (s.role != role::Teacher || ovnid.isNull())
        return false;
    return exists(QStringLiteral("SELECT 1 FROM ovningar WHERE ovnid = :o AND anvid = :me"),
                  {{":o", ovnid.toInt()}, {":me", s.anvid}});
}

bool ScopedProvider::mayReadLog(const SessionContext &s, const QVariant &reslogid)
{
    if (reslogid.isNull())
        return false;
    if (s.role == role::Student)
        return exists(QStringLiteral("SELECT 1 FROM resloggar WHERE reslogid = :r AND anvid = :me"),
                      {{":r", reslogid.toInt()}, {":me", s.anvid}});
    if (s.role == role::Teacher)
        return exists(
            QStringLiteral("SELECT 1 FROM resloggar r JOIN anvandare a ON a.anvid = r.anvid "
                           "WHERE r.reslogid = :r AND a.roll = 0 AND a.overordnadanv = :me "
                           "AND a.licid = :lic"),
            {{":r", reslogid.toInt()}, {":me", s.anvid}, {":lic", s.licid}});
    // Any other role, the administrator included, reads no result logs through this check.
    return false;
}

std::optional<QJsonObject> ScopedProvider::selection(const SessionContext &s, const char *column)
{
    static const QStringList known{
        QStringLiteral("urval_ovningar"), QStringLiteral("urval_resloggar"),
        QStringLiteral("urval_felstavade"), QStringLiteral("urval_fellasta")};
    const QString name = QString::fromLatin1(column);
    // A column name cannot be bound as a parameter and is put into the SQL text, so callers must
    // pass one of these four names.
    Q_ASSERT(known.contains(name));
    Sql q(db(), QStringLiteral("SELECT %1 FROM sessioner WHERE sessionid = :s").arg(name));
    q.bind(QStringLiteral(":s"), s.sessionId).exec();
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    // Stored text that is not a JSON object gives an empty object, which callers can tell from
    // nullopt, meaning that nothing is stored for the session.
    return QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
}

// Works on its own copy, so the caller's record keeps its nulls. Deletions pass through unchanged,
// and positions beyond the end of the value list are skipped.
Record ScopedProvider::withDefaults(Record change, const QStringList &fields,
                                    const QVariant &value) const
{
    for (const QString &name : fields) {
        const int i = definition().fieldIndex(name);
        Q_ASSERT(i >= 0);
        if (change.state != RowState::Deleted && i < change.values.size() &&
            change.values[i].isNull())
            change.values[i] = value;
    }
    return change;
}

void ScopedProvider::setValue(Record &change, const char *field, const QVariant &value) const
{
    const int i = definition().fieldIndex(QString::fromLatin1(field));
    Q_ASSERT(i >= 0);
    // Grows to the full field count rather than to i + 1, so that later fields have a position
    // too.
    if (change.values.size() <= i)
        change.values.resize(definition().fields.size());
    change.values[i] = value;
}

QString ScopedProvider::newLoginSecret()
{
    // 128 bits from the system's generator, in the 8-4-4-4-12 text form of the other secrets.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString hex;
    // Padding each word to 8 digits keeps the text at 32 characters: 0x1f becomes 0000001f.
    // Without it the cuts below would fall in the wrong places.
    for (quint32 w : words)
        hex += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return hex.left(8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) +
           u'-' + hex.mid(20);
}

void ScopedProvider::updateLoginAccount(int inloggningid, LoginAccountChange c)
{
    // In each optional, no value means "leave as it is" and a null value means "clear". A null
    // holder therefore frees the account, which forces a new secret.
    if (c.holder && c.holder->isNull())
        c.newSecret = true;
    // This must run before the UPDATE, since the file name is derived from the old secret that the
    // UPDATE overwrites. Without a manager there is no container to name, and a blank secret is
    // skipped.
    if (c.newSecret) {
        // The file behind a login code of the old secret sits in the managing teacher's
        // container; once the new secret is committed it goes.
        Sql old(db(), QStringLiteral("SELECT inloggid, loginguid, tillhorlarare FROM inloggning "
                                     "WHERE inloggningid = :k"));
        old.bind(QStringLiteral(":k"), inloggningid).exec();
        if (old.next() && !old.value(2).isNull() && !old.value(1).toString().trimmed().isEmpty())
            blobRetiredByThisApply(
                soundContainerOf(old.value(2).toInt()),
                LoginCode::codeFileName(old.value(0).toString(), old.value(1).toString()));
    }
    // Each optional part adds its placeholder here and its value further down under the same
    // condition; the two sets of conditions must stay in step, or the query has a placeholder
    // without a value or the reverse.
    QStringList sets{QStringLiteral("andringstid = :t")};
    if (c.holder)
        sets.append(QStringLiteral("anvid = :a"));
    if (c.manager)
        sets.append(QStringLiteral("tillhorlarare = :m"));
    if (c.description)
        sets.append(QStringLiteral("beskrivning = :b"));
    if (c.newSecret)
        sets.append(QStringLiteral("loginguid = :g"));
    Sql q(db(),
          QStringLiteral("UPDATE inloggning SET %1 WHERE inloggningid = :k").arg(sets.join(u',')));
    q.bind(QStringLiteral(":t"), toDatabase(now()));
    // A null has to stay a null of type int: toInt() on it would give 0 and store that as an
    // account id.
    const auto intOrNull = [](const QVariant &v) {
        return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
    };
    if (c.holder)
        q.bind(QStringLiteral(":a"), intOrNull(*c.holder));
    if (c.manager)
        q.bind(QStringLiteral(":m"), intOrNull(*c.manager));
    if (c.description)
        q.bind(QStringLiteral(":b"), c.description->isNull()
                                         ? QVariant(QMetaType::fromType<QString>())
                                         : QVariant(c.description->toString()));
    if (c.newSecret)
        q.bind(QStringLiteral(":g"), newLoginSecret());
    q.bind(QStringLiteral(":k"), inloggningid).exec();
    // An account taken back or given a new secret logs out whoever used it.
    if (c.holder || c.newSecret) {
        Sql(db(), QStringLiteral("UPDATE sessioner SET avslutad = 1 WHERE inloggningid = :k"))
            .bind(QStringLiteral(":k"), inloggningid)
            .exec();
        sessionsChangedByThisApply();
    }
}

// All fields are checked before anything is written, so a refusal on the last one leaves the
// account as it was.
void ScopedProvider::applyLoginAccountChange(const Record &change, int id,
                                             const std::function<bool(const QVariant &)> &mayGive,
                                             const std::function<bool(const QVariant &)> &mayManage)
{
    if (change.state != RowState::Modified)
        throw Refusal{QStringLiteral("Inloggningskonton skapas och tas bort av administratören.")};
    const QStringList changed = changedFields(change);
    LoginAccountChange c;
    // The holder is read from the database because the rules below depend on who has the account
    // now, not on what the client last saw.
    Sql current(db(), QStringLiteral("SELECT anvid FROM inloggning WHERE inloggningid = :k"));
    current.bind(QStringLiteral(":k"), id).exec();
    const QVariant holder = current.next() ? current.value(0) : QVariant();
    for (const QString &name : changed) {
        const QVariant v = change.values.value(definition().fieldIndex(name));
        if (name == u"loginguid") {
            if (!v.isNull() && !v.toString().isEmpty())
                throw Refusal{QStringLiteral(
                    "Inloggningskoden bestäms av servern; töm den för att få en ny.")};
            c.newSecret = true;
        } else if (name == u"anvid") {
            if (!v.isNull()) {
                // A held account cannot pass straight from one student to another; it must be
                // freed first, which also replaces its secret.
                if (!holder.isNull())
                    throw Refusal{
                        QStringLiteral("Kontot är redan tilldelat en elev; frigör det först.")};
                // An empty mayGive refuses every student, so a caller that passes none allows
                // freeing but not giving.
                if (!mayGive || !mayGive(v))
                    throw Refusal{QStringLiteral("Kontot kan inte tilldelas den eleven.")};
            }
            c.holder = v;
        } else if (name == u"tillhorlarare") {
            // The stored holder decides, so freeing an account and changing its teacher in one
            // change is refused as well.
            if (!holder.isNull() || (c.holder && !c.holder->isNull()))
                throw Refusal{QStringLiteral("Läraren kan bara bytas för ett ledigt konto.")};
            // Unlike mayGive, this check is also asked about null, so the caller decides whether
            // an account may be left without a teacher.
            if (!mayManage || !mayManage(v))
                throw Refusal{QStringLiteral("Läraren finns inte i din organisation.")};
            c.manager = v;
        } else if (name == u"beskrivning") {
            c.description = v;
        } else if (name != u"namn" && name != u"namn_1" && name != u"orgavd" &&
                   name != u"andringstid") {
            throw Refusal{QStringLiteral("Fältet %1 får inte ändras.").arg(name)};
        }
    }
    // Runs even when only ignored display fields differ; then just the change time is written.
    updateLoginAccount(id, c);
}

std::optional<QDateTime> periodStart(int period, const QDateTime &now)
{
    // Offsets count today as one of the days: period 2 goes back 6 days for a span of 7, so any
    // time on 10 March gives 4 March at 00:00. Index 0 only fills the place of period 0, which
    // returns before the lookup.
    static const int daysBack[] = {0, 1, 6, 29, 89};
    if (period <= 0 || period > 4)
        return std::nullopt;
    return now.date().addDays(-daysBack[period]).startOfDay();
}

bool containsText(const QString &haystack, const QString &needle)
{
    // An empty needle is contained in every text, so it filters nothing out.
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// Strips at most one % from each end and lets what was stripped choose the comparison: "%ab"
// matches an ending, "ab%" a beginning, "ab" the whole heading. Further % signs stay literal, so
// "%5%%" looks for "5%".
bool matchesHeadingPattern(const QString &heading, const QString &pattern)
{
    QString inner = pattern;
    const bool openStart = inner.startsWith(u'%');
    if (openStart)
        inner.remove(0, 1);
    const bool openEnd = inner.endsWith(u'%');
    if (openEnd)
        inner.chop(1);
    // A lone "%" is used up as the opening wildcard, leaving openEnd false, so either flag is
    // enough to match everything. A wholly empty pattern matches only an empty heading.
    if (inner.isEmpty())
        return openStart || openEnd || heading.isEmpty();
    if (openStart && openEnd)
        return heading.contains(inner, Qt::CaseInsensitive);
    if (openStart)
        return heading.endsWith(inner, Qt::CaseInsensitive);
    if (openEnd)
        return heading.startsWith(inner, Qt::CaseInsensitive);
    return heading.compare(inner, Qt::CaseInsensitive) == 0;
}

} // namespace orvia::server

/*
 * Gives provider tests a populated server with two organisations, and short helpers to change and
 * read its data on behalf of a chosen session. rowOf turns name/value pairs into a row in
 * catalogue field order, inserted, modified or deleted wraps it as a record, and apply or save
 * sends it through the registry; open, column and texts read data back. These calls go straight to
 * the registry, so HTTP handling is exercised by the logins in SetUp and not by the helpers. SetUp
 * has to create the world before a helper can use it.
 */
#pragma once

#include "server/ops/accounts.h"
#include "serverworld.h"

#include <gtest/gtest.h>

namespace orvia::server::testing {

using dataset::Delta;
using dataset::Record;
using dataset::RowState;
using dataset::RowValues;
using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// The name must be one the catalogue knows, because the lookup result is dereferenced at once.
inline const catalogue::DatasetDef &providerDef(const char *provider)
{
    return *catalogue::findProvider(QString::fromLatin1(provider));
}

// With an empty base the row starts with one unset value per catalogue field; otherwise the named
// values overwrite a copy of base. The second form suits modified(), where the new row differs
// from the original in a few fields.
inline RowValues rowOf(const catalogue::DatasetDef &d, Values values, RowValues base = {})
{
    RowValues r = base.isEmpty() ? RowValues(d.fields.size()) : base;
    for (const auto &[name, v] : values) {
        const int i = d.fieldIndex(QString::fromLatin1(name));
        EXPECT_GE(i, 0) << name;
        r[i] = v;
    }
    return r;
}

inline QVariant fieldOf(const catalogue::DatasetDef &d, const RowValues &r, const char *name)
{
    return r.value(d.fieldIndex(QString::fromLatin1(name)));
}

inline Record inserted(RowValues v)
{
    return {RowState::Inserted, std::move(v), {}};
}
// The arguments run in time order, original first, but the record stores the new values before the
// original ones, hence the swap.
inline Record modified(RowValues original, RowValues now)
{
    return {RowState::Modified, std::move(now), std::move(original)};
}
// The row to delete travels in the same slot as the values of an insert, and the slot for the
// original stays empty.
inline Record deleted(RowValues v)
{
    return {RowState::Deleted, std::move(v), {}};
}

// The demonstration school (organisation 1001) plus a second organisation 2002 with a teacher,
// a student, an administrator and rows of every kind, written through the providers by their
// owners. Parameterised over the database.
class School : public ::testing::TestWithParam<Backend> {
protected:
    static constexpr int kOther = 2002;

    void SetUp() override
    {
        // The skip returns from SetUp, and the test body does not run then, so the null world is
        // not touched.
        if (!TestDatabase::available(GetParam()))
            GTEST_SKIP() << "no test PostgreSQL (scripts/test.sh starts one)";
        world = std::make_unique<ServerWorld>(GetParam());
        // Noon keeps the calendar-day periods of the tests away from midnight.
        world->now = QDateTime(QDate::currentDate(), QTime(12, 0));
        // The logins come after the clock is set, because the session store reads its time from
        // world->now.
        student = world->session(world->login(QStringLiteral("demo-elev")));
        teacher = world->session(world->login(QStringLiteral("demo-larare")));
        otherTeacher = world->session(world->login(QStringLiteral("demo-larare2")));
        admin = world->session(world->login(QStringLiteral("demo-admin")));
        classmate = sessionOfStudent(QStringLiteral("Elias Berg"));
        otherTeachersStudent = sessionOfStudent(QStringLiteral("Saga Gran"));

        Accounts accounts(world->database);
        accounts.addOrganisation(kOther, QStringLiteral("Annan skola"), QStringLiteral("Ort"));
        // The second argument is the role: 1 for a teacher, 0 for a student, 2 for an
        // administrator. The teacher comes first because the student's account and login take the
        // key t.
        const int t =
            accounts.addAccount(kOther, 1, QStringLiteral("Bo Annan"), {}, QStringLiteral("B"));
        const int st =
            accounts.addAccount(kOther, 0, QStringLiteral("Olle Annan"), t, QStringLiteral("1B"));
        const int a = accounts.addAccount(kOther, 2, QStringLiteral("Bea Admin"));
        accounts.addLoginAccount(kOther, t, {}, QStringLiteral("Lärare"),
                                 QStringLiteral("b-larare"));
        accounts.addLoginAccount(kOther, st, t, QStringLiteral("Elevkonto"),
                                 QStringLiteral("b-elev"));
        accounts.addLoginAccount(kOther, a, {}, QStringLiteral("Admin"), QStringLiteral("b-admin"));
        // This login gets a teacher but no account, so the second organisation also has one that
        // belongs to nobody.
        accounts.addLoginAccount(kOther, {}, t, QStringLiteral("Ledigt B"),
                                 QStringLiteral("b-ledigt"));
        // These logins must follow addLoginAccount, since login() reads the secret from the row it
        // creates.
        foreignTeacher = world->session(world->login(QStringLiteral("b-larare")));
        foreignStudent = world->session(world->login(QStringLiteral("b-elev")));
        foreignAdmin = world->session(world->login(QStringLiteral("b-admin")));
    }

    // Builds the context from the account row without a login, so there is no token or stored
    // session behind it. The role is fixed at 0, so the name must be a student's, and it should be
    // unique because the first matching row is used.
    SessionContext sessionOfStudent(const QString &name)
    {
        Sql q(world->database.connection(),
              QStringLiteral("SELECT anvid, licid, overordnadanv FROM anvandare WHERE namn = :n"));
        q.bind(QStringLiteral(":n"), name).exec();
        EXPECT_TRUE(q.next()) << name.toStdString();
        SessionContext s;
        s.anvid = q.value(0).toInt();
        s.role = 0;
        s.licid = q.value(1).toInt();
        s.teacherId = q.value(2).toInt();
        return s;
    }

    dataset::Table open(const SessionContext &s, const char *provider, dataset::Params params = {})
    {
        return world->registry.open(s, QString::fromLatin1(provider), params);
    }
    // The delta carries the catalogue's field list, so each row must have been built with rowOf
    // for the same provider. A refusal is returned, not reported, which lets tests of forbidden
    // changes inspect it.
    dataset::ApplyResult apply(const SessionContext &s, const char *provider, QList<Record> changes)
    {
        return world->registry.apply(s, QString::fromLatin1(provider),
                                     {providerDef(provider).fields, std::move(changes)});
    }
    // Applies and expects success; returns the saved rows.
    QList<RowValues> save(const SessionContext &s, const char *provider, QList<Record> changes)
    {
        const auto r = apply(s, provider, std::move(changes));
        EXPECT_FALSE(r.refused()) << provider << ": " << r.message.toStdString();
        return r.saved;
    }
    // When nothing was saved, value(0) yields an empty row instead of reading past the end; save()
    // has by then marked a refusal as a failure.
    RowValues saveOne(const SessionContext &s, const char *provider, Record change)
    {
        const auto saved = save(s, provider, {std::move(change)});
        return saved.value(0);
    }
    // The position comes from the table's own field list, not from the catalogue. The result keeps
    // record order, and a null reads as 0.
    QList<int> column(const dataset::Table &t, const char *name)
    {
        QList<int> r;
        const int i = dataset::fieldIndex(t.fields, QString::fromLatin1(name));
        for (const auto &rec : t.records)
            r.append(rec.values.value(i).toInt());
        return r;
    }
    QStringList texts(const dataset::Table &t, const char *name)
    {
        QStringList r;
        const int i = dataset::fieldIndex(t.fields, QString::fromLatin1(name));
        for (const auto &rec : t.records)
            r.append(rec.values.value(i).toString());
        return r;
    }
    // The statement must name its parameter :k and give the number in the first column.
    int count(const QString &sql, int key)
    {
        return Sql(world->database.connection(), sql)
            .bind(QStringLiteral(":k"), key)
            .scalar()
            .toInt();
    }

    // A new exercise of `owner` with two words; returns its key.
    int newExercise(const SessionContext &owner, const QString &rubrik, int utdelad,
                    int program = 1)
    {
        // The exercise goes in under the temporary key -1, and its real key is read from the saved
        // row. It has to be saved before the words, which refer to that real key.
        const auto &d = providerDef("RedOvnDSP");
        const RowValues e = saveOne(owner, "RedOvnDSP",
                                    inserted(rowOf(d, {{"ovnid", -1},
                                                       {"rubrik", rubrik},
                                                       {"niva", 1},
                                                       {"utdelad", utdelad},
                                                       {"program", program}})));
        const int id = fieldOf(d, e, "ovnid").toInt();
        const auto &w = providerDef("RedOrdlistaDSP");
        // The words are new rows of one delta, so they carry different temporary keys, -1 and -2.
        save(
            owner, "RedOrdlistaDSP",
            {inserted(rowOf(w, {{"ordid", -1}, {"ovnid", id}, {"helord", QStringLiteral("katt")}})),
             inserted(
                 rowOf(w, {{"ordid", -2}, {"ovnid", id}, {"helord", QStringLiteral("hund")}}))});
        return id;
    }

    // A saved result of `s` for `ovnid` with one answer per (correct, given) pair.
    int newResult(const SessionContext &s, int ovnid, int pgm, const QDateTime &when,
                  const QList<std::pair<QString, QVariant>> &answers = {})
    {
        // The log is saved first because the answers need its real key. Three answers with pgm 1
        // give a log with gjorda 3 and three VKSvarDSP rows with the keys -1, -2 and -3; any other
        // pgm sends them to ZeSvarDSP.
        const auto &d = providerDef("MinResLogDSP");
        const RowValues log = saveOne(s, "MinResLogDSP",
                                      inserted(rowOf(d, {{"reslogid", -1},
                                                         {"ovnid", ovnid},
                                                         {"datum", when},
                                                         {"pgm", pgm},
                                                         {"gjorda", int(answers.size())},
                                                         {"rubrik", QStringLiteral("R")}})));
        const int id = fieldOf(d, log, "reslogid").toInt();
        const char *provider = pgm == 1 ? "VKSvarDSP" : "ZeSvarDSP";
        const auto &a = providerDef(provider);
        QList<Record> rows;
        int temp = -1;
        for (const auto &[right, given] : answers)
            rows.append(inserted(rowOf(a, {{pgm == 1 ? "vksvarid" : "zesvarid", temp--},
                                           {"reslogid", id},
                                           {"rattsvar", right},
                                           {"elevsvar", given}})));
        // Without answers the log stands alone with gjorda 0, and no empty delta is sent.
        if (!rows.isEmpty())
            save(s, provider, rows);
        return id;
    }

    // Calls a server method as the given session and drops whatever it returns.
    void select(const SessionContext &s, const char *method, QList<wire::TypedValue> values)
    {
        world->methods.call(s, QString::fromLatin1(method), values);
    }

    std::unique_ptr<ServerWorld> world;
    // classmate and otherTeachersStudent come from account rows; the others come from real logins.
    SessionContext student, classmate, otherTeachersStudent, teacher, otherTeacher, admin;
    SessionContext foreignTeacher, foreignStudent, foreignAdmin;
};

} // namespace orvia::server::testing

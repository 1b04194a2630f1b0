// The administrator adds the school's teachers within its licence and retires those whose
// students have been handed over.
#include "schoolworld.h"

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

// Adds two helpers to the School fixture. One counts rows straight in the database, behind the
// providers' backs, and the other builds a teacher row ready to be inserted.
class Teachers : public School {
protected:
    int count(const QString &sql, int id = 0)
    {
        Sql q(world->database.connection(), sql);
        // The parameter is bound only when the SQL names it, because the licence count has no
        // placeholder and is called without an id.
        if (sql.contains(u":id"))
            q.bind(QStringLiteral(":id"), id);
        return q.scalar().toInt();
    }
    // Only the name differs between the teachers made here, so the full licence is the one thing
    // that changes between Nora's insert and Per's first one.
    RowValues teacherRow(const QString &name)
    {
        return rowOf(providerDef("AdmLicLarareDSP"),
                     {{"namn", name},
                      {"orgavd", QStringLiteral("Högstadiet")},
                      {"epost", QStringLiteral("larare@skolan.se")}});
    }
};

} // namespace

TEST_P(Teachers, AddedWithinTheLicenceWithALoginOfTheirOwnAndRetiredOnceTheirStudentsAreGone)
{
    const QString active = QStringLiteral(
        "SELECT COUNT(*) FROM anvandare WHERE roll = 1 AND licid = 1001 AND avslutad = 0");
    // The limit is set relative to the teachers already in the fixture, so exactly one place is
    // free however many there are: with 2 active teachers the limit becomes 3.
    const int before = count(active);
    execDirect(
        world->database.connection(),
        QStringLiteral("UPDATE licens SET maxlarare = %1 WHERE licid = 1001").arg(before + 1));

    // The saved row comes back with the anvid the server gave it. It is kept because the deletions
    // further down send this same row.
    const RowValues added =
        saveOne(admin, "AdmLicLarareDSP", inserted(teacherRow(QStringLiteral("Nora Ny"))));
    const int nora = fieldOf(providerDef("AdmLicLarareDSP"), added, "anvid").toInt();
    ASSERT_GT(nora, 0);
    EXPECT_EQ(fieldOf(providerDef("AdmLicLarareDSP"), added, "epost").toString(),
              QStringLiteral("larare@skolan.se"));
    EXPECT_TRUE(texts(open(admin, "AdmLicLarareDSP"), "namn").contains(QStringLiteral("Nora Ny")));
    // Her login account is there for the administrator's credential file, and logs in.
    const QString loginId = Sql(world->database.connection(),
                                QStringLiteral("SELECT inloggid FROM inloggning WHERE anvid = :a"))
                                .bind(QStringLiteral(":a"), nora)
                                .scalar()
                                .toString();
    ASSERT_FALSE(loginId.isEmpty());
    const SessionContext noraSession = world->session(world->login(loginId));
    EXPECT_EQ(noraSession.anvid, nora);
    EXPECT_EQ(noraSession.role, 1);

    // The licence is full.
    const auto full =
        apply(admin, "AdmLicLarareDSP", {inserted(teacherRow(QStringLiteral("Per Till")))});
    // The insert goes through apply rather than saveOne because a refusal is the expected result
    // here and its message is compared, including the limit it quotes.
    ASSERT_TRUE(full.refused());
    EXPECT_EQ(full.message, QStringLiteral("Licensen gäller för %1 lärare och så många är redan "
                                           "upplagda. Avsluta en lärare eller utöka licensen.")
                                .arg(before + 1));
    // The refused insert left no row behind.
    EXPECT_EQ(count(active), before + 1);

    // Retired: her exercise stays for the colleagues, she logs in no more and counts no more.
    execDirect(world->database.connection(),
               QStringLiteral("INSERT INTO ovningar (rubrik, anvid, licid, utdelad, program) "
                              "VALUES ('Noras övning', %1, 1001, 1, 1)")
                   .arg(nora));
    save(admin, "AdmLicLarareDSP", {deleted(added)});
    EXPECT_FALSE(texts(open(admin, "AdmLicLarareDSP"), "namn").contains(QStringLiteral("Nora Ny")));
    EXPECT_FALSE(
        texts(open(admin, "AdmGetLicLarareDSP"), "namn").contains(QStringLiteral("Nora Ny")));
    // Retiring removes the login row but not the exercise row, which still carries the retired
    // teacher's anvid.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inloggning WHERE anvid = :id"), nora), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ovningar WHERE anvid = :id"), nora), 1);
    EXPECT_TRUE(world->login(loginId).isEmpty()) << "a retired teacher logged in";
    EXPECT_EQ(count(active), before);
    // The insert that was refused when the licence was full now goes through, since retiring Nora
    // freed her place.
    saveOne(admin, "AdmLicLarareDSP", inserted(teacherRow(QStringLiteral("Per Till"))));

    // Another school's administrator reaches neither.
    const auto foreign = apply(foreignAdmin, "AdmLicLarareDSP", {deleted(added)});
    EXPECT_TRUE(foreign.refused());
}

// Runs the test once per backend, with the backend's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, Teachers, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

// The class overview's sums: per own student and ISO week, of the chosen program, on both
// databases.
#include "common/wire/remoteerror.h"
#include "schoolworld.h"

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;

namespace {

class ClassOverview : public School {
protected:
    // A log of `s` saved as the program saves it, with the figures the overview sums.
    void log(const SessionContext &s, const QDateTime &when, int pgm, int answered, int right,
             int time)
    {
        const auto &d = providerDef("MinResLogDSP");
        saveOne(s, "MinResLogDSP",
                inserted(rowOf(d, {{"reslogid", -1},
                                   {"datum", when},
                                   {"pgm", pgm},
                                   {"gjorda", answered},
                                   {"antratt", right},
                                   {"medtid", time},
                                   {"rubrik", QStringLiteral("R")}})));
    }

    dataset::Table overview(const SessionContext &s, QVariant weeks, int program)
    {
        return open(s, "KlassOversiktDSP",
                    {{QStringLiteral("VECKOR"), weeks}, {QStringLiteral("PGM"), program}});
    }

    // The rows of one student as "vecka ovningar gjorda antratt tidsumma tidantal".
    QStringList weeksOf(const dataset::Table &t, int anvid)
    {
        const auto &d = providerDef("KlassOversiktDSP");
        QStringList out;
        for (const auto &r : t.records) {
            if (fieldOf(d, r.values, "anvid").toInt() != anvid)
                continue;
            QStringList cells{fieldOf(d, r.values, "vecka").toDateTime().toString(Qt::ISODate)};
            for (const char *f : {"ovningar", "gjorda", "antratt", "tidsumma", "tidantal"})
                cells << fieldOf(d, r.values, f).toString();
            out << cells.join(u' ');
        }
        return out;
    }
};

} // namespace

TEST_P(ClassOverview, SumsEachOwnStudentsIsoWeeksOfTheChosenProgram)
{
    // A Wednesday in ISO week 1 of 2027, which starts on Monday 4 January; the week before is
    // week 53 of 2026.
    world->now = QDateTime(QDate(2027, 1, 6), QTime(12, 0));
    const auto &st = providerDef("RedMinaEleverDSP");
    const int tess = fieldOf(st,
                             saveOne(teacher, "RedMinaEleverDSP",
                                     inserted(rowOf(st, {{"namn", QStringLiteral("Tess Tid")},
                                                         {"orgavd", QStringLiteral("2B")}}))),
                             "anvid")
                         .toInt();
    const SessionContext s = sessionOfStudent(QStringLiteral("Tess Tid"));
    const auto at = [](int y, int m, int d, int h, int min, int sec) {
        return QDateTime(QDate(y, m, d), QTime(h, min, sec));
    };
    log(s, at(2026, 12, 13, 23, 59, 59), 1, 4, 4, 150); // a Sunday: the week before the four
    log(s, at(2026, 12, 14, 0, 0, 0), 1, 2, 1, 200);    // the first of the four weeks
    log(s, at(2026, 12, 20, 23, 59, 59), 2, 2, 2, 300); // its Sunday, a reading log
    log(s, at(2027, 1, 3, 23, 59, 59), 1, 2, 2, 100);   // week 53
    log(s, at(2027, 1, 4, 0, 0, 0), 3, 2, 0, 900);      // this week's Monday
    save(teacher, "ElevToDoDSP",
         {inserted(rowOf(providerDef("ElevToDoDSP"),
                         {{"elevtodoid", -1}, {"elevid", tess}, {"ovnid", 1}, {"ordning", 1}}))});

    const dataset::Table four = overview(teacher, 4, 0);
    EXPECT_EQ(weeksOf(four, tess),
              (QStringList{"2026-12-14T00:00:00 2 4 3 200 1", "2026-12-28T00:00:00 1 2 2 100 1",
                           "2027-01-04T00:00:00 1 2 0 0 0"}));
    const auto &d = providerDef("KlassOversiktDSP");
    for (const auto &r : four.records) {
        if (fieldOf(d, r.values, "anvid").toInt() != tess)
            continue;
        EXPECT_EQ(fieldOf(d, r.values, "namn").toString(), QStringLiteral("Tess Tid"));
        EXPECT_EQ(fieldOf(d, r.values, "orgavd").toString(), QStringLiteral("2B"));
        EXPECT_EQ(fieldOf(d, r.values, "senast").toDateTime(), at(2027, 1, 4, 0, 0, 0));
        EXPECT_EQ(fieldOf(d, r.values, "attgora").toInt(), 1);
    }
    // Eight weeks reach the Sunday before; program 2 sums its own display times; a program
    // without logs leaves one row without a week.
    EXPECT_EQ(weeksOf(overview(teacher, 8, 0), tess).first(),
              QStringLiteral("2026-12-07T00:00:00 1 4 4 150 1"));
    EXPECT_EQ(weeksOf(overview(teacher, 12, 2), tess),
              QStringList{"2026-12-14T00:00:00 1 2 2 300 1"});
    EXPECT_EQ(weeksOf(overview(teacher, 4, 5), tess), QStringList{"     "}); // all null
    EXPECT_EQ(weeksOf(overview(teacher, QVariant(), 0), tess), weeksOf(four, tess));

    // Every own student appears, the one who never trained too, and no one else's.
    QStringList names = texts(four, "namn");
    names.removeDuplicates();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Alva Andersson", "Elias Berg", "Maja Carlsson", "Noah Dahl",
                                  "Tess Tid", "Vera Ny"}));

    for (const QVariant &weeks : {QVariant(5), QVariant(0)}) {
        try {
            overview(teacher, weeks, 0);
            ADD_FAILURE() << "VECKOR " << weeks.toInt() << " was accepted";
        } catch (const wire::RemoteError &e) {
            EXPECT_EQ(e.kind(), wire::ErrorKind::BadRequest);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ClassOverview,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

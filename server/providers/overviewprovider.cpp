// The class overview: the teacher's students with their trained weeks, aggregated in SQL so
// that no client pulls every log to count them.
#include "common/calendar/isoweeks.h"
#include "common/wire/remoteerror.h"
#include "server/providers/registry.h"
#include "server/providers/scoped.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace orvia::server {
namespace {

using dataset::RowState;
using dataset::RowValues;

// The largest value open() accepts for VECKOR. Allowing more weeks there means raising this and
// adding names below, since the week number is used directly as an index into that array.
constexpr int kMostWeeks = 12;

// Placeholders of the week starts, one per week; a literal each, as the bind list keeps pointers.
const std::array<const char *, kMostWeeks> kWeekStarts{":w0", ":w1", ":w2", ":w3", ":w4",  ":w5",
                                                       ":w6", ":w7", ":w8", ":w9", ":w10", ":w11"};

// Shared by both queries so that they cover the same students. Each of them must use the alias a
// for anvandare and bind :me and :lic.
const QString kOwnStudents =
    QStringLiteral("a.roll = 0 AND a.overordnadanv = :me AND a.licid = :lic");

// Two queries make the table: the first sums the logs per student and week, the second lists the
// students. They are joined in memory, giving one row per student and trained week, and a single
// row without week values for a student who has none.
class KlassOversiktProvider : public ScopedProvider {
public:
    KlassOversiktProvider(Database &d, Clock c)
        : ScopedProvider("KlassOversiktCDS", d, std::move(c))
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        if (s.role != role::Teacher)
            throw wire::RemoteError(
                wire::ErrorKind::Refused,
                QStringLiteral("Remote error: Klassöversikten visas bara för lärare."));
        const QVariant given = paramValue(params, "VECKOR");
        // A missing VECKOR means 4 weeks. A missing PGM becomes 0 below, which means all programs.
        const int weeks = given.isNull() ? 4 : given.toInt();
        if (weeks != 4 && weeks != 8 && weeks != 12)
            throw wire::RemoteError(wire::ErrorKind::BadRequest,
                                    QStringLiteral("Remote error: VECKOR must be 4, 8 or 12"));
        const int program = paramValue(params, "PGM").toInt();
        if (program < 0 || program > 6)
            throw wire::RemoteError(wire::ErrorKind::BadRequest,
                                    QStringLiteral("Remote error: PGM must be 0 to 6"));
        // Oldest week first: index 0 is the lower bound of the query and the last entry gives its
        // upper bound.
        const QList<QDate> mondays = isoweeks::lastWeeks(now().date(), weeks);

        dataset::Table table = empty();
        const auto &f = definition();
        const int fAnvid = f.fieldIndex(u"anvid"), fNamn = f.fieldIndex(u"namn"),
                  fOrgavd = f.fieldIndex(u"orgavd"), fSenast = f.fieldIndex(u"senast"),
                  fAttgora = f.fieldIndex(u"attgora"), fVecka = f.fieldIndex(u"vecka"),
                  fOvningar = f.fieldIndex(u"ovningar"), fGjorda = f.fieldIndex(u"gjorda"),
                  fAntratt = f.fieldIndex(u"antratt"), fTidsumma = f.fieldIndex(u"tidsumma"),
                  fTidantal = f.fieldIndex(u"tidantal");

        // The weeks per student first, so that each student's rows are written together.
        QHash<int, QList<RowValues>> trained;
        {
            Sql q(db(), aggregateSql(weeks, program));
            q.bind(QStringLiteral(":me"), s.anvid).bind(QStringLiteral(":lic"), s.licid);
            // Starts at 1 because the CASE has no branch for week 0. :w0 is bound on its own
            // below, as the lower limit of the whole period.
            for (int i = 1; i < weeks; ++i)
                q.bind(QString::fromLatin1(kWeekStarts[i]),
                       toDatabase(isoweeks::startOf(mondays[i])));
            q.bind(QStringLiteral(":w0"), toDatabase(isoweeks::startOf(mondays[0])));
            // The period ends before the Monday after the last week. With 4 weeks that is
            // mondays[3] plus 7 days, so logs from the last Sunday still count.
            q.bind(QStringLiteral(":end"),
                   toDatabase(isoweeks::startOf(mondays.last().addDays(7))));
            // The spelling program's display time, or the other word program's when only it is
            // listed: those are the times the colour table judges.
            q.bind(QStringLiteral(":tp"), program == 2 ? 2 : 1);
            // :p is in the statement only when a program is chosen, so it is bound under the same
            // condition.
            if (program > 0)
                q.bind(QStringLiteral(":p"), program);
            q.exec();
            while (q.next()) {
                // The row has the full width of the dataset from the start; the student's own
                // fields are filled in by the second query.
                RowValues r(f.fields.size());
                r[fVecka] = isoweeks::startOf(mondays.value(q.value(1).toInt()));
                r[fOvningar] = q.value(2).toInt();
                r[fGjorda] = q.value(3).toInt();
                r[fAntratt] = q.value(4).toInt();
                r[fTidsumma] = q.value(5).toInt();
                r[fTidantal] = q.value(6).toInt();
                trained[q.value(0).toInt()].append(r);
            }
        }

        Sql q(db(),
              QStringLiteral("SELECT a.anvid, a.namn, a.orgavd, "
                             "(SELECT MAX(r.datum) FROM resloggar r WHERE r.anvid = a.anvid), "
                             "(SELECT COUNT(*) FROM elevtodo e WHERE e.elevid = a.anvid) "
                             "FROM anvandare a WHERE %1 ORDER BY a.namn, a.anvid")
                  .arg(kOwnStudents));
        q.bind(QStringLiteral(":me"), s.anvid).bind(QStringLiteral(":lic"), s.licid).exec();
        while (q.next()) {
            const int student = q.value(0).toInt();
            QList<RowValues> rows = trained.value(student);
            if (rows.isEmpty())
                rows.append(RowValues(f.fields.size())); // never trained in these weeks
            // The aggregate query has no ORDER BY, so the weeks are put in time order here.
            std::sort(rows.begin(), rows.end(), [fVecka](const RowValues &a, const RowValues &b) {
                return a[fVecka].toDateTime() < b[fVecka].toDateTime();
            });
            // The latest log is taken over all time and all programs, so a student can have a date
            // here and still no trained week in the period.
            const QDateTime last = dateTimeFromDatabase(q.value(3));
            for (RowValues &r : rows) {
                r[fAnvid] = student;
                r[fNamn] = q.value(1).toString();
                r[fOrgavd] = q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toString());
                r[fSenast] = last.isValid() ? QVariant(last) : QVariant();
                r[fAttgora] = q.value(4).toInt();
                table.records.append({RowState::Unchanged, r, {}});
            }
        }
        return table;
    }

private:
    // One row per student and trained week: the week's index (0 the oldest), the number of logs,
    // the answers and right answers, and the display times of the timed program (:tp).
    static QString aggregateSql(int weeks, int program)
    {
        QString bucket = QStringLiteral("CASE");
        // The newest week comes first because CASE stops at the first match. For 4 weeks the tests
        // are >= :w3 THEN 3, >= :w2 THEN 2, >= :w1 THEN 1, ELSE 0. In rising order every log from
        // :w1 on would land in week 1.
        for (int i = weeks - 1; i >= 1; --i)
            bucket += QStringLiteral(" WHEN r.datum >= %1 THEN %2")
                          .arg(QString::fromLatin1(kWeekStarts[i]))
                          .arg(i);
        bucket += QStringLiteral(" ELSE 0 END");
        // Missing answers count as 0, but tid stays null for logs of other programs, and SUM and
        // COUNT skip nulls. Two timed logs of 3 and 5 plus one of another program give 3 logs, a
        // time sum of 8 and a time count of 2, so an average can be formed from the last two.
        return QStringLiteral("SELECT x.anvid, x.vecka, COUNT(*), SUM(x.gjorda), SUM(x.antratt), "
                              "SUM(x.tid), COUNT(x.tid) FROM ("
                              "SELECT r.anvid, %1 AS vecka, COALESCE(r.gjorda, 0) AS gjorda, "
                              "COALESCE(r.antratt, 0) AS antratt, "
                              "CASE WHEN r.pgm = :tp THEN r.medtid END AS tid "
                              "FROM resloggar r JOIN anvandare a ON a.anvid = r.anvid "
                              "WHERE %2 AND r.datum >= :w0 AND r.datum < :end%3) x "
                              "GROUP BY x.anvid, x.vecka")
            .arg(bucket, kOwnStudents, program > 0 ? QStringLiteral(" AND r.pgm = :p") : QString());
    }
};

} // namespace

// The database is kept by reference and must outlive the provider.
void addOverviewProviders(Database &database, const Clock &clock,
                          std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<KlassOversiktProvider>(database, clock));
}

} // namespace orvia::server

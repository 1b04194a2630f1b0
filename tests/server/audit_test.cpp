// Who read which student's data: written for teachers' and administrators' reads, not for a
// student's own.
#include "common/wire/typedvalue.h"
#include "schoolworld.h"

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::server;
using namespace orvia::server::testing;
using wire::TypedValue;

namespace {

class Audit : public School {
protected:
    // "reader|role|student|dataset" of every row, in order.
    QStringList entries()
    {
        world->registry.flushAuditLog();
        Sql q(world->database.connection(),
              QStringLiteral("SELECT lasare, lasarroll, elev, dataset FROM granskning ORDER BY "
                             "granskningid"));
        q.exec();
        QStringList all;
        while (q.next())
            all << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toString());
        return all;
    }
    void forget()
    {
        execDirect(world->database.connection(), QStringLiteral("DELETE FROM granskning"));
    }
};

} // namespace

TEST_P(Audit, EveryReadOfAStudentsDataByATeacherOrAdministratorIsWrittenOncePerStudent)
{
    forget();
    const auto entry = [](const SessionContext &reader, const SessionContext &of, const char *ds) {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(reader.anvid)
            .arg(reader.role)
            .arg(of.anvid)
            .arg(QLatin1String(ds));
    };

    // The student's own reads are not written.
    open(student, "MinResLogDSP", {{QStringLiteral("ANVID"), student.anvid}});
    open(student, "ElevMeddDSP", {{QStringLiteral("ELEVID"), student.anvid}});
    EXPECT_EQ(entries(), QStringList());

    // The teacher reads one student's logs and messages, then all own students' details.
    select(teacher, "UrvalElevResloggar",
           {TypedValue::int32(student.anvid), TypedValue::int32(0), TypedValue::int32(0)});
    ASSERT_FALSE(open(teacher, "ElevResLoggarDSP").records.isEmpty());
    open(teacher, "ElevMeddDSP", {{QStringLiteral("ELEVID"), student.anvid}});
    EXPECT_EQ(entries(), (QStringList{entry(teacher, student, "ElevResLoggarDSP"),
                                      entry(teacher, student, "ElevMeddDSP")}));
    forget();
    const dataset::Table mine = open(teacher, "RedMinaEleverDSP");
    EXPECT_EQ(entries().size(), mine.records.size()) << "one row per student read";
    EXPECT_TRUE(entries().contains(entry(teacher, classmate, "RedMinaEleverDSP")));

    // The answers of one log name the log's student.
    forget();
    const dataset::Table logs = open(teacher, "ElevResLoggarDSP");
    const int reslogid = logs.records.first().values.value(0).toInt();
    open(teacher, "VKSvarDSP", {{QStringLiteral("RESULTATID"), reslogid}});
    EXPECT_TRUE(entries().contains(entry(teacher, student, "VKSvarDSP")))
        << entries().join(u' ').toStdString();

    // The administrator's list of student accounts names every student holding one.
    forget();
    const dataset::Table accounts = open(admin, "AdmElevInloggDSP");
    int held = 0;
    for (const auto &r : accounts.records)
        held += !r.values.value(dataset::fieldIndex(accounts.fields, u"anvid")).isNull();
    EXPECT_EQ(entries().size(), held);
    EXPECT_TRUE(entries().contains(entry(admin, student, "AdmElevInloggDSP")));

    // A read that shows no student writes nothing.
    forget();
    open(otherTeacher, "ElevMeddDSP", {{QStringLiteral("ELEVID"), student.anvid}});
    EXPECT_EQ(entries(), QStringList()) << "another teacher got the student's messages";
}

INSTANTIATE_TEST_SUITE_P(Backends, Audit, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(backendName(info.param)); });

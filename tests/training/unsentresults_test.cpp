// Results kept on disk until the server has them.
#include "platform/dataset/dataset.h"
#include "training/unsentresults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using dataset::FieldDef;
using dataset::FieldType;

// Two files are kept for two accounts, one of them written twice, next to two that do not hold
// results; reading account 4 must then give exactly one result, whose values survive being filled
// into a new row.
TEST(UnsentResults, AKeptResultComesBackWithItsTypesForItsAccountOnly)
{
    QTemporaryDir dir;
    UnsentResults store(dir.filePath(QStringLiteral("unsent")));
    dataset::Dataset log;
    log.setFields({FieldDef::key(QStringLiteral("reslogid")),
                   FieldDef::of(QStringLiteral("datum"), FieldType::DateTime),
                   FieldDef::of(QStringLiteral("point"), FieldType::Int32),
                   FieldDef::text(QStringLiteral("rubrik"), 40),
                   FieldDef::of(QStringLiteral("kommentar"), FieldType::Int32)});
    log.openEmpty();
    log.append();
    // The 125 ms are there for the comparison after reading back, which fails if storing rounds to
    // whole seconds.
    const QDateTime when(QDate(2027, 1, 2), QTime(14, 32, 49, 125));
    log.setDateTime(u"datum", when);
    log.setInteger(u"point", 199);
    // Quotes and a non-ASCII letter test escaping and encoding. "kommentar" is left unset, so a
    // null has to survive as well.
    log.setText(u"rubrik", QStringLiteral("Sj-ljudet \"svår\""));
    log.post();

    UnsentResults::Result r;
    r.account = 4;
    r.answersDataset = QStringLiteral("MinaVKSvarCDS");
    r.log = UnsentResults::rowAt(log, 0);
    r.answers = {r.log};
    r.savedLogId = 17;
    r.trained.toDoKey = 3;
    r.trained.rubrik = QStringLiteral("Sj-ljudet");
    r.correct = 7;
    const QString file = store.keep(r);
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // The copy carries the path from the first keep(), so the same file must be written again; a
    // second file would also make the size check below find 2 instead of 1.
    EXPECT_EQ(store.keep([&] {
        UnsentResults::Result again = r;
        again.file = file;
        return again;
    }()),
              file)
        << "kept again in its own file";
    // Another student's result on the same computer, and files that are not results.
    UnsentResults::Result other = r;
    other.account = 5;
    store.keep(other);
    // The first is cut-off JSON, the second is complete and names account 4 but another answers
    // dataset. of() has to pass over both and still return the good one.
    for (const char *junk : {"4-broken.json", "4-other-dataset.json"}) {
        QFile f(QDir(dir.filePath(QStringLiteral("unsent"))).filePath(QString::fromLatin1(junk)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(junk) == "4-broken.json"
                    ? "{\"format\":1,"
                    : "{\"format\":1,\"account\":4,\"answersDataset\":\"RedOvnCDS\"}");
    }

    const QList<UnsentResults::Result> back = store.of(4);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].file, file);
    EXPECT_EQ(back[0].savedLogId, 17);
    EXPECT_EQ(back[0].trained.toDoKey.toInt(), 3);
    EXPECT_EQ(back[0].correct, 7);
    ASSERT_EQ(back[0].answers.size(), 1);

    // Into a dataset's row: every value as it was, the key left to the dataset.
    log.append();
    UnsentResults::fillRow(log, back[0].log);
    log.post();
    EXPECT_EQ(log.dateTime(u"datum"), when);
    EXPECT_EQ(log.integer(u"point"), 199);
    EXPECT_EQ(log.text(u"rubrik"), QStringLiteral("Sj-ljudet \"svår\""));
    EXPECT_TRUE(log.isNull(u"kommentar"));
    EXPECT_TRUE(log.isNull(u"reslogid"));

    // Forgetting works by path, so account 5's file must remain.
    store.forget(file);
    EXPECT_TRUE(store.of(4).isEmpty());
    EXPECT_EQ(store.of(5).size(), 1);
}

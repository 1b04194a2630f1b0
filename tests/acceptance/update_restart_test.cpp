// An update published as the makers publish one, installed from the program's menu, and
// "Starta om": the program in its own folder, the copy it starts from there after the install.
#include "azurite.h"
#include "common/signing.h"
#include "schoolday.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/prctl.h>

using namespace orvia;
using orvia::testing::Azurite;

namespace {

// The result is true only when the file opened and took the full byte count, so a short write
// counts as failure. An existing file is emptied first, and a missing parent folder makes the open
// fail. The file is closed on return, before the caller goes on.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(UpdateRestart, StartaOmBringsTheInstalledProgramUpAfterTheOldOneHasGone)
{
    // Declared first and so removed last, after the store has been destroyed.
    QTemporaryDir work;
    Azurite store;
    ASSERT_TRUE(store.started()) << store.error().toStdString();
    const signing::KeyPair publisher = signing::generateKeyPair();

    // The installed program: a folder of its own holding the program.
    const QString program = work.filePath(QStringLiteral("Orvia"));
    ASSERT_TRUE(QDir().mkpath(program));
    const QString binary = program + QStringLiteral("/orvia");
    // The actor is copied rather than run where it was built, because it looks for the update's
    // file beside its own executable and the install changes that folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIA_ACTOR), binary));

    // The package: the program again, a file only the new version has, and the product.
    const QString staging = work.filePath(QStringLiteral("staging"));
    ASSERT_TRUE(QDir().mkpath(staging));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIA_ACTOR), staging + QStringLiteral("/orvia")));
    // The name must match kNewFile in the actor: its presence beside the executable is how a copy
    // knows that it is the restarted one.
    ASSERT_TRUE(write(staging + QStringLiteral("/NYTT-I-VERSIONEN.txt"), "99.0.0.0\n"));
    ASSERT_TRUE(write(staging + QStringLiteral("/ORVIA-PRODUCT"), "Orvia Programmen 2015"));
    QProcess tar;
    tar.setWorkingDirectory(staging);
    // The archive goes to standard output and is read into memory, so the bytes that are hashed,
    // measured and published are the same. Running tar in the staging folder keeps the entry names
    // free of any path.
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-czf"), QStringLiteral("-"), QStringLiteral("orvia"),
               QStringLiteral("NYTT-I-VERSIONEN.txt"), QStringLiteral("ORVIA-PRODUCT")});
    ASSERT_TRUE(tar.waitForFinished(60000));
    const QByteArray package = tar.readAllStandardOutput();
    ASSERT_FALSE(package.isEmpty());
    const QByteArray control =
        QStringLiteral(R"({"product": "Orvia Programmen 2015", "version": "99.0.0.0",
                           "package": "orvia-99.tar.gz", "sha256": "%1", "size": %2,
                           "notes": "Rättningar"})")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()))
            .arg(package.size())
            .toUtf8();
    ASSERT_TRUE(
        store.publish(QStringLiteral("update"), QStringLiteral("orvia-99.tar.gz"), package));
    ASSERT_TRUE(
        store.publish(QStringLiteral("update"), QStringLiteral("controlfile64.inf"), control));
    // The signature is made from the very bytes published as the control file, so both must come
    // from `control` unchanged.
    ASSERT_TRUE(store.publish(QStringLiteral("update"),
                              signing::signatureName(QStringLiteral("controlfile64.inf")),
                              signing::makeSignatureFile(publisher.privatePem, control,
                                                         QDateTime::currentDateTimeUtc(), {})));

    // One arg call fills the five markers in a single pass, so a percent sign inside a value is
    // not taken for a marker. %1 is used twice: both stores get the same endpoint. PublisherKey is
    // the public half of the pair that signed the control file.
    const QString settings = work.filePath(QStringLiteral("orvia.ini"));
    ASSERT_TRUE(
        write(settings,
              QStringLiteral("[server]\nHostName=127.0.0.1\nPort=1\n"
                             "[stores]\nConfigStoreUrl=%1\nSoundStoreUrl=%1\nSoundStoreAccount=%3\n"
                             "[update]\nProductSignature=Orvia Programmen 2015\n"
                             "PublisherKey=%2\n[speech]\nEngine=none\n"
                             "[security]\nCodeCipherKey=%4\nLockCode=%5\n")
                  .arg(store.endpoint(), signing::toText(publisher.publicKey), Azurite::account(),
                       schoolday::kCodeKey, schoolday::kLockCode)
                  .toUtf8()));
    const QString exchange = work.filePath(QStringLiteral("exchange"));
    const QString home = work.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(exchange) && QDir().mkpath(home + QStringLiteral("/run")));
    // The XDG rules ask for a runtime folder that only its owner can use.
    QFile::setPermissions(home + QStringLiteral("/run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    env.insert(QStringLiteral("ORVIA_CONFIG"), settings);
    env.insert(QStringLiteral("ORVIA_EXCHANGE"), exchange);
    env.insert(QStringLiteral("ORVIA_SPEECH_ENGINE"), QStringLiteral("none"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // In the environment, so that the copy "Starta om" starts runs the same part.
    env.insert(QStringLiteral("GTEST_FILTER"),
               QStringLiteral("Actor.UpdatesFromTheMenuAndComesBackAsTheNewVersion"));
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(home);
    first.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program starts, so the program dies if the test does. The
    // setting is not inherited across a fork, so the copy started later outlives the first.
    first.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    first.start(binary, {});
    // The limit leaves room for the actor's two longest waits, 30 seconds to find the version and
    // 60 to install it.
    ASSERT_TRUE(first.waitForFinished(120000));
    const QString said = QString::fromLocal8Bit(first.readAll());
    // Exit code 0 is not enough: a filter that matches no test also gives it, so the summary must
    // name one passed test.
    ASSERT_TRUE(first.exitCode() == 0 && said.contains(QStringLiteral("[  PASSED  ] 1 test.")))
        << said.toStdString();

    // The copy "Starta om" started from the program's folder, now the new version's.
    const schoolday::Exchange exchanged(exchange);
    // The restarted copy is no child of this process and cannot be waited for, so its messages are
    // polled every 100 ms. "up" alone does not end the loop, since the window's title is put after
    // it.
    QDeadlineTimer deadline(60000);
    while (exchanged.get(QStringLiteral("restarted-window")).isEmpty() &&
           exchanged.get(QStringLiteral("restarted")) != QLatin1String("left") &&
           !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(exchanged.get(QStringLiteral("restarted")), QStringLiteral("up"))
        << "the new copy handed over to the closing one and left";
    EXPECT_FALSE(exchanged.get(QStringLiteral("restarted-window")).isEmpty())
        << "the new copy's window never showed";
    QFile log(program + QStringLiteral("/OrviaProgUppdat.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("99.0.0.0"));
}

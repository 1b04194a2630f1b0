/*
 * Checks how ClientEnvironment::build turns a SystemFacts value into paths, a version text and an
 * identifier, and what the two folder-creating calls do on disk. The facts come from a helper with
 * fixed values, so the expected strings do not depend on the machine; the second test moves the
 * data folder into a temporary directory because it does write.
 */
#include "app/clientenvironment.h"
#include "common/checkvalue.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

SystemFacts facts(const QString &dataFolder)
{
    SystemFacts f;
    f.primaryScreen = QSize(1920, 1080);
    f.userDataFolder = dataFolder;
    f.homeFolder = QStringLiteral("/home/anna");
    f.programFolder = QStringLiteral("/opt/orvia/bin");
    f.osMajor = 6;
    f.osMinor = 1;
    f.hostName = QStringLiteral("elevdator7");
    return f;
}

} // namespace

TEST(ClientEnvironment, BuiltFromTheSystemFacts)
{
    const ClientEnvironment env =
        ClientEnvironment::build(facts(QStringLiteral("/home/anna/.local/share")));
    // The sum 1920 + 1080 = 3000 ends the clientId text below: 6.1 followed by 3000 reads 6.13000.
    EXPECT_EQ(env.scrw, 1920);
    EXPECT_EQ(env.scrh, 1080);
    EXPECT_EQ(env.appdata, QStringLiteral("/home/anna/.local/share/Orvia Programmen/"));
    EXPECT_EQ(env.tempFolder, QStringLiteral("/home/anna/.local/share/Orvia Programmen/Temp/"));
    EXPECT_EQ(env.homeFolder, QStringLiteral("/home/anna"));
    EXPECT_EQ(env.manualsFolder, QStringLiteral("/opt/orvia/bin/Manualer/"));
    EXPECT_EQ(env.winver, QStringLiteral("6.1"));
    EXPECT_EQ(env.plattform, 1);
    EXPECT_EQ(env.compname, QStringLiteral("elevdator7"));
    EXPECT_EQ(env.klientver, QStringLiteral("1.3.64.10"));
    EXPECT_FALSE(env.certificateOverride);
    // appdata + winver + decimal of (scrw + scrh)
    EXPECT_EQ(env.clientId,
              checkValue(QStringLiteral("/home/anna/.local/share/Orvia Programmen/6.13000")));
    EXPECT_EQ(env.loginFilePath(),
              QStringLiteral("/home/anna/.local/share/Orvia Programmen/OrviaProgLogin.idf"));
}

TEST(ClientEnvironment, CreatesMissingFoldersWithTheirParents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Neither a nor b exists under the fresh root, so both missing parents have to be made too.
    const ClientEnvironment env =
        ClientEnvironment::build(facts(root.filePath(QStringLiteral("a/b"))));
    env.createApplicationDataFolder();
    EXPECT_TRUE(QDir(env.appdata).exists());
    // Temp lies inside appdata but must appear only through its own call.
    EXPECT_FALSE(QDir(env.tempFolder).exists());
    env.createTemporaryFolder();
    EXPECT_TRUE(QDir(env.tempFolder).exists());
}

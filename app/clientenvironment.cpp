#include "app/clientenvironment.h"

#include "common/checkvalue.h"
#include "common/error.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>

namespace orvia {
namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void makePath(const QString &folder)
{
    // mkpath also succeeds when the folder already exists, so repeated calls do no harm.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Kan inte skapa mappen %1").arg(folder));
}

} // namespace

SystemFacts SystemFacts::fromSystem()
{
    SystemFacts f;
    // Without a screen the size stays a default QSize, whose width and height are -1.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        f.primaryScreen = screen->size();
    f.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    f.homeFolder = QDir::homePath();
    f.programFolder = QCoreApplication::applicationDirPath();
    // The kernel's version stands in for the operating system's: "6.1.0-18-amd64" -> 6.1
    const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    // value() gives an empty text for a missing part, which toInt turns into 0. Cutting at the
    // dash matters for a version such as "6.1-rc2", where "1-rc2" must become 1.
    f.osMajor = parts.value(0).toInt();
    f.osMinor = parts.value(1).section(QLatin1Char('-'), 0, 0).toInt();
    f.hostName = QSysInfo::machineHostName();
    return f;
}

ClientEnvironment ClientEnvironment::build(const SystemFacts &facts)
{
    ClientEnvironment env;
    env.scrw = facts.primaryScreen.width();
    env.scrh = facts.primaryScreen.height();
    env.appdata = withSlash(facts.userDataFolder) + QStringLiteral("Orvia Programmen/");
    env.tempFolder = env.appdata + QStringLiteral("Temp/");
    env.homeFolder = facts.homeFolder;
    env.manualsFolder = withSlash(facts.programFolder) + QStringLiteral("Manualer/");
    env.updateLog = withSlash(facts.programFolder) + QStringLiteral("OrviaProgUppdat.log");
    env.winver = QStringLiteral("%1.%2").arg(facts.osMajor).arg(facts.osMinor);
    env.plattform = 1;
    env.compname = facts.hostName;
    env.klientver = QStringLiteral("%1.%2.%3.%4")
                        .arg(kVersionMajor)
                        .arg(kVersionMinor)
                        .arg(kVersionPatch)
                        .arg(kVersionTweak);
    env.certificateOverride = false;
    env.clientId = checkValue(env.appdata + env.winver + QString::number(env.scrw + env.scrh));
    return env;
}

void ClientEnvironment::createApplicationDataFolder() const
{
    makePath(appdata);
}

void ClientEnvironment::createTemporaryFolder() const
{
    makePath(tempFolder);
}

QString ClientEnvironment::loginFilePath() const
{
    return appdata + QStringLiteral("OrviaProgLogin.idf");
}

} // namespace orvia

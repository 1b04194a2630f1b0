/*
 * Feeds settings text to ClientSettings::fromIni and checks both outcomes: a full text gives its
 * own values plus defaults, and a damaged one raises SettingsError. The damaged texts start from
 * kValid, where replaced() changes one setting at a time, so an error can be traced to that key.
 * The remaining tests cover the errors of IniFile itself, the configuration file in the source
 * tree and the choice of its path.
 */
#include "common/clientsettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

const char *const kValid = R"(
; comment
[server]
HostName=orvia.skolan.se
Port=8443
CaFile=/etc/orvia/ca.pem
[stores]
ConfigStoreUrl=https://konfig.skolan.se/orviakonfig
SoundStoreUrl=https://ljud.skolan.se/orvialjud
SoundStoreAccount=orvialjud
[security]
CodeCipherKey=abcdefghijklmno
CertificateOverrideValue=-12345
LockCode=abcdef
[books]
BookFolder=/srv/bok
)";

// Works on a fresh copy, so kValid stays as it is. If `from` does not occur, the text comes back
// unchanged and still valid, so a case must quote its line exactly as kValid has it.
QString replaced(const QString &from, const QString &to)
{
    return QString::fromUtf8(kValid).replace(from, to);
}

} // namespace

TEST(ClientSettings, ReadsEveryValueWithDefaultsForTheRest)
{
    const ClientSettings s = ClientSettings::fromIni(IniFile::fromText(QString::fromUtf8(kValid)));
    EXPECT_EQ(s.server.hostName, QStringLiteral("orvia.skolan.se"));
    EXPECT_EQ(s.server.port, QStringLiteral("8443"));
    // From here to the filters, and again for speechEngine, kValid has no such key: these are the
    // defaults.
    EXPECT_EQ(s.server.communicationProtocol, QStringLiteral("https"));
    EXPECT_EQ(s.server.urlPath, QStringLiteral("datasnap/D10RestISAPI.dll"));
    EXPECT_EQ(s.server.datasnapContext, QStringLiteral("datasnap/"));
    EXPECT_EQ(s.server.filters, QStringLiteral("{}"));
    EXPECT_EQ(s.caFile, QStringLiteral("/etc/orvia/ca.pem"));
    EXPECT_EQ(s.soundStoreUrl, QStringLiteral("https://ljud.skolan.se/orvialjud"));
    EXPECT_EQ(s.codeCipherKey, QStringLiteral("abcdefghijklmno"));
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(s.certificateOverrideValue.has_value());
    EXPECT_EQ(*s.certificateOverrideValue, -12345);
    EXPECT_EQ(s.lockCode, QStringLiteral("abcdef"));
    EXPECT_EQ(s.bookFolder, QStringLiteral("/srv/bok"));
    EXPECT_EQ(s.speechEngine, QStringLiteral("speechd"));
}

TEST(ClientSettings, EmptyOverrideMeansNoOverride)
{
    const auto s = ClientSettings::fromIni(
        IniFile::fromText(replaced(QStringLiteral("CertificateOverrideValue=-12345"),
                                   QStringLiteral("CertificateOverrideValue="))));
    EXPECT_FALSE(s.certificateOverrideValue.has_value());
}

struct BadSetting {
    const char *from;
    const char *to;
    const char *key;
};

// Found by googletest through the type's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const BadSetting &b, std::ostream *os)
{
    *os << b.key << " = \"" << b.to << '"';
}

class ClientSettingsErrors : public ::testing::TestWithParam<BadSetting> {};

TEST_P(ClientSettingsErrors, NameTheKey)
{
    const BadSetting bad = GetParam();
    try {
        ClientSettings::fromIni(
            IniFile::fromText(replaced(QString::fromUtf8(bad.from), QString::fromUtf8(bad.to)),
                              QStringLiteral("x.ini")));
        // FAIL returns from the test, so reaching it means the bad value was accepted. An
        // exception of another type passes the catch below and is reported by googletest as a
        // failure.
        FAIL() << "accepted " << bad.to;
    } catch (const SettingsError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad.key))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("x.ini"))) << e.what();
    }
}

// An empty replacement removes the setting altogether, while the others keep the key with a bad
// value: 70000, for example, is a number but above the highest port, 65535. The last case adds a
// whole section in front of [books], since kValid has no [update].
INSTANTIATE_TEST_SUITE_P(
    Table, ClientSettingsErrors,
    ::testing::Values(BadSetting{"HostName=orvia.skolan.se", "", "server/HostName"},
                      BadSetting{"Port=8443", "Port=http", "server/Port"},
                      BadSetting{"Port=8443", "Port=70000", "server/Port"},
                      BadSetting{"CodeCipherKey=abcdefghijklmno", "CodeCipherKey=short",
                                 "security/CodeCipherKey"},
                      BadSetting{"CertificateOverrideValue=-12345", "CertificateOverrideValue=x1",
                                 "security/CertificateOverrideValue"},
                      BadSetting{"LockCode=abcdef", "LockCode=ABCDEF", "security/LockCode"},
                      BadSetting{"LockCode=abcdef", "", "security/LockCode"},
                      BadSetting{"SoundStoreAccount=orvialjud", "", "stores/SoundStoreAccount"},
                      // The identity point: a "key" that every forged signature matches.
                      BadSetting{
                          "[books]",
                          "[update]\nPublisherKey=AQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="
                          "\n[books]",
                          "update/PublisherKey"}));

TEST(IniFile, MalformedLineAndUnreadableFileAreErrors)
{
    EXPECT_THROW(IniFile::fromText(QStringLiteral("[a]\nnot a pair\n")), SettingsError);
    EXPECT_THROW(IniFile::load(QStringLiteral("/nonexistent/orvia.ini")), SettingsError);
}

TEST(ClientSettings, ShippedFileIsValidAndEnvironmentOverridesThePath)
{
    const ClientSettings shipped =
        ClientSettings::load(QStringLiteral(ORVIA_SOURCE_DIR "/config/orvia.ini"));
    EXPECT_FALSE(shipped.server.hostName.isEmpty());

    qputenv(ClientSettings::configEnvironmentVariable, "/tmp/elsewhere.ini");
    EXPECT_EQ(ClientSettings::defaultPath(QStringLiteral("/opt/orvia")),
              QStringLiteral("/tmp/elsewhere.ini"));
    // The environment belongs to the whole process, so the variable must go before the fallback
    // can be checked, and before later tests ask for the path.
    qunsetenv(ClientSettings::configEnvironmentVariable);
    EXPECT_EQ(ClientSettings::defaultPath(QStringLiteral("/opt/orvia")),
              QStringLiteral("/opt/orvia/orvia.ini"));
}

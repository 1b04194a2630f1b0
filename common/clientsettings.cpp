#include "common/clientsettings.h"

#include "common/signing.h"

#include <QDir>
#include <QRegularExpression>

namespace orvia {

QString ClientSettings::defaultPath(const QString &programFolder)
{
    const QString fromEnvironment = qEnvironmentVariable(configEnvironmentVariable);
    // A variable that is set but empty counts as not set.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(programFolder).filePath(QStringLiteral("orvia.ini"));
}

ClientSettings ClientSettings::load(const QString &path)
{
    return fromIni(IniFile::load(path));
}

ClientSettings ClientSettings::fromIni(const IniFile &ini)
{
    ClientSettings s;
    s.server.hostName = ini.text(QStringLiteral("server/HostName"));
    s.server.port = ini.text(QStringLiteral("server/Port"), s.server.port);
    bool portOk = false;
    const int port = s.server.port.toInt(&portOk);
    if (!portOk || port < 1 || port > 65535)
        ini.fail(QStringLiteral("server/Port"), QStringLiteral("not a port number"));
    s.server.communicationProtocol =
        ini.text(QStringLiteral("server/CommunicationProtocol"), s.server.communicationProtocol);
    s.server.urlPath = ini.text(QStringLiteral("server/URLPath"), s.server.urlPath);
    s.server.datasnapContext =
        ini.text(QStringLiteral("server/DatasnapContext"), s.server.datasnapContext);
    s.server.filters = ini.text(QStringLiteral("server/Filters"), s.server.filters);
    s.caFile = ini.text(QStringLiteral("server/CaFile"), QString());

    s.configStoreUrl = ini.text(QStringLiteral("stores/ConfigStoreUrl"));
    s.soundStoreUrl = ini.text(QStringLiteral("stores/SoundStoreUrl"));
    s.soundStoreAccount = ini.text(QStringLiteral("stores/SoundStoreAccount"));

    s.updateControlUrl = ini.text(QStringLiteral("update/ControlUrl"), QString());
    s.productSignature = ini.text(QStringLiteral("update/ProductSignature"), QString());
    const int megabytes = ini.integer(QStringLiteral("update/MaxPackageMegabytes"), 512);
    if (megabytes <= 0)
        ini.fail(QStringLiteral("update/MaxPackageMegabytes"), QStringLiteral("must be above 0"));
    s.maxPackageBytes = qint64(megabytes) << 20;
    s.selfUpdate = ini.boolean(QStringLiteral("update/SelfUpdate"), true);
    if (const auto key = ini.value(QStringLiteral("update/PublisherKey")); key && !key->isEmpty()) {
        s.publisherKey = signing::publicKeyFromText(*key);
        if (s.publisherKey.isEmpty())
            ini.fail(QStringLiteral("update/PublisherKey"),
                     QStringLiteral("not the Base64 text of an Ed25519 public key"));
        if (signing::isSmallOrderKey(s.publisherKey))
            ini.fail(QStringLiteral("update/PublisherKey"),
                     QStringLiteral("a point of small order, which forged signatures match"));
    }

    s.codeCipherKey = ini.text(QStringLiteral("security/CodeCipherKey"));
    if (s.codeCipherKey.size() != 15)
        ini.fail(QStringLiteral("security/CodeCipherKey"),
                 QStringLiteral("must be exactly 15 characters"));
    if (const auto text = ini.value(QStringLiteral("security/CertificateOverrideValue"));
        text && !text->isEmpty()) {
        bool ok = false;
        const qint32 value = text->toInt(&ok);
        if (!ok)
            ini.fail(QStringLiteral("security/CertificateOverrideValue"),
                     QStringLiteral("not a 32-bit whole number"));
        s.certificateOverrideValue = value;
    }
    s.lockCode = ini.text(QStringLiteral("security/LockCode"));
    static const QRegularExpression sixLetters(QStringLiteral("^[a-z]{6}$"));
    if (!sixLetters.match(s.lockCode).hasMatch())
        ini.fail(QStringLiteral("security/LockCode"), QStringLiteral("must be six letters a-z"));

    s.bookFolder = ini.text(QStringLiteral("books/BookFolder"), QString());
    s.speechEngine = ini.text(QStringLiteral("speech/Engine"), s.speechEngine);
    s.displayFont = ini.text(QStringLiteral("display/Font"), QString()).trimmed();
    return s;
}

} // namespace orvia

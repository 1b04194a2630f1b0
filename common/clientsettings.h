#pragma once

#include "common/inifile.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvia {

// The connection parameters of the application server, replaceable as a whole by a
// downloaded settings file.
struct ServerConnectionSettings {
    QString hostName;
    QString port = QStringLiteral("443");
    QString communicationProtocol = QStringLiteral("https");
    QString urlPath = QStringLiteral("datasnap/D10RestISAPI.dll");
    QString datasnapContext = QStringLiteral("datasnap/");
    QString filters = QStringLiteral("{}");
};

// Every value of the desktop program that is left to the installation. Read once at start from
// orvia.ini beside the program (or the file named by ORVIA_CONFIG) and passed on from there.
struct ClientSettings {
    ServerConnectionSettings server;
    QString caFile;            // extra trusted certificates (PEM); empty = the system's only
    QString configStoreUrl;    // base URL of the configuration store
    QString soundStoreUrl;     // base URL of the sound store
    QString soundStoreAccount; // blob account name of the sound store
    QString updateControlUrl;  // where the update control file is published
    QString productSignature;  // what a downloaded update package must declare
    qint64 maxPackageBytes = qint64(512) << 20; // ceiling of an update package's download
    QByteArray publisherKey; // Ed25519 public key of published files; empty: none trusted
    // False where a package manager installs the program: it then neither looks for nor installs
    // updates of its own.
    bool selfUpdate = true;
    QString codeCipherKey;                                // exactly 15 characters
    std::optional<std::int32_t> certificateOverrideValue; // absent: no override possible
    QString lockCode;                                     // six lower-case letters
    QString bookFolder; // initial folder of the book-file import dialogs
    // The school's font for the pages and for display settings set to their defaults (e.g.
    // OpenDyslexic); empty: the program's own.
    QString displayFont;
    QString speechEngine =
        QStringLiteral("speechd"); // Qt TextToSpeech engine; "none": no synthesis

    static constexpr const char *configEnvironmentVariable = "ORVIA_CONFIG";

    // ORVIA_CONFIG if set, otherwise orvia.ini in the program's folder.
    static QString defaultPath(const QString &programFolder);
    static ClientSettings load(const QString &path);
    static ClientSettings fromIni(const IniFile &ini);
};

} // namespace orvia

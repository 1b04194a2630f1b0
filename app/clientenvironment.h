#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

namespace orvia {

// What the environment is built from, gathered in one place so tests can supply their own.
struct SystemFacts {
    QSize primaryScreen;
    QString userDataFolder; // the user's XDG data folder
    QString homeFolder;
    QString programFolder;
    int osMajor = 0;
    int osMinor = 0;
    QString hostName;

    static SystemFacts fromSystem();
};

// The facts about this computer that travel to the server at login or serve as keys.
// Filled once when the main window is created; only the certificate override changes later.
struct ClientEnvironment {
    int scrw = 0;
    int scrh = 0;
    QString appdata;       // ends in "/"
    QString tempFolder;    // appdata + "Temp/"
    QString homeFolder;    // initial folder of the login-file dialogs
    QString manualsFolder; // program folder + "Manualer/"
    QString updateLog;     // program folder + "OrviaProgUppdat.log"
    QString winver;        // "major.minor"
    int plattform = 1;     // the desktop client
    QString compname;
    QString klientver;
    std::int32_t clientId = 0; // KLIENTID: names this computer's speech settings
    bool certificateOverride = false;

    static ClientEnvironment build(const SystemFacts &facts);

    // Creates appdata with its missing parents; throws orvia::Error when that is impossible.
    void createApplicationDataFolder() const;
    // Creates the temporary folder with its missing parents (start-up and role loads).
    void createTemporaryFolder() const;

    QString loginFilePath() const;
};

} // namespace orvia

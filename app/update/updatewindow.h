#pragma once

#include "app/update/updatecontrol.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orvia {

namespace net {
class HttpClient;
}

// "Uppdatering av Orvia Programmet": looks for a newer version at once, shows what is new,
// downloads and installs it, and restarts the program.
class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    struct Context {
        net::HttpClient *http = nullptr;
        QUrl controlUrl;
        QString installedVersion;
        QString productSignature;
        QString programFolder;
        std::function<void()> restart; // starts the installed program anew and ends this one
        QString logFile;               // "OrviaProgUppdat.log"; empty: no log
        qint64 maxPackageBytes = qint64(512) << 20; // whatever the control file says
        QByteArray publisherKey; // the control file counts only with this key's signature
        // Where the newest control file taken is remembered (PublicationRecord::pathIn);
        // empty: for this window's life only.
        QString publicationRecord;
    };

    explicit UpdateWindow(Context context, QWidget *parent = nullptr);

    QLabel *statusLabel() const { return m_status; }
    QPushButton *button(const QString &objectName) const;
    std::optional<UpdateControl> found() const { return m_found; }
    QProgressBar *currentFileProgress() const { return m_current; }
    QProgressBar *totalProgress() const { return m_total; }

    void search();
    void download();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setStatus(const QString &text);
    // One line of the update log: date, time and what happened.
    void log(const QString &text) const;

    Context m_context;
    std::optional<UpdateControl> m_found;
    bool m_searched = false;
    QLabel *m_status = nullptr;
    QLabel *m_versions = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QProgressBar *m_current = nullptr;
    QProgressBar *m_total = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_get = nullptr;
    QPushButton *m_restart = nullptr;
    QPushButton *m_exit = nullptr;
};

namespace texts::update {
inline const QString caption = QStringLiteral("Uppdatering av Orvia Programmet");
inline const QString welcome =
    QStringLiteral("Tryck på Start-knappen för att leta efter tillgängliga uppdateringar ...");
inline const QString start = QStringLiteral("Starta");
inline const QString next = QStringLiteral("Nästa");
inline const QString exit = QStringLiteral("Avsluta");
inline const QString restart = QStringLiteral("Starta om");
inline const QString cancel = QStringLiteral("Ångra");
inline const QString downloadFailed = QStringLiteral("Misslyckades att hämta uppdateringar");
inline const QString getUpdate = QStringLiteral("Hämta uppdatering");
inline const QString found = QStringLiteral("Hittat ny version");
inline const QString newVersion = QStringLiteral("Ny version");
inline const QString noNewVersion = QStringLiteral("Ny version saknas.");
inline const QString available = QStringLiteral("Ny version finns");
inline const QString currentVersion = QStringLiteral("Aktuell version");
inline const QString noFiles = QStringLiteral("Hittade inga uppdateringsbara filer");
inline const QString noUpdateOnServer = QStringLiteral("hittade ingen uppdatering på servern ...");
inline const QString cannotConnect = QStringLiteral("Kunde inte få kontakt med servern eller");
inline const QString whatsNew = QStringLiteral("Nyheter");
inline const QString whatsNewInEditor = QStringLiteral("Visa i anteckningar");
inline const QString components = QStringLiteral("Tillgängliga applikationskomponenter");
inline const QString downloading = QStringLiteral("Hämtar filer");
inline const QString currentFile = QStringLiteral("Pågående filförlopp");
inline const QString totalProgress = QStringLiteral("Totalt filförlopp");
inline const QString complete = QStringLiteral("Uppdateringen klar ...");
inline const QString restartInformation =
    QStringLiteral("Tryck på \"Starta om\" för att starta uppdaterade Orvia Prog");
// The search at start, in the update log; the version and where it looked follow.
inline const QString searchAtStart = QStringLiteral("Sökning vid start:");
inline const QString question =
    QStringLiteral("Vill du uppdatera nu, vilket också innebär en omstart av Orvia Programmet?");
} // namespace texts::update

} // namespace orvia

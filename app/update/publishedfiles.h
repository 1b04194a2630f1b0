#pragma once

#include "platform/net/serverconnection.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTextBrowser;

namespace orvia {

struct ClientEnvironment;
struct ClientSettings;
class TClientModule1;

// What the program's makers publish in the two blob stores: a replacement for the server
// connection settings, the start page's information document and the update control file.
class PublishedFiles {
public:
    PublishedFiles(TClientModule1 &module, const ClientSettings &settings,
                   const ClientEnvironment &environment)
        : m_module(module), m_settings(settings), m_environment(environment)
    {}

    QUrl connectionSettingsUrl() const;
    QUrl informationDocumentUrl() const;
    QUrl updateControlUrl() const;

    // HEAD answered 200; any failure counts as "not there" and is not reported.
    bool exists(const QUrl &url);

    // Replaces the connection parameters with a published settings file, if there is one.
    // Returns whether one was found.
    bool downloadConfiguration();
    // Loads a published information document into the viewer (HTML), if there is one. It is
    // only shown, so one past kMaxInformationBytes is not: the notice says so.
    bool loadInformationDocument(QTextBrowser &viewer);

    static constexpr qint64 kMaxSettingsBytes = 1 << 20;
    static constexpr qint64 kMaxInformationBytes = 1 << 20;

    // Where a faulty published file is reported (the program shows a notice).
    void setWarning(std::function<void(const QString &)> warn) { m_warn = std::move(warn); }
    static QString missingConnectionSection();
    static QString refusedConnectionSettings(const QString &problem);
    static QString informationDocumentTooLarge();
    static QString plainConnectionRefused(const QString &host);

private:
    TClientModule1 &m_module;
    const ClientSettings &m_settings;
    const ClientEnvironment &m_environment;
    std::function<void(const QString &)> m_warn;
};

bool isLoopbackHost(const QString &host);

// The connection parameters of a published settings file; nothing when it has no
// [DataSnapCONNECTION] section.
std::optional<net::ConnectionParams> connectionParamsFromIni(const QString &text,
                                                             const QString &origin);

// Every URL is percent-encoded before it is requested.
QUrl storeUrl(const QString &base, const QString &path);

} // namespace orvia

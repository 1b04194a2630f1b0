/*
 * Builds the store addresses, probes them with HEAD and fetches what is there. Connection settings
 * go through SignedFile and the publication record, are parsed as INI text and reach the client
 * module only after the last check. The information document takes a shorter path: a size-limited
 * GET straight into the viewer. Refusals are reported through the optional warning callback and
 * end in false, while a failed fetch after a successful probe can throw, so callers need a
 * handler.
 */
#include "app/update/publishedfiles.h"

#include "app/clientenvironment.h"
#include "app/update/publicationrecord.h"
#include "app/update/signedfile.h"
#include "common/clientsettings.h"
#include "common/error.h"
#include "common/inifile.h"
#include "data/tclientmodule1.h"
#include "platform/net/httpclient.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTextBrowser>

#include <exception>

namespace orvia {

// The path must begin with a slash, because the base loses all of its own trailing ones: a base
// ending in "//" with "/update/a b" ends in "/update/a%20b". Slashes are exempt from the encoding
// so that the path keeps its folders. Strict parsing turns a malformed base into an invalid URL,
// which exists() answers with false without sending a request.
QUrl storeUrl(const QString &base, const QString &path)
{
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(b + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")), QUrl::StrictMode);
}

QUrl PublishedFiles::connectionSettingsUrl() const
{
    return storeUrl(m_settings.configStoreUrl, QStringLiteral("/update/FilterSQLConnection.ini"));
}

QUrl PublishedFiles::informationDocumentUrl() const
{
    return storeUrl(m_settings.soundStoreUrl, QStringLiteral("/orviainfo/OrviaInfo.rte"));
}

QUrl PublishedFiles::updateControlUrl() const
{
    // A configured address is used as it stands, without the joining and encoding of storeUrl().
    if (!m_settings.updateControlUrl.isEmpty())
        return QUrl(m_settings.updateControlUrl);
    return storeUrl(m_settings.configStoreUrl, QStringLiteral("/update/controlfile64.inf"));
}

bool PublishedFiles::exists(const QUrl &url)
{
    try {
        return url.isValid() && m_module.http().head(url).status == 200;
    } catch (const std::exception &) {
        return false;
    }
}

bool PublishedFiles::downloadConfiguration()
{
    const QUrl url = connectionSettingsUrl();
    if (!exists(url))
        return false;
    PublicationRecord record(PublicationRecord::pathIn(m_environment.appdata));
    // The probe above does not settle the matter: the file can vanish before this request, which
    // then gives Absent. A status other than 200 or 404 for the file throws out of this function.
    const SignedFile published =
        SignedFile::fetch(m_module.http(), url, m_settings.publisherKey, kMaxSettingsBytes, record);
    if (published.outcome == SignedFile::Outcome::Absent)
        return false;
    if (published.outcome == SignedFile::Outcome::Refused) {
        // Whoever can write to the store must not be able to send the program elsewhere.
        if (m_warn)
            m_warn(refusedConnectionSettings(published.problem));
        return false;
    }
    const std::optional<QByteArray> body = published.body;
    const QString local =
        QDir(m_environment.tempFolder).filePath(QStringLiteral("FilterSQLConnection.ini"));
    {
        // The inner block closes the file before the removal guard below exists, so the data is
        // flushed and no open handle stands in the way of deleting it.
        QFile file(local);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Kan inte skriva %1").arg(local));
        file.write(*body);
    }
    // Deletes the temporary copy on every way out from here on, including an exception from the
    // parser.
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{local};

    // Parses the verified bytes held in memory, not the copy on disk; the path is passed only as
    // the text's origin.
    const std::optional<net::ConnectionParams> params =
        connectionParamsFromIni(QString::fromUtf8(*body), local);
    if (!params) {
        // A faulty published file must not leave the program without any server to go to.
        if (m_warn)
            m_warn(missingConnectionSection());
        return false;
    }
    // The login's derived password goes in the clear over plain HTTP: only to this machine.
    if (params->server.communicationProtocol.compare(u"https", Qt::CaseInsensitive) != 0 &&
        !isLoopbackHost(params->server.hostName)) {
        if (m_warn)
            m_warn(plainConnectionRefused(params->server.hostName));
        return false;
    }
    // Reached only when every check has passed, so each earlier exit leaves the module's
    // parameters as they were. A file that omits CommunicationProtocol yields an empty string,
    // counts as not https and gets here only with a loopback host.
    m_module.setConnectionParams(*params);
    return true;
}

QString PublishedFiles::refusedConnectionSettings(const QString &problem)
{
    return QStringLiteral("Den hämtade filen FilterSQLConnection.ini används inte: %1. "
                          "Programmet använder sina inbyggda anslutningsinställningar.")
        .arg(problem);
}

QString PublishedFiles::plainConnectionRefused(const QString &host)
{
    return QStringLiteral("Den hämtade filen FilterSQLConnection.ini används inte: den anger "
                          "en okrypterad anslutning till %1. Programmet använder sina inbyggda "
                          "anslutningsinställningar.")
        .arg(host);
}

// Decides without a name lookup: QHostAddress parses only numeric addresses, so any host name
// other than "localhost" gives a null address and false. An empty host is false as well.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString PublishedFiles::missingConnectionSection()
{
    return QStringLiteral("Den hämtade filen FilterSQLConnection.ini saknar avsnittet "
                          "[DataSnapCONNECTION]. Programmet använder sina inbyggda "
                          "anslutningsinställningar.");
}

// Only a missing section gives nothing. A section that is present but empty still returns
// parameters, all of them empty strings, so callers must judge the values themselves.
std::optional<net::ConnectionParams> connectionParamsFromIni(const QString &text,
                                                             const QString &origin)
{
    const IniFile ini = IniFile::fromForeignText(text, origin);
    const QString name = QStringLiteral("DataSnapCONNECTION");
    if (!ini.hasSection(name))
        return std::nullopt;
    // The section replaces every parameter; one the file leaves out stays empty.
    const QString section = name + QLatin1Char('/');
    net::ConnectionParams params;
    params.server.hostName = ini.text(section + QStringLiteral("HostName"), QString());
    params.server.port = ini.text(section + QStringLiteral("Port"), QString());
    params.server.communicationProtocol =
        ini.text(section + QStringLiteral("CommunicationProtocol"), QString());
    params.server.urlPath = ini.text(section + QStringLiteral("URLPath"), QString());
    params.server.datasnapContext =
        ini.text(section + QStringLiteral("DatasnapContext"), QString());
    params.server.filters = ini.text(section + QStringLiteral("Filters"), QString());
    return params;
}

bool PublishedFiles::loadInformationDocument(QTextBrowser &viewer)
{
    const QUrl url = informationDocumentUrl();
    if (!exists(url))
        return false;
    net::HttpResponse answer;
    try {
        // Only an oversized answer is caught here; other exceptions from the client pass on to the
        // caller.
        answer = m_module.http().getLimited(url, kMaxInformationBytes);
    } catch (const net::AnswerTooLarge &) {
        if (m_warn)
            m_warn(informationDocumentTooLarge());
        return false;
    }
    // Once the file was there, a failed fetch is an error for the handler.
    if (answer.status != 200)
        throw Error(QStringLiteral("HTTP/1.1 %1 %2")
                        .arg(answer.status)
                        .arg(QString::fromLatin1(answer.reason)));
    // The viewer is touched only now, so after a refusal or an error it still shows its earlier
    // content.
    viewer.clear();
    viewer.setHtml(QString::fromUtf8(answer.body));
    return true;
}

QString PublishedFiles::informationDocumentTooLarge()
{
    return QStringLiteral(
        "Informationsdokumentet OrviaInfo.rte visas inte: det är större än 1 MB.");
}

} // namespace orvia

/*
 * Turns a login account into a credential record and delivers it as a file or as a login code.
 * Both ways go through issue(), which builds the record and loads it into ExportIDCDS, and then
 * write the same table to disk. saveFile() afterwards clears out the account's older files;
 * issueCode() uploads the file and encodes its location, not the credentials themselves.
 */
#include "admin/credentialissuer.h"

#include "common/checkvalue.h"
#include "common/error.h"
#include "common/logincode.h"
#include "data/tclientmodule1.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace orvia::admin {

namespace {

// Removes the file when the scope ends, whatever happened in it.
class RemoveOnExit {
public:
    explicit RemoveOnExit(QString path) : m_path(std::move(path)) {}
    ~RemoveOnExit() { QFile::remove(m_path); }
    RemoveOnExit(const RemoveOnExit &) = delete;
    RemoveOnExit &operator=(const RemoveOnExit &) = delete;

private:
    QString m_path;
};

} // namespace

// " A/B: x. " is trimmed, becomes "A_B_ x." and ends as "A_B_ x"; ".." is emptied by the chopping
// and comes out as "_".
QString CredentialIssuer::fileNamePart(const QString &text)
{
    QString out;
    for (QChar c : text.trimmed()) {
        const bool forbidden = c.unicode() < 0x20 || c == u'"' || c == u'*' || c == u'/' ||
                               c == u':' || c == u'<' || c == u'>' || c == u'?' || c == u'\\' ||
                               c == u'|';
        out += forbidden ? QChar(u'_') : c;
    }
    // Windows drops trailing dots and blanks; "." and ".." would name folders.
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// Each part goes through fileNamePart() separately: "Elev 1", "Skola" and "e17" give "Elev
// 1_Skola_e17.idf". The id must stay last, since saveFile() finds older files by that ending.
QString CredentialIssuer::proposedFileName(const QString &name, const QString &organisation,
                                           const QString &inloggid)
{
    return fileNamePart(name) + u'_' + fileNamePart(organisation) + u'_' + fileNamePart(inloggid) +
           QStringLiteral(".idf");
}

QString CredentialIssuer::codeFileName(const QString &inloggid, const QString &guid)
{
    return LoginCode::codeFileName(inloggid, guid);
}

// The guid must be the secret the file was made with, so callers keep the old one from before a
// renewal.
void CredentialIssuer::removeCodeFile(CodeFileStore &store, const QString &inloggid,
                                      const QString &guid)
{
    const QString name = codeFileName(inloggid, guid);
    if (store.exists(name))
        store.remove(name);
}

Credential CredentialIssuer::issue(const AccountHolder &holder)
{
    Credential c;
    c.loginid = holder.loginid;
    c.guid = holder.guid;
    c.skapad = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    c.skapadav = m_context.issuedBy ? m_context.issuedBy() : QString();
    c.mittnamn = Credential::displayName(
        holder.name, m_context.organisation ? m_context.organisation() : QString());
    // Computed last, from fields already set, and with the display name instead of the bare holder
    // name.
    c.chkkod = Credential::checkCodeOf(c.loginid, c.guid, c.mittnamn);

    dataset::Dataset *exported = m_context.module->dataset(u"ExportIDCDS");
    exported->close();
    exported->loadFromTable(issuedCredentialTable(c));
    return c;
}

void CredentialIssuer::saveFile(const AccountHolder &holder, const QString &path)
{
    const QFileInfo target(path);
    saveCredentialFile(path, issuedCredentialTable(issue(holder)));

    // Older files of this account in the same folder no longer log in: they go, the new one stays.
    const QString suffix = u'_' + fileNamePart(holder.loginid) + QStringLiteral(".idf");
    const QDir folder = target.absoluteDir();
    for (const QFileInfo &f : folder.entryInfoList({QStringLiteral("*.idf")}, QDir::Files)) {
        // For account e17 the ending is "_e17.idf", which finds a file even when the holder or the
        // organisation had another name then. The new file can have that ending too and is
        // skipped.
        if (f.fileName().endsWith(suffix, Qt::CaseInsensitive) &&
            f.absoluteFilePath() != target.absoluteFilePath())
            QFile::remove(f.absoluteFilePath());
    }
}

std::optional<QString> CredentialIssuer::issueCode(const AccountHolder &holder,
                                                   CodeFileStore &store)
{
    const QString name = codeFileName(holder.loginid, holder.guid);
    const QString location = store.container() + u'/' + name;
    // Checked before anything is written or sent, so a bad location leaves no file behind.
    if (!LoginCode::isValidLocation(location))
        throw Error(QStringLiteral("Ogiltig plats för kodfilen: %1").arg(location));

    QDir().mkpath(m_context.tempFolder);
    const QString local = QDir(m_context.tempFolder).filePath(name);
    // Set up before the file is written, so a throw while saving or uploading also removes it.
    RemoveOnExit removeLocal(local);
    saveCredentialFile(local, issuedCredentialTable(issue(holder)));
    if (!store.upload(QDir(m_context.tempFolder).path(), name))
        return std::nullopt;
    return LoginCode::encode(location, m_context.codeKey);
}

} // namespace orvia::admin

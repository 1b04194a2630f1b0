#include "app/login/loginfiles.h"

#include "app/clientenvironment.h"
#include "app/login/logintexts.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/waitcursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace orvia {

using dataset::Dataset;

namespace {

// A credential file holds a few rows; anything much larger is no credential file.
constexpr qint64 kMaxCredentialFileBytes = 1 << 20;

// The rows of a credential file when it is one: the credential columns, every row valid.
std::optional<QList<Credential>> readCredentials(const QString &path)
{
    if (QFileInfo(path).size() > kMaxCredentialFileBytes)
        return std::nullopt;
    const dataset::Table table = dataset::loadDataPacketFile(path);
    QList<int> columns;
    for (const dataset::FieldDef &wanted : credentialFields()) {
        const auto it = std::find_if(
            table.fields.cbegin(), table.fields.cend(), [&](const dataset::FieldDef &f) {
                return f.name.compare(wanted.name, Qt::CaseInsensitive) == 0;
            });
        if (it == table.fields.cend())
            return std::nullopt;
        columns << int(it - table.fields.cbegin());
    }
    QList<Credential> out;
    for (const dataset::Record &record : table.records) {
        // A row the file's change log marks deleted is no account, as the login-file loader
        // hides it too.
        if (record.state == dataset::RowState::Deleted)
            continue;
        dataset::RowValues row;
        for (int column : columns)
            row << record.values.value(column);
        const Credential c = Credential::fromRow(row);
        if (!c.isValid())
            return std::nullopt;
        out << c;
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

QString LoginFiles::loginFilePath() const
{
    return m_environment.loginFilePath();
}

bool LoginFiles::loginFileExists() const
{
    return QFile::exists(loginFilePath());
}

void LoginFiles::loadLoginFile()
{
    Dataset *login = m_module.dataset(u"LoginCDS");
    login->close();
    login->loadFromFile(loginFilePath());
    if (!m_lastActivated.isEmpty() && !login->locate(u"loginid", m_lastActivated))
        login->first();
}

void LoginFiles::saveLoginFile()
{
    Dataset *login = m_module.dataset(u"LoginCDS");
    login->mergeChangeLog();
    saveCredentialFile(loginFilePath(), login->toTable());
}

bool LoginFiles::activateFromFile(const QString &path)
{
    ui::WaitCursor wait;
    QDir::setCurrent(m_environment.appdata);
    const std::optional<QList<Credential>> imported = readCredentials(path);
    if (!imported) {
        wait.restore();
        m_dialogs.notify(texts::importInvalid, ui::DialogIcon::Information);
        return false;
    }

    // Every earlier row of an imported account goes and the new one comes last, in one pass
    // over each list (a school's file can hold thousands of accounts).
    Dataset *login = m_module.dataset(u"LoginCDS");
    dataset::Table merged{credentialFields(), {}};
    if (loginFileExists()) {
        if (!login->isOpen())
            login->loadFromFile(loginFilePath());
        login->mergeChangeLog();
        QSet<QString> replaced;
        for (const Credential &c : *imported)
            replaced.insert(c.loginid);
        const int loginColumn = login->fieldIndex(u"loginid");
        for (const dataset::Record &r : login->toTable().records) {
            if (!replaced.contains(r.values.value(loginColumn).toString()))
                merged.records.append({dataset::RowState::Unchanged, r.values, {}});
        }
    }
    // An account twice in the file: its last row counts.
    QSet<QString> written;
    QList<dataset::Record> fresh;
    for (auto it = imported->crbegin(); it != imported->crend(); ++it) {
        if (!written.contains(it->loginid)) {
            written.insert(it->loginid);
            fresh.append({dataset::RowState::Unchanged, it->toRow(), {}});
        }
    }
    std::reverse(fresh.begin(), fresh.end());
    merged.records.append(fresh);
    login->close();
    login->loadFromTable(merged);
    saveLoginFile();
    login->last();
    m_lastActivated = login->text(u"loginid");
    wait.restore();

    m_dialogs.notify(texts::activated(login->text(u"mittnamn")), ui::DialogIcon::Information);
    if (!m_module.dataset(u"MinaAnvUppgCDS")->isOpen() && m_startSession)
        m_startSession();
    return true;
}

void LoginFiles::deactivate()
{
    if (!m_dialogs.askYesNo(texts::deactivateQuestion, ui::DialogIcon::Question))
        return;
    if (loginFileExists())
        QFile::remove(loginFilePath());
}

} // namespace orvia

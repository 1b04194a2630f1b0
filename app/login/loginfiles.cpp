#include "app/login/loginfiles.h"

#include "app/clientenvironment.h"
#include "app/login/logintexts.h"
#include "common/credentials.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/waitcursor.h"

#include <QDir>
#include <QFile>

namespace orvia {

using dataset::Dataset;

namespace {

Credential currentCredential(Dataset *ds)
{
    return {ds->text(u"loginid"),  ds->text(u"guid"),     ds->text(u"skapad"),
            ds->text(u"skapadav"), ds->text(u"mittnamn"), ds->text(u"chkkod")};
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
    Dataset *imported = m_module.dataset(u"ImportIDFCDS");
    imported->close();
    imported->loadFromFile(path);
    imported->first();
    if (imported->isEmpty() || !currentCredential(imported).isValid()) {
        wait.restore();
        m_dialogs.notify(texts::importInvalid, ui::DialogIcon::Information);
        return false;
    }

    Dataset *login = m_module.dataset(u"LoginCDS");
    if (loginFileExists()) {
        if (!login->isOpen())
            login->loadFromFile(loginFilePath());
        for (imported->first(); !imported->eof(); imported->next()) {
            const Credential c = currentCredential(imported);
            // Every earlier row of the same account goes; the new one comes last.
            for (int r = login->recordCount(); r >= 1; --r) {
                login->moveTo(r);
                if (login->text(u"loginid") == c.loginid)
                    login->remove();
            }
            login->append();
            const dataset::RowValues row = c.toRow();
            const dataset::FieldDefs &fields = credentialFields();
            for (int i = 0; i < fields.size(); ++i)
                login->setValue(fields[i].name, row[i]);
            login->post();
        }
    } else {
        login->close();
        login->loadFromFile(path);
        login->first();
    }
    saveLoginFile();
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

/*
 * Shows the pages of the role that logged in and fills the datasets behind them. open() picks the
 * role's load, which reopens datasets in a fixed order, reports progress through step() and lets
 * other parts act through optional hooks. MinaAnvUppgCDS is the first dataset in each load, and
 * the student's load takes a parameter from its row. An exception from a dataset ends the load at
 * that point and reaches the caller.
 */
#include "app/roleloader.h"

#include "app/clientenvironment.h"
#include "app/thuvudform.h"
#include "common/hooks.h"
#include "data/tclientmodule1.h"
#include "platform/ui/waitcursor.h"

#include <QAction>

namespace orvia {

using dataset::Dataset;

// Closing first makes open() load the data again, with the parameters set by then. With
// suspendControls, the bound controls stay disabled in between, and both ways out enable them
// again, so a failed open does not leave them frozen.
void RoleLoader::reopen(const char *name, bool suspendControls)
{
    Dataset *ds = m_module.dataset(QString::fromLatin1(name));
    if (suspendControls)
        ds->disableControls();
    ds->close();
    try {
        ds->open();
    } catch (...) {
        if (suspendControls)
            ds->enableControls();
        throw;
    }
    if (suspendControls)
        ds->enableControls();
}

// For data that may stay from an earlier load: an open dataset is left as it is.
void RoleLoader::openIfClosed(const char *name)
{
    Dataset *ds = m_module.dataset(QString::fromLatin1(name));
    if (!ds->isOpen())
        ds->open();
}

void RoleLoader::open(int role, const std::function<void()> &step)
{
    switch (role) {
    case 0:
        m_environment.createTemporaryFolder();
        m_window.showPagesOfRole(0);
        loadStudent(step);
        callIfSet(m_hooks.prepareSpeech);
        break;
    case 1:
        m_environment.createTemporaryFolder();
        m_window.showPagesOfRole(1);
        loadTeacher(step);
        callIfSet(m_hooks.prepareSpeech);
        callIfSet(m_hooks.openSoundStore);
        break;
    case 2:
        m_window.showPagesOfRole(2);
        m_window.action(QStringLiteral("Talinstallningar"))->setEnabled(false);
        loadAdministrator(step);
        break;
    // A role outside 0 to 2 shows no page and loads nothing.
    default:
        break;
    }
}

void RoleLoader::loadStudent(const std::function<void()> &step)
{
    reopen("MinaAnvUppgCDS");
    step();
    // Set before the reopen, which then runs with this computer's id.
    m_module.dataset(u"LjudIniCDS")->setParam(QStringLiteral("KLIENTID"), m_environment.clientId);
    reopen("LjudIniCDS");
    openIfClosed("OberPlatDefCDS");
    openIfClosed("PlatBerDefCDS");
    reopen("OberPlatIniCDS");
    reopen("PlatBerIniCDS");
    reopen("AttGoraCDS");
    if (m_module.dataset(u"AttGoraCDS")->isEmpty())
        m_module.dataset(u"AttGoraCDS")->close();
    step();
    reopen("MinLarareCDS");
    callIfSet(m_hooks.resetCompletedPage);
    reopen("MinResLogCDS");
    step();
    reopen("MinaVKSvarCDS");
    reopen("MinaZeSvarCDS");
    step();
    // Needs MinaAnvUppgCDS open, as its anvid becomes the ELEVID of the messages.
    m_module.dataset(u"ElevMeddCDS")
        ->setParam(QStringLiteral("ELEVID"), m_module.dataset(u"MinaAnvUppgCDS")->value(u"anvid"));
    reopen("ElevMeddCDS");
    for (const char *name : {"MinResLogCDS", "MinaVKSvarCDS", "MinaZeSvarCDS"})
        m_module.keys(QString::fromLatin1(name))->reset();
    step();
}

void RoleLoader::loadTeacher(const std::function<void()> &step)
{
    reopen("MinaAnvUppgCDS");
    step();
    reopen("RedMinaEleverCDS", true);
    if (m_module.dataset(u"RedMinaEleverCDS")->isEmpty())
        m_module.dataset(u"RedMinaEleverCDS")->close();
    reopen("MinaElevInloggCDS", true);
    step();
    reopen("UpplaggElevCDS", true);
    m_module.keys(u"ElevToDoCDS")->reset();
    callIfSet(m_hooks.studentPickListReset);
    step();
    reopen("GetLoginEleverCDS", true);
    openIfClosed("BokamnenCDS");
    step();
    openIfClosed("OvnPaketCDS");
    m_module.keys(u"RelOvnPaketCDS")->reset();
    callIfSet(m_hooks.packagePickListReset);
    Dataset *exercises = m_module.dataset(u"RedOvnCDS");
    // Skipped while the exercises are still open, so the word list and editor layout stay too. An
    // empty result is closed again, which makes the next load try once more.
    if (!exercises->isOpen()) {
        ui::WaitCursor wait;
        exercises->setParam(QStringLiteral("RUBURVAL"), QStringLiteral("%"));
        exercises->open();
        m_module.keys(u"RedOvnCDS")->reset();
        if (!exercises->isEmpty()) {
            reopen("RedOrdlistaCDS");
            m_module.keys(u"RedOrdlistaCDS")->reset();
            callIfSet(m_hooks.layOutExerciseEditor);
        } else {
            exercises->close();
        }
    }
    callIfSet(m_hooks.fitWordGridColumns);
    m_module.dataset(u"LjudIniCDS")->setParam(QStringLiteral("KLIENTID"), m_environment.clientId);
    reopen("LjudIniCDS");
    openIfClosed("OberPlatDefCDS");
    callIfSet(m_hooks.refreshResultLogs);
    step();
}

void RoleLoader::loadAdministrator(const std::function<void()> &step)
{
    step();
    reopen("MinaAnvUppgCDS");
    step();
    reopen("AdmLicLarareCDS");
    reopen("AdmLararInloggCDS");
    step();
    // With this second step in a row the load makes five calls, as many as the student's and the
    // teacher's.
    step();
    reopen("AdmElevInloggCDS");
    reopen("AdmGetLicLarareCDS");
    step();
}

} // namespace orvia

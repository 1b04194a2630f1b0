/*
 * Lets a teacher give a free login account to a student, issue its credentials, take the account
 * back or renew its secret. Everything acts on the current row of MinaElevInloggCDS, which the
 * grid, the combo box and the buttons share, and onAccountScrolled sets the right-hand side from
 * that row. A new holder is posted, sent with applyUpdates and read back before the issuing dialog
 * opens. Freeing and renewing need the lock code first and then a yes.
 */
#include "admin/televkontonframe.h"

#include "admin/accountrows.h"
#include "admin/admintexts.h"
#include "admin/credentialissuer.h"
#include "admin/lockfield.h"
#include "admin/tsparaelevinloggform.h"
#include "data/tclientmodule1.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::admin {

using dataset::Dataset;
namespace t = texts::admin;

namespace {

// Copies the account's identity out of the current row. Freeing and renewing take this copy
// beforehand: the old code file is named after the old loginguid, which is gone from the row once
// the account has been read back.
AccountHolder holderOf(Dataset *accounts)
{
    return {accounts->text(u"inloggid").trimmed(), accounts->text(u"loginguid"),
            accounts->text(u"namn")};
}

void refreshIfOpen(Dataset *ds)
{
    if (ds->isOpen())
        ds->refresh();
}

} // namespace

TElevKontonFrame::TElevKontonFrame(Dependencies d, QWidget *parent)
    : QWidget(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TElevKontonFrame"));
    build();

    // Made once as a child of the page and run again by each openIssuingDialog.
    m_issuing = new TSparaElevInloggForm(
        {m_d.module, m_d.issuer, m_d.codeFiles, m_d.dialogs, m_d.organisation, m_d.chooseSaveFile},
        this);

    Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    for (auto signal : {&Dataset::afterScroll, &Dataset::afterOpen, &Dataset::afterClose,
                        &Dataset::afterRefresh, &Dataset::viewReset})
        connect(accounts, signal, this, &TElevKontonFrame::onAccountScrolled);
    // The dataset may be open already, and then no signal comes to set the controls for the first
    // time.
    onAccountScrolled();
}

void TElevKontonFrame::build()
{
    Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(14);

    auto *left = new QVBoxLayout;
    auto *heading = new QLabel(t::teacherHeading, this);
    heading->setObjectName(QStringLiteral("RubrikLabel"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);
    m_grid = new ui::StyledGrid(this);
    m_grid->setObjectName(QStringLiteral("ElevInloggDBGrid"));
    m_grid->setAccessibleName(t::teacherHeading);
    showRowsIn(m_grid, accounts,
               {{QStringLiteral("beskrivning"), t::columnDescription},
                {QStringLiteral("namn"), t::columnGivenTo},
                {QStringLiteral("orgavd"), t::columnClass},
                {QStringLiteral("andringstid"), t::columnChanged}});
    m_grid->setRowTints(ui::StyledGrid::kBlueRow, ui::StyledGrid::kPaleRow);
    m_grid->setColumnWidth(0, 180);
    m_grid->setColumnWidth(1, 200);
    m_grid->setColumnWidth(2, 100);
    left->addWidget(m_grid, 1);
    layout->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("BeskrivningDBText"));
    m_description->setFont(bold);
    right->addWidget(m_description);
    m_chooseLabel = new QLabel(t::chooseStudent, this);
    m_chooseLabel->setObjectName(QStringLiteral("ValjElevLab"));
    m_chooseLabel->setToolTip(t::chooseStudentHint);
    right->addWidget(m_chooseLabel);

    // The binding switches the list on with every row; the rule switches its holder.
    auto *comboHolder = new QWidget(this);
    comboHolder->setObjectName(QStringLiteral("KontoElevPanel"));
    auto *comboLayout = new QHBoxLayout(comboHolder);
    comboLayout->setContentsMargins(0, 0, 0, 0);
    m_students = new QComboBox(comboHolder);
    m_students->setObjectName(QStringLiteral("KontoElevCombo"));
    m_students->setToolTip(t::studentComboHint);
    m_students->setMinimumWidth(260);
    m_students->setAccessibleName(t::chooseStudent);
    m_students->setAccessibleDescription(t::studentComboHint);
    comboLayout->addWidget(m_students);
    dataset::bindLookupCombo(m_students, accounts, QStringLiteral("anvid"),
                             m_d.module->dataset(u"GetLoginEleverCDS"), QStringLiteral("anvid"),
                             {QStringLiteral("namn"), QStringLiteral("orgavd")});
    // activated comes only from a choice by the user, so moving to another account, which changes
    // the shown student, does not start a gift.
    connect(m_students, &QComboBox::activated, this, &TElevKontonFrame::KontoElevComboChange);
    right->addWidget(comboHolder);

    m_issue = new QPushButton(t::issueButton, this);
    m_issue->setObjectName(QStringLiteral("SparaInloggBtn"));
    connect(m_issue, &QPushButton::clicked, this, &TElevKontonFrame::SparaInloggBtnClick);
    right->addWidget(m_issue);
    right->addSpacing(30);

    m_lock = new LockField(m_d.lockCode, t::lockHintTeacher, this);
    m_lock->setObjectName(QStringLiteral("NollStallPwEdit"));
    right->addWidget(m_lock);
    m_free = new QPushButton(t::freeAccount, this);
    m_free->setObjectName(QStringLiteral("NollStallKontotBtn"));
    m_renew = new QPushButton(t::renewCode, this);
    m_renew->setObjectName(QStringLiteral("BytNyckelBtn"));
    // unlockedChanged comes only when the text changes, so the locked state at the start is set by
    // hand.
    for (QPushButton *b : {m_free, m_renew}) {
        b->setEnabled(false);
        right->addWidget(b);
    }
    connect(m_lock, &LockField::unlockedChanged, this, [this](bool unlocked) {
        m_free->setEnabled(unlocked);
        m_renew->setEnabled(unlocked);
    });
    connect(m_free, &QPushButton::clicked, this, &TElevKontonFrame::NollStallKontotBtnClick);
    connect(m_renew, &QPushButton::clicked, this, &TElevKontonFrame::BytNyckelBtnClick);
    right->addStretch(1);
    layout->addLayout(right, 2);
}

// Three cases. Without a row, both the list and the issue button are off. On a free account the
// list is on and the button off. On a taken one the list is off, the button is on and the label
// names the holder.
void TElevKontonFrame::onAccountScrolled()
{
    Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    const bool onRow = accounts->isOpen() && accounts->currentRow() >= 0;
    m_description->setText(onRow ? accounts->text(u"beskrivning") : QString());
    const bool free = onRow && accounts->isNull(u"anvid");
    m_students->parentWidget()->setEnabled(free);
    m_issue->setEnabled(onRow && !free);
    m_chooseLabel->setText(!onRow || free ? t::chooseStudent
                                          : t::accountTakenBy(accounts->text(u"namn")));
}

// Closes the lock after one use, so the next action needs the code typed again. The buttons are
// switched off directly because clearing an already empty field sends no signal.
void TElevKontonFrame::lockButtons()
{
    m_free->setEnabled(false);
    m_renew->setEnabled(false);
    m_lock->clear();
}

void TElevKontonFrame::openIssuingDialog()
{
    m_issuing->exec();
}

// Gives the account to the student picked in the list. The binding must have put the student's
// anvid in the row by now; an empty value or one of zero or below ends the call before anything is
// sent.
void TElevKontonFrame::KontoElevComboChange()
{
    Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    if (accounts->isNull(u"anvid") || accounts->integer(u"anvid") <= 0)
        return;
    ui::WaitCursor wait;
    // An open edit has to be posted first, or changeCount would not include it.
    if (accounts->state() == Dataset::State::Edit)
        accounts->post();
    if (accounts->changeCount() == 0)
        return;
    const int refused = accounts->applyUpdates(0);
    // Both lists are read again whether or not the server agreed, so the page shows its answer,
    // and the check below looks at the account as read back.
    accounts->refresh();
    refreshIfOpen(m_d.module->dataset(u"GetLoginEleverCDS"));
    wait.restore();
    // A refused gift leaves the account free: there is nothing to hand out.
    if (refused == 0 && !accounts->isNull(u"anvid"))
        openIssuingDialog();
}

void TElevKontonFrame::SparaInloggBtnClick()
{
    openIssuingDialog();
}

// Frees the account by emptying its anvid. The lock closes as soon as the button is pressed, so a
// no to the question also costs a new entry of the code.
void TElevKontonFrame::NollStallKontotBtnClick()
{
    ui::WaitCursor wait;
    lockButtons();
    Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    if (accounts->currentRow() < 0)
        return;
    const AccountHolder old = holderOf(accounts);
    // The normal cursor has to be back while the question waits for an answer; a second wait
    // cursor covers the work after it.
    wait.restore();
    if (!m_d.dialogs->askYesNo(t::freeQuestionTeacher(old.name), ui::DialogIcon::Question))
        return;
    ui::WaitCursor working;
    accounts->edit();
    accounts->setNull(u"anvid");
    accounts->post();
    const int refused = accounts->applyUpdates(0);
    // The server gave the freed account a new secret: the code of the old one is worthless.
    if (refused == 0 && m_d.codeFiles)
        CredentialIssuer::removeCodeFile(*m_d.codeFiles, old.loginid, old.guid);
    // Reading the account back runs onAccountScrolled through the dataset's signals, which opens
    // the student list for the freed row. The pick list is read again because its choices depend
    // on who has an account.
    accounts->refresh();
    refreshIfOpen(m_d.module->dataset(u"GetLoginEleverCDS"));
    if (m_d.studentFreed)
        m_d.studentFreed();
}

// Renews the secret and goes straight on to the issuing dialog, since the student cannot log in
// until the new credentials are handed over.
void TElevKontonFrame::BytNyckelBtnClick()
{
    ui::WaitCursor wait;
    lockButtons();
    Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    if (accounts->currentRow() < 0)
        return;
    const AccountHolder old = holderOf(accounts);
    wait.restore();
    if (!m_d.dialogs->askYesNo(t::renewQuestionTeacher(old.name), ui::DialogIcon::Question))
        return;
    ui::WaitCursor working;
    // Without a new secret the dialog would hand out the old credentials, or empty ones.
    if (const Renewal renewal = renewSecret(accounts); !renewal.secret) {
        working.restore();
        m_d.dialogs->notify(renewal.failure(), ui::DialogIcon::Error);
        return;
    }
    // The copy taken before the renewal is needed here: the row now holds the new loginguid, which
    // would lead to another file name.
    if (m_d.codeFiles)
        CredentialIssuer::removeCodeFile(*m_d.codeFiles, old.loginid, old.guid);
    working.restore();
    openIssuingDialog();
}

} // namespace orvia::admin

/*
 * Runs the administrator's page, with the student accounts on the left and the teachers on the
 * right. The left side acts on the current row of AdmElevInloggCDS. The right side joins two
 * datasets: the grid shows the logins in AdmLararInloggCDS, while the fields edit the records in
 * AdmLicLarareCDS. teacherInStep tells whether both stand on the same teacher, and saving,
 * retiring, issuing and renewing for a teacher depend on it. Changes are posted locally, sent with
 * applyUpdates and then read back, and credential files for both sides go through
 * saveCredentialFile.
 */
#include "admin/thanteralarareframe.h"

#include "admin/accountrows.h"
#include "admin/admintexts.h"
#include "admin/credentialissuer.h"
#include "admin/lockfield.h"
#include "common/error.h"
#include "data/tclientmodule1.h"
#include "exports/studentexport.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/net/servermethodsclient.h"
#include "platform/speech/alertsound.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::admin {

using dataset::Dataset;
namespace t = texts::admin;

namespace {

// The same limit as in the dialog for a new teacher and in the note userNameNote under the fields.
constexpr int kMinimumNameLength = 3;

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    // Scales from the label's own size, so the heading follows the application's font: 10 points
    // become 11.5.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

// A side of the page: its heading with the count of its rows at the right; the count label.
QLabel *headingWithCount(QVBoxLayout *layout, QWidget *side, const QString &text,
                         const char *countName)
{
    auto *top = new QHBoxLayout;
    top->addWidget(heading(text, side));
    top->addStretch(1);
    // Shows "Antal: 0" until the dataset reports that it was opened or refreshed; the caller keeps
    // the returned label for that.
    auto *count = new QLabel(t::count(0), side);
    count->setObjectName(QString::fromLatin1(countName));
    top->addWidget(count);
    layout->addLayout(top);
    return count;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void refreshIfOpen(Dataset *ds)
{
    if (ds->isOpen())
        ds->refresh();
}

// Both tests are needed before a field is read: an open dataset without rows has no current row
// either.
bool onRow(const Dataset *ds)
{
    return ds->isOpen() && ds->currentRow() >= 0;
}

} // namespace

THanteraLarareFrame::THanteraLarareFrame(Dependencies d, QWidget *parent)
    : QWidget(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("THanteraLarareFrame"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(18);
    auto *left = new QWidget(this);
    auto *right = new QWidget(this);
    buildStudentSide(left);
    buildTeacherSide(right);
    layout->addWidget(left, 3);
    layout->addWidget(right, 2);

    Dataset *students = m_d.module->dataset(u"AdmElevInloggCDS");
    for (auto signal : {&Dataset::afterScroll, &Dataset::afterOpen, &Dataset::afterClose,
                        &Dataset::afterRefresh, &Dataset::viewReset})
        connect(students, signal, this, &THanteraLarareFrame::onStudentAccountScrolled);
    // The count follows loading, not scrolling, so a row added or removed locally counts once the
    // dataset has been refreshed.
    for (auto signal : {&Dataset::afterOpen, &Dataset::afterRefresh})
        connect(students, signal, this,
                [this, students] { m_studentCount->setText(t::count(students->recordCount())); });

    Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    for (auto signal : {&Dataset::afterOpen, &Dataset::afterRefresh})
        connect(teachers, signal, this,
                [this, teachers] { m_teacherCount->setText(t::count(teachers->recordCount())); });
    // After the data module's rule has moved the teacher record (it connected first).
    for (Dataset *ds : {teachers, m_d.module->dataset(u"AdmLararInloggCDS")}) {
        // Either dataset can be the first to move. Checking after each of them leaves the teacher
        // side off while only one has moved and turns it on when the other has followed.
        for (auto signal : {&Dataset::afterScroll, &Dataset::afterOpen, &Dataset::afterClose,
                            &Dataset::afterRefresh, &Dataset::viewReset})
            connect(ds, signal, this, &THanteraLarareFrame::onTeacherScrolled);
    }
    onStudentAccountScrolled();
    onTeacherScrolled();
}

void THanteraLarareFrame::buildStudentSide(QWidget *side)
{
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    m_studentCount = headingWithCount(layout, side, t::adminStudentsHeading, "AntElevkontonLabel");

    m_studentGrid = new ui::StyledGrid(side);
    m_studentGrid->setObjectName(QStringLiteral("ElevInloggDBGrid"));
    m_studentGrid->setAccessibleName(t::adminStudentsHeading);
    showRowsIn(m_studentGrid, accounts,
               {{QStringLiteral("beskrivning"), t::columnDescription},
                {QStringLiteral("namn"), t::columnAccountGivenTo},
                {QStringLiteral("namn_1"), t::columnManagedBy}});
    // Columns count from 0, so this is the managing teacher, who is changed through the list below
    // the grid and not in a cell.
    m_studentGrid->setColumnReadOnly(2);
    m_studentGrid->setColumnWidth(0, 170);
    m_studentGrid->setColumnWidth(1, 190);
    layout->addWidget(m_studentGrid, 1);

    auto *details = new QFormLayout;
    m_accountDescription = new QLabel(side);
    m_accountDescription->setObjectName(QStringLiteral("BeskrivningDBText"));
    m_accountStudent = new QLabel(side);
    m_accountStudent->setObjectName(QStringLiteral("NamnDBText"));
    details->addRow(t::columnDescription + u':', m_accountDescription);
    details->addRow(t::columnAccountGivenTo + u':', m_accountStudent);
    layout->addLayout(details);

    auto *teacherLabel = new QLabel(t::managingTeacher, side);
    teacherLabel->setToolTip(t::managingTeacherHint);
    layout->addWidget(teacherLabel);
    // The binding switches the list on with every row; the rule switches its holder.
    auto *comboHolder = new QWidget(side);
    comboHolder->setObjectName(QStringLiteral("TillhorLararePanel"));
    auto *comboLayout = new QHBoxLayout(comboHolder);
    comboLayout->setContentsMargins(0, 0, 0, 0);
    m_teachersCombo = new QComboBox(comboHolder);
    m_teachersCombo->setObjectName(QStringLiteral("TillhorLarareCombo"));
    m_teachersCombo->setToolTip(t::managingTeacherHint);
    m_teachersCombo->setMinimumWidth(260);
    m_teachersCombo->setAccessibleName(t::managingTeacher);
    comboLayout->addWidget(m_teachersCombo);
    comboLayout->addStretch(1);
    // tillhorlarare in the account holds the anvid of the managing teacher, and the list finds the
    // name and unit for it.
    dataset::bindLookupCombo(m_teachersCombo, accounts, QStringLiteral("tillhorlarare"),
                             m_d.module->dataset(u"AdmGetLicLarareCDS"), QStringLiteral("anvid"),
                             {QStringLiteral("namn"), QStringLiteral("orgavd")});
    // activated reports only the user's own choice, so scrolling between accounts sends nothing to
    // the server.
    connect(m_teachersCombo, &QComboBox::activated, this,
            &THanteraLarareFrame::TillhorLarareComboChange);
    layout->addWidget(comboHolder);
    auto *note = new QLabel(t::teachersIssueNote, side);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *actions = new QHBoxLayout;
    m_studentFile = button(t::saveStudentFile, "ElevAktFilBtn", side);
    actions->addWidget(m_studentFile);
    actions->addStretch(1);
    m_studentLock = new LockField(m_d.lockCode, t::lockHintAdminStudents, side);
    m_studentLock->setObjectName(QStringLiteral("NollStallPwEdit"));
    actions->addWidget(m_studentLock);
    m_renewStudent = button(t::renewAccountFile, "BytNyckelBtn", side);
    m_freeStudent = button(t::freeAccount, "NollStallKontotBtn", side);
    // The lock field reports only changes of its text, so the buttons must start disabled.
    for (QPushButton *b : {m_renewStudent, m_freeStudent}) {
        b->setEnabled(false);
        actions->addWidget(b);
    }
    layout->addLayout(actions);
    // What the school keeps about the student, for the student or their guardian.
    auto *out = new QHBoxLayout;
    m_exportStudent = button(t::exportStudent, "ElevExportBtn", side);
    out->addWidget(m_exportStudent);
    out->addStretch(1);
    layout->addLayout(out);
    connect(m_exportStudent, &QPushButton::clicked, this, &THanteraLarareFrame::ElevExportBtnClick);
    connect(m_studentLock, &LockField::unlockedChanged, this, [this](bool unlocked) {
        m_renewStudent->setEnabled(unlocked);
        m_freeStudent->setEnabled(unlocked);
    });
    connect(m_studentFile, &QPushButton::clicked, this, &THanteraLarareFrame::ElevAktFilBtnClick);
    connect(m_renewStudent, &QPushButton::clicked, this, &THanteraLarareFrame::BytNyckelBtnClick);
    connect(m_freeStudent, &QPushButton::clicked, this,
            &THanteraLarareFrame::NollStallKontotBtnClick);
}

void THanteraLarareFrame::buildTeacherSide(QWidget *side)
{
    Dataset *logins = m_d.module->dataset(u"AdmLararInloggCDS");
    Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    m_teacherCount = headingWithCount(layout, side, t::teachersHeading, "AntLarareLabel");

    m_teacherGrid = new ui::StyledGrid(side);
    m_teacherGrid->setObjectName(QStringLiteral("LararInloggDBGrid"));
    m_teacherGrid->setAccessibleName(t::teachersHeading);
    showRowsIn(
        m_teacherGrid, logins,
        {{QStringLiteral("namn"), t::columnName}, {QStringLiteral("orgavd"), t::columnOrgUnit}});
    m_teacherGrid->setColumnWidth(0, 200);
    layout->addWidget(m_teacherGrid, 1);

    m_teacherName = new QLabel(side);
    m_teacherName->setObjectName(QStringLiteral("LarareNamnDBText"));
    QFont bold = m_teacherName->font();
    bold.setBold(true);
    m_teacherName->setFont(bold);
    layout->addWidget(m_teacherName);

    // The three edits share this parent, so onTeacherScrolled can switch them all with one call.
    m_teacherFields = new QWidget(side);
    auto *form = new QFormLayout(m_teacherFields);
    form->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(m_teacherFields);
    m_name->setObjectName(QStringLiteral("NamnDBEdit"));
    auto *unit = new QLineEdit(m_teacherFields);
    unit->setObjectName(QStringLiteral("OrgavdDBEdit"));
    auto *mail = new QLineEdit(m_teacherFields);
    mail->setObjectName(QStringLiteral("EpostDBEdit"));
    // The fields write to the teacher record, not to the login row that the grid shows. That is
    // why they may be used only while the two are in step.
    dataset::bindLineEdit(m_name, teachers, QStringLiteral("namn"));
    dataset::bindLineEdit(unit, teachers, QStringLiteral("orgavd"));
    dataset::bindLineEdit(mail, teachers, QStringLiteral("epost"));
    form->addRow(t::userName, m_name);
    form->addRow(t::orgUnit, unit);
    form->addRow(t::email, mail);
    form->addRow(QString(), new QLabel(t::userNameNote, m_teacherFields));
    layout->addWidget(m_teacherFields);

    auto *buttons = new QHBoxLayout;
    m_saveTeacher = button(t::saveTeacher, "SparaCDSBtn", side);
    m_teacherFile = button(t::saveTeacherFile, "LarareSparaFilBtn", side);
    buttons->addWidget(m_saveTeacher);
    buttons->addWidget(m_teacherFile);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *renew = new QHBoxLayout;
    m_teacherLock = new LockField(m_d.lockCode, t::lockHintAdminTeacher, side);
    m_teacherLock->setObjectName(QStringLiteral("BytPwEdit"));
    m_renewTeacher = button(t::renewTeacherFile, "LarareBytaAktFilBtn", side);
    m_renewTeacher->setEnabled(false);
    renew->addWidget(m_teacherLock);
    renew->addWidget(m_renewTeacher);
    renew->addStretch(1);
    layout->addLayout(renew);
    // The signal's bool goes directly into setEnabled, as this lock guards a single button.
    connect(m_teacherLock, &LockField::unlockedChanged, m_renewTeacher, &QWidget::setEnabled);

    // The school's own teachers: added within the licence, retired once their students are
    // handed over; the server holds both rules.
    auto *manage = new QHBoxLayout;
    // Kept in no member because its state is not changed: adding a teacher needs no current row,
    // while retiring needs one in step.
    auto *add = button(t::newTeacher, "NyLarareBtn", side);
    m_retireTeacher = button(t::retireTeacher, "AvslutaLarareBtn", side);
    manage->addWidget(add);
    manage->addWidget(m_retireTeacher);
    manage->addStretch(1);
    layout->addLayout(manage);
    connect(add, &QPushButton::clicked, this, &THanteraLarareFrame::NyLarareBtnClick);
    connect(m_retireTeacher, &QPushButton::clicked, this,
            &THanteraLarareFrame::AvslutaLarareBtnClick);

    connect(m_saveTeacher, &QPushButton::clicked, this, &THanteraLarareFrame::SparaCDSBtnClick);
    connect(m_teacherFile, &QPushButton::clicked, this,
            &THanteraLarareFrame::LarareSparaFilBtnClick);
    connect(m_renewTeacher, &QPushButton::clicked, this,
            &THanteraLarareFrame::LarareBytaAktFilBtnClick);
}

// A free account can change its managing teacher but has no holder to issue a file or export data
// for; a taken one is the reverse, and without a row all three controls are off. The renew and
// free buttons follow the lock alone, so their handlers check the row themselves.
void THanteraLarareFrame::onStudentAccountScrolled()
{
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    const bool row = onRow(accounts);
    const bool free = row && accounts->isNull(u"anvid");
    m_accountDescription->setText(row ? accounts->text(u"beskrivning") : QString());
    m_accountStudent->setText(row ? accounts->text(u"namn") : QString());
    m_teachersCombo->parentWidget()->setEnabled(free);
    m_studentFile->setEnabled(row && !free);
    m_exportStudent->setEnabled(row && !free);
}

// Login 12 beside teacher record 12 is in step; login 12 beside record 15 is not. An empty anvid
// is ruled out first, so it cannot match through whatever number an empty field reads as.
bool THanteraLarareFrame::teacherInStep() const
{
    const Dataset *logins = m_d.module->dataset(u"AdmLararInloggCDS");
    const Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    return onRow(logins) && onRow(teachers) && !logins->isNull(u"anvid") &&
           logins->integer(u"anvid") == teachers->integer(u"anvid");
}

// Out of step, the name is cleared as well, so the page does not present a teacher that the grid's
// row does not belong to.
void THanteraLarareFrame::onTeacherScrolled()
{
    const bool inStep = teacherInStep();
    m_teacherName->setText(inStep ? m_d.module->dataset(u"AdmLicLarareCDS")->text(u"namn")
                                  : QString());
    // Edits and files would go to whichever teacher the record was left on.
    m_teacherFields->setEnabled(inStep);
    m_saveTeacher->setEnabled(inStep);
    m_retireTeacher->setEnabled(inStep);
    m_teacherFile->setEnabled(inStep);
}

// Checks again at the moment of the action, because the buttons only reflect the last signal.
// Callers stop on false; the warning has been shown by then.
bool THanteraLarareFrame::requireTeacherInStep()
{
    if (teacherInStep())
        return true;
    m_d.dialogs->notify(t::teacherNotFound, ui::DialogIcon::Warning);
    return false;
}

// Asks for a path, writes the holder's file and tells who needs a copy. False means that the
// choice of a file was cancelled. A failed write throws out of saveFile, so the message is reached
// only when the file exists.
bool THanteraLarareFrame::saveCredentialFile(const AccountHolder &holder)
{
    // organisation may be left unset and then counts as empty, but chooseSaveFile is called
    // without a test and has to be supplied.
    const QString path = m_d.chooseSaveFile(
        this, CredentialIssuer::proposedFileName(
                  holder.name, m_d.organisation ? m_d.organisation() : QString(), holder.loginid));
    if (path.isEmpty())
        return false;
    ui::WaitCursor wait;
    m_d.issuer->saveFile(holder, path);
    wait.restore();
    m_d.dialogs->notify(t::needsCopy(holder.name.trimmed()), ui::DialogIcon::Information);
    return true;
}

// Moves a free account to the teacher picked in the list. The binding must already have written
// tillhorlarare; an empty value or one of zero or below is not sent.
void THanteraLarareFrame::TillhorLarareComboChange()
{
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    if (accounts->isNull(u"tillhorlarare") || accounts->integer(u"tillhorlarare") <= 0)
        return;
    ui::WaitCursor wait;
    // changeCount below sees only posted changes, so an edit still open is posted first.
    if (accounts->state() == Dataset::State::Edit)
        accounts->post();
    if (accounts->changeCount() > 0) {
        accounts->applyUpdates(0);
        accounts->refresh();
        refreshIfOpen(m_d.module->dataset(u"AdmGetLicLarareCDS"));
        // With the focus back in the grid, the arrow keys move between accounts and do not pick
        // yet another teacher.
        m_studentGrid->setFocus();
    }
}

void THanteraLarareFrame::ElevAktFilBtnClick()
{
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    if (!onRow(accounts) || accounts->isNull(u"anvid"))
        return;
    // The trimmed inloggid also becomes part of the proposed file name, where trailing blanks from
    // the database would show.
    saveCredentialFile({accounts->text(u"inloggid").trimmed(), accounts->text(u"loginguid"),
                        accounts->text(u"namn")});
}

// Renews a student account's secret and offers to save the new file. The lock is closed before
// anything is checked or asked, so each attempt needs the code typed again, even after a no.
void THanteraLarareFrame::BytNyckelBtnClick()
{
    m_renewStudent->setEnabled(false);
    m_freeStudent->setEnabled(false);
    m_studentLock->clear();
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    if (!onRow(accounts))
        return;
    if (!m_d.dialogs->askYesNo(t::renewQuestionAdminStudent(accounts->text(u"namn")),
                               ui::DialogIcon::Question))
        return;
    ui::WaitCursor wait;
    const Renewal renewal = renewSecret(accounts);
    // The normal cursor must be back before the error message or the choice of a file waits for
    // the user.
    wait.restore();
    if (!renewal.secret) {
        m_d.dialogs->notify(renewal.failure(), ui::DialogIcon::Error);
        return;
    }
    // The file gets the secret that renewSecret read back, so it cannot be written with the old
    // one.
    const QString fresh = *renewal.secret;
    // A free account has nobody to hand a file to.
    if (!accounts->isNull(u"anvid"))
        saveCredentialFile({accounts->text(u"inloggid").trimmed(), fresh, accounts->text(u"namn")});
}

// Takes the account from its student. Only anvid is emptied; tillhorlarare is left alone, so the
// account stays with the same teacher.
void THanteraLarareFrame::NollStallKontotBtnClick()
{
    m_renewStudent->setEnabled(false);
    m_freeStudent->setEnabled(false);
    m_studentLock->clear();
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    if (!onRow(accounts))
        return;
    if (!m_d.dialogs->askYesNo(t::freeQuestionAdmin(accounts->text(u"namn")),
                               ui::DialogIcon::Question))
        return;
    ui::WaitCursor wait;
    accounts->edit();
    accounts->setNull(u"anvid");
    accounts->post();
    accounts->applyUpdates(0);
    // The refresh signals run onStudentAccountScrolled, which opens the teacher list for the freed
    // account and closes the file and export buttons.
    accounts->refresh();
}

// Saves the edited teacher record. A name that is too short stops everything before the post: "Bo"
// has two characters, so the field turns red and takes the focus, and nothing is sent.
void THanteraLarareFrame::SparaCDSBtnClick()
{
    ui::WaitCursor wait;
    if (m_name->text().size() < kMinimumNameLength) {
        // Restored before the sound, since playAndWait holds the call up until it has played.
        wait.restore();
        if (m_d.alert)
            m_d.alert->playAndWait();
        // Starts from the field's own palette so that only the background changes and the other
        // colours stay.
        QPalette red = m_name->palette();
        red.setColor(QPalette::Base, Qt::red);
        m_name->setPalette(red);
        m_name->setFocus();
        return;
    }
    // An empty palette drops the red of an earlier attempt and lets the field inherit its colours
    // again.
    m_name->setPalette(QPalette());
    if (!requireTeacherInStep())
        return;
    Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    if (teachers->state() == Dataset::State::Edit)
        teachers->post();
    // Without a recorded change there is nothing to send, and the lists need no reading.
    if (teachers->changeCount() == 0)
        return;
    teachers->applyUpdates(0);
    refreshTeacherLists();
}

// Adds a teacher from the dialog's values and moves the grid to the new login. The server decides
// whether the licence has room; a refusal is reported by applyTeacherChange and ends the call.
void THanteraLarareFrame::NyLarareBtnClick()
{
    // A supplied askNewTeacher takes the place of the built-in dialog; either way an empty result
    // means cancelled.
    const std::optional<NewTeacher> details =
        m_d.askNewTeacher ? m_d.askNewTeacher(this) : NewTeacherDialog::ask(this);
    if (!details)
        return;
    Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    ui::WaitCursor wait;
    // An edit still open on the current teacher is finished before the new row begins, and it is
    // sent in the same applyUpdates.
    if (teachers->state() == Dataset::State::Edit)
        teachers->post();
    teachers->append();
    teachers->setValue(u"namn", details->name);
    teachers->setValue(u"orgavd", details->unit);
    teachers->setValue(u"epost", details->email);
    teachers->post();
    if (!applyTeacherChange(wait))
        return;
    // Read while the new row is still the current one: the refresh loads the list again and may
    // leave another teacher current. The code above sets no anvid, so the value is whatever the
    // row holds after the server has accepted it.
    const QVariant added = teachers->value(u"anvid");
    refreshTeacherLists();
    // Moves the login list, which the grid shows, and the teacher record follows through the data
    // module's rule. The new teacher's file can then be saved at once, as the message asks.
    m_d.module->dataset(u"AdmLararInloggCDS")->locate(u"anvid", added);
    wait.restore();
    m_d.dialogs->notify(t::teacherAdded(details->name), ui::DialogIcon::Information);
}

// Retires the teacher shown, after a yes. It needs both datasets in step, because the row removed
// is the teacher record and not the login row marked in the grid.
void THanteraLarareFrame::AvslutaLarareBtnClick()
{
    if (!requireTeacherInStep())
        return;
    Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    const QString name = teachers->text(u"namn");
    if (!m_d.dialogs->askYesNo(t::retireQuestion(name), ui::DialogIcon::Question))
        return;
    ui::WaitCursor wait;
    // Half-finished edits are dropped and not posted, as the record is about to be removed.
    if (teachers->state() == Dataset::State::Edit)
        teachers->cancel();
    // Removes the row locally only; applyTeacherChange sends the removal, or brings the row back
    // when the server refuses.
    teachers->remove();
    if (applyTeacherChange(wait))
        refreshTeacherLists();
}

// Sends the pending teacher changes and turns a refusal into a message and false. The caller's
// wait cursor comes in by reference so that it can be lifted before the message opens. Other kinds
// of exception than Error pass on to the caller.
bool THanteraLarareFrame::applyTeacherChange(ui::WaitCursor &wait)
{
    Dataset *teachers = m_d.module->dataset(u"AdmLicLarareCDS");
    try {
        teachers->applyUpdates(0);
        return true;
    } catch (const Error &refused) {
        // Past the licence, or students still with the teacher: nothing changes, and the
        // server's reason is shown.
        teachers->cancelUpdates();
        wait.restore();
        m_d.dialogs->notify(refused.message(), ui::DialogIcon::Warning);
        return false;
    }
}

// Reads again the four datasets that show teachers: the records, the logins, the pick list and the
// student accounts with their managing teacher. The records come before the logins, so they are
// already fresh when the logins are read. Closed datasets stay closed.
void THanteraLarareFrame::refreshTeacherLists()
{
    for (const char *name :
         {"AdmLicLarareCDS", "AdmLararInloggCDS", "AdmGetLicLarareCDS", "AdmElevInloggCDS"})
        refreshIfOpen(m_d.module->dataset(QString::fromLatin1(name)));
}

// Fetches what the server holds about the account's student and writes it to a new folder name
// inside the folder chosen. Without a folder, or without a chooser, nothing is fetched.
void THanteraLarareFrame::ElevExportBtnClick()
{
    Dataset *accounts = m_d.module->dataset(u"AdmElevInloggCDS");
    if (!onRow(accounts) || accounts->isNull(u"anvid"))
        return;
    // Name and number are taken before the folder is asked for, so the export concerns the student
    // who was current at the click.
    const QString name = accounts->text(u"namn");
    const int student = accounts->integer(u"anvid");
    const QString parent =
        m_d.chooseFolder ? m_d.chooseFolder(this, t::exportFolderTitle) : QString();
    if (parent.isEmpty())
        return;
    ui::WaitCursor wait;
    // The server answers with JSON as text, and the parser takes UTF-8 bytes, hence the
    // conversion.
    const QJsonObject data =
        QJsonDocument::fromJson(m_d.module->serverMethods().ElevExport(student).toUtf8()).object();
    const QString folder = QDir(parent).filePath(t::exportFolderName(name, QDate::currentDate()));
    // Writes the files before the message below, which names them and the folder. An unset
    // organisation goes in as an empty text.
    exports::writeStudentExport(data, folder, m_d.organisation ? m_d.organisation() : QString());
    wait.restore();
    m_d.dialogs->notify(t::studentExported(name, QDir::toNativeSeparators(folder)),
                        ui::DialogIcon::Information);
}

// Login and secret come from the login row and the name from the teacher record; the check before
// it makes sure that both belong to one teacher.
void THanteraLarareFrame::LarareSparaFilBtnClick()
{
    if (!requireTeacherInStep())
        return;
    Dataset *logins = m_d.module->dataset(u"AdmLararInloggCDS");
    saveCredentialFile({logins->text(u"inloggid").trimmed(), logins->text(u"loginguid"),
                        m_d.module->dataset(u"AdmLicLarareCDS")->text(u"namn")});
}

// Renews the teacher's secret and offers to save the new file. As on the student side, the lock
// closes first, so a no or a failed check also uses up the typed code.
void THanteraLarareFrame::LarareBytaAktFilBtnClick()
{
    m_renewTeacher->setEnabled(false);
    m_teacherLock->clear();
    if (!requireTeacherInStep())
        return;
    Dataset *logins = m_d.module->dataset(u"AdmLararInloggCDS");
    // Taken before the renewal, so the question and the file carry the same name even if the
    // teacher record moves in between.
    const QString name = m_d.module->dataset(u"AdmLicLarareCDS")->text(u"namn");
    if (!m_d.dialogs->askYesNo(t::renewQuestionAdminTeacher(name), ui::DialogIcon::Question))
        return;
    ui::WaitCursor wait;
    const Renewal renewal = renewSecret(logins);
    wait.restore();
    if (!renewal.secret) {
        m_d.dialogs->notify(renewal.failure(), ui::DialogIcon::Error);
        return;
    }
    const QString fresh = *renewal.secret;
    // Renewing reads the login account back, which can move either dataset. The check is repeated
    // so that the new secret is not saved with an inloggid from another row.
    if (requireTeacherInStep())
        saveCredentialFile({logins->text(u"inloggid").trimmed(), fresh, name});
}

} // namespace orvia::admin

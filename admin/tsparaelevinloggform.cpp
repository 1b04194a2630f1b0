#include "admin/tsparaelevinloggform.h"

#include "admin/admintexts.h"
#include "admin/credentialissuer.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/waitcursor.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia::admin {

namespace t = texts::admin;

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // and issue credentials unasked.
    b->setAutoDefault(false);
    return b;
}

AccountHolder currentHolder(dataset::Dataset *accounts)
{
    // Only the login id is trimmed, so "anna  " gives "anna" in the credentials and in the
    // proposed file name; the other two fields go on as stored.
    return {accounts->text(u"inloggid").trimmed(), accounts->text(u"loginguid"),
            accounts->text(u"namn")};
}

} // namespace

TSparaElevInloggForm::TSparaElevInloggForm(Dependencies d, QWidget *parent)
    : QDialog(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TSparaElevInloggForm"));
    setWindowTitle(t::issueTitle);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(t::issueIntro, this);
    intro->setObjectName(QStringLiteral("InfoLabel"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *who = new QGridLayout;
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("BeskrivningLabel"));
    m_student = new QLabel(this);
    m_student->setObjectName(QStringLiteral("NamnLabel"));
    QFont bold = m_student->font();
    bold.setBold(true);
    m_description->setFont(bold);
    m_student->setFont(bold);
    who->addWidget(new QLabel(t::columnDescription + u':', this), 0, 0);
    who->addWidget(m_description, 0, 1);
    who->addWidget(new QLabel(t::columnGivenTo + u':', this), 1, 0);
    who->addWidget(m_student, 1, 1);
    who->setColumnStretch(1, 1);
    layout->addLayout(who);

    m_text = new QPlainTextEdit(this);
    m_text->setTabChangesFocus(true);
    m_text->setObjectName(QStringLiteral("KodMemo"));
    m_text->setReadOnly(true);
    m_text->setMinimumHeight(120);
    layout->addWidget(m_text, 1);

    auto *buttons = new QHBoxLayout;
    m_createCode = button(t::createCode, "SkapaKodBtn", this);
    m_saveFile = button(t::saveToFile, "SparaFilBtn", this);
    m_copy = button(t::copyText, "KopieraBtn", this);
    m_close = button(t::close, "StangBtn", this);
    for (QPushButton *b : {m_createCode, m_saveFile, m_copy})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(m_createCode, &QPushButton::clicked, this, &TSparaElevInloggForm::SkapaKodBtnClick);
    connect(m_saveFile, &QPushButton::clicked, this, &TSparaElevInloggForm::SparaFilBtnClick);
    connect(m_copy, &QPushButton::clicked, this, &TSparaElevInloggForm::KopieraBtnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

QString TSparaElevInloggForm::studentName() const
{
    return m_d.module->dataset(u"MinaElevInloggCDS")->text(u"namn");
}

void TSparaElevInloggForm::showEvent(QShowEvent *event)
{
    dataset::Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    m_description->setText(accounts->text(u"beskrivning"));
    m_student->setText(studentName());
    // Clears the previous student's code, since the same dialog can be shown again for another
    // row. Copying stays off until there is a new code to copy.
    m_text->clear();
    m_createCode->setEnabled(true);
    m_saveFile->setEnabled(true);
    m_copy->setEnabled(false);
    // With a 1000x800 window at (100, 100) the centre is (599, 499); a 560x360 dialog has its own
    // centre at (279, 179), so it moves to (320, 320).
    if (parentWidget()) // centred on the main window
        move(parentWidget()->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TSparaElevInloggForm::SkapaKodBtnClick()
{
    ui::WaitCursor wait;
    m_createCode->setEnabled(false);
    m_saveFile->setEnabled(false);
    m_text->clear();
    // This test must come before *m_d.codeFiles below, as the pointer may be null. The code button
    // stays off here, but saving a file does not use the store and is offered again.
    if (!m_d.codeFiles || !m_d.codeFiles->isOpen()) {
        wait.restore();
        m_saveFile->setEnabled(true);
        m_d.dialogs->notify(t::noSoundStore, ui::DialogIcon::Warning);
        return;
    }
    const QString name = studentName();
    const std::optional<QString> code = m_d.issuer->issueCode(
        currentHolder(m_d.module->dataset(u"MinaElevInloggCDS")), *m_d.codeFiles);
    // The code is shown only once its file is in the store: a code shown earlier could be
    // handed out although it never activates.
    if (!code) {
        // Nothing was issued: the teacher may try again or save a file instead.
        m_createCode->setEnabled(true);
        m_saveFile->setEnabled(true);
        return;
    }
    // From here both issuing buttons stay disabled, so a second click cannot issue another code
    // for the account during this showing.
    m_text->appendPlainText(t::codeHeading);
    m_text->appendPlainText(t::codeFor(name));
    m_text->appendPlainText(*code);
    m_copy->setEnabled(true);
}

void TSparaElevInloggForm::SparaFilBtnClick()
{
    dataset::Dataset *accounts = m_d.module->dataset(u"MinaElevInloggCDS");
    // Taken before the save dialog opens, so the proposed name, the saved file and the closing
    // message all concern the same account.
    const AccountHolder holder = currentHolder(accounts);
    // A missing organisation function counts as an empty name, but chooseSaveFile has no such
    // fallback and must be set.
    const QString path = m_d.chooseSaveFile(
        this, CredentialIssuer::proposedFileName(
                  holder.name, m_d.organisation ? m_d.organisation() : QString(), holder.loginid));
    // Cancelling returns before any button is touched, so the user can still choose either way.
    if (path.isEmpty())
        return;
    ui::WaitCursor wait;
    m_createCode->setEnabled(false);
    m_saveFile->setEnabled(false);
    m_d.issuer->saveFile(holder, path);
    // The wait cursor ends before the message, which would otherwise be shown under it while
    // waiting for an answer.
    wait.restore();
    m_d.dialogs->notify(t::needsCopy(holder.name), ui::DialogIcon::Information);
}

void TSparaElevInloggForm::KopieraBtnClick()
{
    // The clipboard gets the whole text, headings included. Selecting it and giving the box focus
    // shows the user what was copied.
    m_text->selectAll();
    QGuiApplication::clipboard()->setText(m_text->toPlainText());
    m_text->setFocus();
}

} // namespace orvia::admin

/*
 * Edits one account record in a modal dialog whose line edits are bound directly to the fields of
 * a dataset passed in by the caller. Showing the dialog puts an open, non-empty record into edit
 * state. OK checks the name, posts the edit and applies it, and the dialog closes only if no
 * update was refused. Cancelling goes through reject, which takes back what the dataset still
 * holds, because the dataset is not owned here and would otherwise keep the abandoned edit.
 */
#include "student/tminaanvuppgform.h"

#include "platform/dataset/dataset.h"
#include "platform/dataset/fieldbinding.h"
#include "platform/speech/alertsound.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/waitcursor.h"
#include "student/studenttexts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
namespace t = texts::student;

namespace {
// Counted after trimming: " Bo " has 2 characters left and is refused, while "Eva" has 3 and
// passes.
constexpr int kShortestName = 3;
}

TMinaAnvUppgForm::TMinaAnvUppgForm(Dependencies d, QWidget *parent)
    : QDialog(parent), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TMinaAnvUppgForm"));
    setWindowTitle(t::detailsCaption);
    setModal(true);
    Dataset *account = m_d.account;

    auto *form = new QFormLayout;
    // Builds one form row: the edit belongs to the dialog, is bound to the named field of the
    // account and is returned so that the caller can set its limits.
    const auto edit = [&](const char *name, const char *field, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        dataset::bindLineEdit(e, account, QString::fromLatin1(field));
        form->addRow(caption, e);
        return e;
    };
    m_name = edit("NamnEdit", "namn", t::detailsName);
    m_name->setMaxLength(50);
    edit("OrgAvdEdit", "orgavd", t::detailsClass)->setMaxLength(25);
    edit("EpostEdit", "epost", t::detailsEmail)->setMaxLength(100);
    QLineEdit *year = edit("FodelsearEdit", "fodelsear", t::detailsBirthYear);
    year->setMaximumWidth(70);
    // Caption and value are both kept as members because showEvent hides or shows them together,
    // depending on the role.
    m_teacherIdLabel = new QLabel(t::detailsTeacherId, this);
    m_teacherIdLabel->setObjectName(QStringLiteral("LararIdLabel"));
    m_teacherId = new QLabel(this);
    m_teacherId->setObjectName(QStringLiteral("LararIdText"));
    m_teacherId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_teacherIdLabel, m_teacherId);

    auto *note = new QLabel(t::detailsNote, this);
    note->setObjectName(QStringLiteral("NoteLabel"));

    m_ok = new QPushButton(t::ok, this);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(t::cancel, this);
    m_cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    connect(m_ok, &QPushButton::clicked, this, &TMinaAnvUppgForm::OKBtnClick);
    connect(m_cancel, &QPushButton::clicked, this, &TMinaAnvUppgForm::AvbrytBtnClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    // Must come after the layout is filled, since sizeHint takes the height from it.
    resize(420, sizeHint().height());
}

// Everything that depends on the record is read here and not in the constructor, so the same
// dialog can be shown again with fresh values. A closed or empty dataset gives an empty date and
// id, and no edit is started.
void TMinaAnvUppgForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Dataset *account = m_d.account;
    const bool open = account->isOpen() && !account->isEmpty();
    const QDateTime created = open ? account->dateTime(u"skapad") : QDateTime();
    m_status->showMessage(t::detailsCreated +
                          (created.isValid() ? QLocale(QLocale::Swedish, QLocale::Sweden)
                                                   .toString(created.date(), QLocale::ShortFormat)
                                             : QString()));
    const bool teacher = m_d.role == 1;
    m_teacherIdLabel->setVisible(teacher);
    m_teacherId->setVisible(teacher);
    m_teacherId->setText(open ? account->text(u"anvid") : QString());
    // Clears a red mark left from an earlier showing.
    markName(false);
    // Only a dataset in Browse state is switched to edit; one that is already editing keeps its
    // state.
    if (open && account->state() == Dataset::State::Browse)
        account->edit();
}

// An empty style sheet gives the edit its normal look back.
void TMinaAnvUppgForm::markName(bool wrong)
{
    m_name->setStyleSheet(wrong ? QStringLiteral("QLineEdit { background: red; }") : QString());
}

// Runs in the order check, post, apply, refresh. Each early return except the one for a closed
// dataset leaves the dialog open for another try.
void TMinaAnvUppgForm::OKBtnClick()
{
    ui::WaitCursor wait;
    Dataset *account = m_d.account;
    if (!account->isOpen()) {
        accept();
        return;
    }
    if (m_name->text().trimmed().size() < kShortestName) {
        // The sound is optional; the red field and the focus show the error without it.
        if (m_d.alert)
            m_d.alert->playAndWait();
        markName(true);
        m_name->setFocus();
        return;
    }
    markName(false);
    // The edit has to be posted before changeCount is read, so that it is counted among the
    // changes to apply.
    if (account->state() != Dataset::State::Browse)
        account->post();
    // With no changes the server is not asked at all and the dialog just closes.
    if (account->changeCount() > 0) {
        QString refusal;
        // The handler writes to the local refusal, so it must be disconnected on each way out,
        // before that variable goes out of scope.
        const auto capture =
            connect(account, &Dataset::reconcileError, this,
                    [&refusal](dataset::ReconcileError *error) { refusal = error->message; });
        int refused = 0;
        // If applying throws, the dialog stays open: the record goes back into edit state so the
        // user can go on, and the caller gets the exception.
        try {
            refused = account->applyUpdates(0);
        } catch (...) {
            disconnect(capture);
            account->edit();
            throw;
        }
        disconnect(capture);
        if (refused > 0) {
            // The refused edit is gone (the row was fetched again); the user sees why.
            wait.restore();
            // The wait cursor is lifted before this message, which needs the user's answer.
            m_d.dialogs->notify(t::detailsNotSaved + refusal, ui::DialogIcon::Warning);
            if (!account->isEmpty())
                account->edit();
            return;
        }
        // Reached only when nothing was refused; reads the data again after the save.
        account->refresh();
    }
    accept();
}

void TMinaAnvUppgForm::AvbrytBtnClick()
{
    reject();
}

// QDialog also calls this for Escape and the close box, so the undo belongs here and not in
// AvbrytBtnClick.
void TMinaAnvUppgForm::reject()
{
    Dataset *account = m_d.account;
    if (account->isOpen()) {
        // Two stages: cancel drops an edit that is not yet posted, then revertRecord takes back
        // one that was posted but not applied, for example after applyUpdates threw.
        if (account->state() != Dataset::State::Browse)
            account->cancel();
        if (!account->isEmpty() && account->rowState() != dataset::RowState::Unchanged)
            account->revertRecord();
    }
    markName(false);
    QDialog::reject();
}

} // namespace orvia

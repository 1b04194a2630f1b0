/*
 * Hands the current student over to another teacher through one editable row in OverlamnaCDS.
 * Showing the window empties the ID boxes and opens that row for the student current in
 * RedMinaEleverCDS. The button compares the two typed IDs, writes the new teacher into the row and
 * sends it, then closes the window whatever the outcome, unless an exception is thrown. Closing
 * discards unsent changes, closes the dataset and calls the owner's callback.
 */
#include "teacher/classroom/toverforelevform.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/dataset.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/waitcursor.h"
#include "teacher/classroom/classroomtexts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvia {

using dataset::Dataset;
using dataset::ReconcileError;
namespace t = texts::classroom;

TOverforElevForm::TOverforElevForm(Dependencies d, QWidget *parent)
    : QWidget(parent, Qt::Window), m_d(std::move(d))
{
    setObjectName(QStringLiteral("TOverforElevForm"));
    setWindowTitle(t::handOverCaption);
    auto *layout = new QVBoxLayout(this);
    m_student = new QLabel(this);
    m_student->setObjectName(QStringLiteral("ElevNamnLabel"));
    m_student->setTextFormat(Qt::PlainText);
    QFont bold = m_student->font();
    bold.setBold(true);
    bold.setPointSizeF(12);
    m_student->setFont(bold);
    layout->addWidget(m_student);
    for (const QString &step : t::handOverSteps) {
        auto *l = new QLabel(step, this);
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    auto *ids = new QGridLayout;
    const auto digitsOnly = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // Nine digits at most keep the number within int: 999999999 is below 2147483647, so
        // toInt() cannot overflow on it. Empty text passes the validator too, so the click handler
        // has to catch it.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
        e->setMaximumWidth(160);
        return e;
    };
    m_id = digitsOnly("LararIdEdit");
    m_repeat = digitsOnly("RepeteraEdit");
    auto *idLabel = new QLabel(t::teacherId, this);
    auto *repeatLabel = new QLabel(t::repeat, this);
    ui::labelFor(idLabel, m_id);
    ui::labelFor(repeatLabel, m_repeat);
    ids->addWidget(idLabel, 0, 0);
    ids->addWidget(m_id, 0, 1);
    ids->addWidget(repeatLabel, 1, 0);
    ids->addWidget(m_repeat, 1, 1);
    ids->setColumnStretch(2, 1);
    layout->addLayout(ids);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_handOver = new QPushButton(t::handOverButton, this);
    m_handOver->setObjectName(QStringLiteral("OverlamnaBtn"));
    m_close = new QPushButton(t::close, this);
    m_close->setObjectName(QStringLiteral("StangBtn"));
    connect(m_handOver, &QPushButton::clicked, this, &TOverforElevForm::OverlamnaBtnClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(m_handOver);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    setMinimumWidth(520);
}

void TOverforElevForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_id->clear();
    m_repeat->clear();
    Dataset *students = m_d.module->dataset(u"RedMinaEleverCDS");
    Dataset *handOver = m_d.module->dataset(u"OverlamnaCDS");
    // Closed before the student is checked, so a row opened for an earlier student cannot be
    // handed over by mistake. If no student is current it stays closed, and the button then finds
    // no row to change.
    handOver->close();
    if (!students->isOpen() || students->currentRow() < 0) {
        m_student->clear();
        return;
    }
    m_student->setText(students->text(u"namn"));
    handOver->setParam(QStringLiteral("ELEVID"), students->value(u"anvid"));
    handOver->open();
}

// Checks in order: the two texts must match, the ID must be a number above zero, and it must
// differ from the teacher the row already has. Two empty boxes match each other but fail toInt(),
// so they give the missing-ID message, as does 0.
void TOverforElevForm::OverlamnaBtnClick()
{
    Dataset *handOver = m_d.module->dataset(u"OverlamnaCDS");
    const QString id = m_id->text().trimmed();
    bool isNumber = false;
    const int teacher = id.toInt(&isNumber);
    if (id != m_repeat->text().trimmed()) {
        m_d.dialogs->notify(t::idsDiffer, ui::DialogIcon::Warning);
    } else if (!isNumber || teacher <= 0) {
        m_d.dialogs->notify(t::idMissing, ui::DialogIcon::Warning);
    } else if (handOver->isOpen() && !handOver->isEmpty() &&
               handOver->integer(u"overordnadanv") == teacher) {
        m_d.dialogs->notify(t::alreadyYours, ui::DialogIcon::Warning);
    } else if (handOver->isOpen() && !handOver->isEmpty()) {
        ui::WaitCursor wait;
        QString refusal;
        // The data module keeps a refused hand-over to send again; here it is reported and
        // taken back, so the student stays where it was.
        const auto capture =
            connect(handOver, &Dataset::reconcileError, this,
                    [&refusal](ReconcileError *error) { refusal = error->message; });
        int refused = 0;
        try {
            handOver->edit();
            handOver->setInteger(u"overordnadanv", teacher);
            handOver->post();
            if (handOver->changeCount() > 0)
                refused = handOver->applyUpdates(0);
        } catch (...) {
            // The slot writes to the local variable refusal by reference, so the connection must
            // be gone before this function is left, by exception or normally.
            disconnect(capture);
            handOver->cancelUpdates();
            throw;
        }
        disconnect(capture);
        wait.restore();
        if (refused > 0) {
            handOver->cancelUpdates();
            m_d.dialogs->notify(t::handOverRefusedPrefix + refusal, ui::DialogIcon::Warning);
        } else {
            // Read back from the server first, so the confirmation names the teacher stored there
            // and not the number typed here.
            handOver->refresh();
            m_d.dialogs->notify(
                t::handedOver(handOver->text(u"namn"), handOver->integer(u"overordnadanv")));
        }
    }
    close();
}

void TOverforElevForm::closeEvent(QCloseEvent *event)
{
    Dataset *handOver = m_d.module->dataset(u"OverlamnaCDS");
    if (handOver->isOpen()) {
        handOver->cancelUpdates(); // nothing unsent waits for a later apply
        handOver->close();
    }
    // The dataset is closed before the callback runs, so the owner's lists load again with no
    // hand-over row still open.
    QWidget::closeEvent(event);
    if (m_d.closed)
        m_d.closed();
}

} // namespace orvia

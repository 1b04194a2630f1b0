/*
 * Fills a list from a message thread, picks the text to read aloud and reports received messages
 * as seen. The marker reacts to the dataset being opened or refreshed and to the list being shown;
 * threadShown() then queues one markNow(), which edits the unseen rows through markMessagesSeen()
 * and applies them as a batch. Its three flags prevent double queuing, reaction to its own changes
 * and repeated tries after a refusal.
 */
#include "student/messagelist.h"

#include "platform/dataset/dataset.h"

#include <QDateTime>
#include <QEvent>
#include <QListWidget>
#include <QTimer>

#include <exception>

namespace orvia {

void showMessageThread(QListWidget *list, const dataset::Dataset &messages, const QVariant &me)
{
    static const QColor otherSide(223, 235, 255);
    // Cleared before the open test, so a closed dataset leaves an empty list rather than the
    // previous thread.
    list->clear();
    if (!messages.isOpen())
        return;
    const int name = messages.fieldIndex(u"namn");
    const int seen = messages.fieldIndex(u"visat");
    const int body = messages.fieldIndex(u"medtext");
    const int sent = messages.fieldIndex(u"skickatnar");
    const int from = messages.fieldIndex(u"frananv");
    for (int r = 0; r < messages.recordCount(); ++r) {
        const QDateTime when = messages.valueAt(r, sent).toDateTime();
        auto *item =
            new QListWidgetItem(messages.valueAt(r, name).toString() + QStringLiteral("   ") +
                                    when.toString(QStringLiteral("yyyy-MM-dd hh:mm")) +
                                    QStringLiteral("\n") + messages.valueAt(r, body).toString(),
                                list);
        // ItemIsUserCheckable is left out, so the check mark is shown but can't be toggled by the
        // user.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(messages.valueAt(r, seen).toBool() ? Qt::Checked : Qt::Unchecked);
        // The own messages go without the list's item background.
        const bool own = me.isValid() && messages.valueAt(r, from) == me;
        if (!own)
            item->setBackground(otherSide);
    }
    // Item and record numbers agree because the loop adds one item per record in order.
    if (messages.currentRow() >= 0)
        list->setCurrentRow(messages.currentRow());
}

QString messageToReadAloud(const dataset::Dataset &messages, int row, const QVariant &me)
{
    if (!messages.isOpen())
        return {};
    const int from = messages.fieldIndex(u"frananv");
    // A valid row is used even if the user wrote it. Otherwise the search runs from the end: with
    // writers teacher, teacher, me and row -1, record 2 is skipped and record 1 chosen.
    if (row < 0 || row >= messages.recordCount()) {
        row = -1;
        for (int r = messages.recordCount() - 1; r >= 0 && row < 0; --r) {
            if (!me.isValid() || messages.valueAt(r, from) != me)
                row = r;
        }
        if (row < 0)
            return {};
    }
    const QString body = messages.valueAt(row, messages.fieldIndex(u"medtext")).toString();
    // A blank message gives nothing to read; no older one is tried instead.
    if (body.trimmed().isEmpty())
        return {};
    return messages.valueAt(row, messages.fieldIndex(u"namn")).toString() +
           QStringLiteral(" skriver: ") + body;
}

SeenMarks markMessagesSeen(dataset::Dataset &messages, const QVariant &me)
{
    // Pending changes must stop this, because the apply and cancel below work on the whole dataset
    // and would send or drop the user's own edits too.
    if (!messages.isOpen() || !me.isValid() || messages.changeCount() > 0 ||
        messages.state() != dataset::Dataset::State::Browse)
        return SeenMarks::None;
    const int seen = messages.fieldIndex(u"visat");
    const int from = messages.fieldIndex(u"frananv");
    const int student = messages.fieldIndex(u"elevid");
    const int here = messages.currentRow();
    bool marked = false;
    for (int r = 0; r < messages.recordCount(); ++r) {
        // Written to me: to a student by anyone else, to a teacher by the student.
        const QVariant writer = messages.valueAt(r, from);
        // With student 12 and teacher 7, a message from 7 is to me when me is 12, and one from 12
        // is to me when me is 7. The elevid of the row tells which side is reading.
        const bool toMe = messages.valueAt(r, student) == me
                              ? writer != me
                              : writer == messages.valueAt(r, student);
        if (!toMe || messages.valueAt(r, seen).toBool())
            continue;
        // moveTo() counts from 1, while r and currentRow() count from 0.
        messages.moveTo(r + 1);
        messages.edit();
        messages.setInteger(u"visat", 1);
        messages.post();
        marked = true;
    }
    if (!marked)
        return SeenMarks::None;
    bool taken = false;
    // An exception counts as a refusal, so the local marks are undone in both cases.
    try {
        taken = messages.applyUpdates(0) == 0;
    } catch (const std::exception &) {
        taken = false;
    }
    if (!taken)
        messages.cancelUpdates();
    // The row count is tested again because applying or cancelling may have changed the records.
    if (here >= 0 && here < messages.recordCount())
        messages.moveTo(here + 1);
    return taken ? SeenMarks::Sent : SeenMarks::Refused;
}

MessagesSeenMarker::MessagesSeenMarker(QListWidget *list, dataset::Dataset *messages,
                                       std::function<QVariant()> me)
    : QObject(list), m_list(list), m_messages(messages), m_me(std::move(me))
{
    list->installEventFilter(this);
    // A thread fetched anew may be marked again, also after a refused mark.
    for (auto signal : {&dataset::Dataset::afterOpen, &dataset::Dataset::afterRefresh})
        connect(messages, signal, this, [this] {
            // The refusal must be cleared first, since threadShown() returns at once while it is
            // set.
            m_refused = false;
            threadShown();
        });
}

void MessagesSeenMarker::threadShown()
{
    if (m_pending || m_marking || m_refused || !m_list || !m_list->isVisible())
        return;
    m_pending = true;
    QTimer::singleShot(0, this, &MessagesSeenMarker::markNow);
}

bool MessagesSeenMarker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Show)
        threadShown();
    return QObject::eventFilter(watched, event);
}

// The list may have been hidden, emptied or destroyed since the timer was started, so the
// conditions are tested again.
void MessagesSeenMarker::markNow()
{
    m_pending = false;
    if (!m_list || !m_list->isVisible() || m_list->count() == 0 || m_refused)
        return;
    // The marks' own apply and cancel show the thread anew; that is no reason to mark again.
    m_marking = true;
    // The user is asked for now, not at construction. Assigning the result last also overrides any
    // reset of m_refused by signals raised during the call.
    m_refused = markMessagesSeen(*m_messages, m_me()) == SeenMarks::Refused;
    m_marking = false;
}

} // namespace orvia

#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QListWidget;

namespace orvia {

namespace dataset {
class Dataset;
}

// A message thread (ElevMeddCDS) into a list: the sender's name and time over the text, a
// check mark for "seen", the other side's messages on a tinted background, and the thread's
// current message selected. `me` is the logged-in user's anvid (invalid: nobody's own).
void showMessageThread(QListWidget *list, const dataset::Dataset &messages, const QVariant &me);

// What "Läs upp" says of a thread: the message in `row`, or without one the newest written to
// `me`, as "<name> skriver: <text>"; empty when there is none.
QString messageToReadAloud(const dataset::Dataset &messages, int row, const QVariant &me);

// The messages written to `me` (to a student by a teacher, to a teacher by the student), now
// shown, are marked seen and the marks sent. Marks the server does not take are dropped: the
// messages just stay unseen. Nothing is marked while the thread has a change of its own.
enum class SeenMarks { None, Sent, Refused };
SeenMarks markMessagesSeen(dataset::Dataset &messages, const QVariant &me);

// Marks the thread seen once its list is on screen: when the list is shown and whenever the
// thread is shown anew while it is. The marks go out after the event loop returns, so a
// page that rebuilds its list from the dataset's signals is never re-entered. After a refusal
// nothing is marked until the thread is fetched again.
class MessagesSeenMarker : public QObject {
    Q_OBJECT
public:
    MessagesSeenMarker(QListWidget *list, dataset::Dataset *messages, std::function<QVariant()> me);

    void threadShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markNow();

    QPointer<QListWidget> m_list;
    dataset::Dataset *m_messages;
    std::function<QVariant()> m_me;
    bool m_pending = false;
    bool m_marking = false;
    bool m_refused = false;
};

} // namespace orvia

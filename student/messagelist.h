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

// The messages the other side wrote, now shown to `me`, are marked seen and the marks sent.
// A mark the server does not take is dropped: the message just stays unseen.
void markMessagesSeen(dataset::Dataset &messages, const QVariant &me);

// Marks the thread seen once its list is on screen: when the list is shown and whenever the
// thread is shown anew while it is. The marks go out after the event loop returns, so a
// page that rebuilds its list from the dataset's signals is never re-entered.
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
};

} // namespace orvia

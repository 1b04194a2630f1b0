#pragma once

#include <QVariant>

class QListWidget;

namespace orvia {

namespace dataset {
class Dataset;
}

// A message thread (ElevMeddCDS) into a list: the sender's name and time over the text, a
// check mark for "seen", the other side's messages on a tinted background, and the thread's
// current message selected. `me` is the logged-in user's anvid (invalid: nobody's own).
void showMessageThread(QListWidget *list, const dataset::Dataset &messages, const QVariant &me);

} // namespace orvia

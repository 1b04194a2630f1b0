#include "student/messagelist.h"

#include "platform/dataset/dataset.h"

#include <QDateTime>
#include <QListWidget>

namespace orvia {

void showMessageThread(QListWidget *list, const dataset::Dataset &messages, const QVariant &me)
{
    static const QColor otherSide(223, 235, 255);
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
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(messages.valueAt(r, seen).toBool() ? Qt::Checked : Qt::Unchecked);
        // The own messages go without the list's item background.
        const bool own = me.isValid() && messages.valueAt(r, from) == me;
        if (!own)
            item->setBackground(otherSide);
    }
    if (messages.currentRow() >= 0)
        list->setCurrentRow(messages.currentRow());
}

} // namespace orvia

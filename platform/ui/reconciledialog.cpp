/*
 * Asks the user what to do with a refused row and turns the answer into a ReconcileAction. The
 * dialog lives on the stack of choose() and owns its widgets as children, so nothing outlives the
 * call. The message, a read-only table of the row and a list of radio buttons are filled in from
 * the error before exec() blocks, and the checked button is read afterwards.
 */
#include "platform/ui/reconciledialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvia::ui {

std::optional<dataset::ReconcileAction>
StandardReconcileDialog::choose(const dataset::ReconcileError &error)
{
    using dataset::ReconcileAction;
    QDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("UpdateErrorDialog"));
    dialog.setWindowTitle(QStringLiteral("Update Error"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *message = new QLabel(error.message, &dialog);
    message->setWordWrap(true);
    layout->addWidget(message);

    // The refused row: field, the value sent, the value it had.
    auto *table = new QTableWidget(int(error.fields.size()), 3, &dialog);
    table->setHorizontalHeaderLabels({QStringLiteral("Field Name"),
                                      QStringLiteral("Modified Value"),
                                      QStringLiteral("Original Value")});
    for (int i = 0; i < error.fields.size(); ++i) {
        table->setItem(i, 0, new QTableWidgetItem(error.fields[i].name));
        // value(i) gives an empty value when there is no entry for i, so a field without a new or
        // old value shows a blank cell.
        table->setItem(i, 1, new QTableWidgetItem(error.values.value(i).toString()));
        table->setItem(i, 2, new QTableWidgetItem(error.original.value(i).toString()));
    }
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table);

    auto *group = new QButtonGroup(&dialog);
    // A button's id is its index in this list. The order here therefore sets the order on screen
    // as well as the mapping back: id 2 is Merge.
    const QList<QPair<QString, ReconcileAction>> actions{
        {QStringLiteral("Skip"), ReconcileAction::Skip},
        {QStringLiteral("Abort"), ReconcileAction::Abort},
        {QStringLiteral("Merge"), ReconcileAction::Merge},
        {QStringLiteral("Correct"), ReconcileAction::Correct},
        {QStringLiteral("Cancel"), ReconcileAction::Cancel},
        {QStringLiteral("Refresh"), ReconcileAction::Refresh}};
    for (int i = 0; i < actions.size(); ++i) {
        auto *button = new QRadioButton(actions[i].first, &dialog);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // Skip is checked from the start and the group is exclusive, so checkedId() is a valid index
    // below.
    group->button(0)->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The Cancel button gives no answer, whereas the Cancel radio button confirmed with OK returns
    // ReconcileAction::Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return actions[group->checkedId()].second;
}

} // namespace orvia::ui

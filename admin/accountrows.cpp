/*
 * Shows a dataset in a grid without editing, and replaces the secret of a login account.
 * renewSecret() posts an empty loginguid, sends it, rereads the row and returns a Renewal that
 * tells how far it got, which failure() turns into a message.
 */
#include "admin/accountrows.h"

#include "admin/admintexts.h"
#include "platform/ui/styledgrid.h"

#include <QHeaderView>

namespace orvia::admin {

using dataset::Dataset;

void showRowsIn(ui::StyledGrid *grid, Dataset *rows,
                QList<dataset::DatasetTableModel::Column> columns)
{
    auto *model = new dataset::DatasetTableModel(rows, std::move(columns), grid);
    grid->setModel(model);
    model->followSelection(grid->selectionModel());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
}

QString Renewal::failure() const
{
    return applied ? texts::admin::renewUnread : texts::admin::renewFailed;
}

Renewal renewSecret(Dataset *accounts)
{
    Renewal r;
    const QString loginid = accounts->text(u"inloggid").trimmed();
    const QString old = accounts->text(u"loginguid");
    accounts->edit();
    accounts->setText(u"loginguid", QString());
    accounts->post();
    if (accounts->applyUpdates(0) > 0) {
        if (accounts->changeCount() > 0)
            accounts->cancelUpdates();
        return r;
    }
    r.applied = true;
    accounts->refresh();
    // The refresh can leave another row current, so the account is looked up again by its id
    // before the secret is read.
    if (accounts->text(u"inloggid").trimmed() != loginid && !accounts->locate(u"inloggid", loginid))
        return r;
    const QString fresh = accounts->text(u"loginguid");
    // A blank or unchanged value counts as unread and leaves the secret unset.
    if (!fresh.trimmed().isEmpty() && fresh != old)
        r.secret = fresh;
    return r;
}

} // namespace orvia::admin

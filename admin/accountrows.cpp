#include "admin/accountrows.h"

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

std::optional<QString> renewSecret(Dataset *accounts)
{
    const QString loginid = accounts->text(u"inloggid").trimmed();
    const QString old = accounts->text(u"loginguid");
    accounts->edit();
    accounts->setText(u"loginguid", QString());
    accounts->post();
    if (accounts->applyUpdates(0) > 0) {
        if (accounts->changeCount() > 0)
            accounts->cancelUpdates();
        return std::nullopt;
    }
    accounts->refresh();
    if (accounts->text(u"inloggid").trimmed() != loginid && !accounts->locate(u"inloggid", loginid))
        return std::nullopt;
    const QString fresh = accounts->text(u"loginguid");
    if (fresh.trimmed().isEmpty() || fresh == old)
        return std::nullopt;
    return fresh;
}

} // namespace orvia::admin

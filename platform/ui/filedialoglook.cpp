#include "platform/ui/filedialoglook.h"

#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

namespace orvia::ui {

void fitFileDialog(QFileDialog &dialog)
{
    QSize size(860, 540);
    if (const QScreen *screen =
            dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    dialog.resize(size.expandedTo(dialog.minimumSizeHint()));

    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return; // a dialog of the desktop's own
    QHeaderView *header = details->header();
    constexpr int dateColumn = 3;
    if (header->count() <= dateColumn)
        return;
    // The widest digits of a date in the form the dialog shows it, with room for the padding.
    const QString sample = QLocale::system().toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58)),
                                                      QLocale::ShortFormat);
    const int wanted = details->fontMetrics().horizontalAdvance(sample) + 24;
    header->resizeSection(dateColumn, std::max(header->sectionSize(dateColumn), wanted));
    // The names take what the other columns leave.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

} // namespace orvia::ui

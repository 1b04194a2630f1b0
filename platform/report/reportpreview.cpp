/*
 * Shows a report in Qt's print preview dialog and adds a PDF button to its toolbar. Whenever the
 * dialog asks for pages, for the screen or for the real print job, the same handler paints the
 * report afresh through print. The PDF button goes another way, through exportPdf, and does not
 * use the dialog's printer. The handlers refer to showPreview's own arguments and locals, which
 * works because the dialog runs modally inside that function.
 */
#include "platform/report/reportpreview.h"

#include "platform/ui/waitcursor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QToolBar>

namespace orvia::report {

namespace {

// Notes an Escape anywhere in the program while a job is painted.
class EscapeWatch : public QObject {
public:
    EscapeWatch() { qApp->installEventFilter(this); }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    bool pressed = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Stays set once seen, so each painting needs a watch of its own. The key is
            // swallowed, as it would otherwise also close the preview dialog.
            pressed = true;
            return true;
        }
        return false;
    }
};

} // namespace

QString printAbandonedText()
{
    return QStringLiteral("Avbryter utskriften!");
}

QString previewTitle(const Report &report)
{
    return QStringLiteral("Förhandsgranskning - ") + captionOf(report);
}

QString pdfButtonText()
{
    return QStringLiteral("Spara som PDF");
}

void showPreview(const Report &report, const PreviewServices &services, QWidget *parent)
{
    // Declared before the dialog, which keeps a pointer to it and so has to be destroyed first.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(report.orientation);
    printer.setDocName(report.name);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(report.name);
    dialog.setWindowTitle(previewTitle(report));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *p) {
        ui::WaitCursor wait;
        EscapeWatch escape;
        const bool finished = print(report, *p, [&] {
            // Painting keeps the event loop from running, so without this call the key press would
            // not reach the watch. It runs before every row.
            QCoreApplication::processEvents();
            return escape.pressed;
        });
        if (!finished && services.notify) {
            wait.restore();
            services.notify(printAbandonedText());
        }
    });
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        // First on the bar: a bar wider than a small screen folds its last buttons away.
        auto *pdf = new QAction(pdfButtonText(), bar);
        pdf->setObjectName(QStringLiteral("PdfExport"));
        // On an empty bar value(0) is null and the action is simply appended. Otherwise the former
        // first action is now at index 1, and the separator goes in front of it.
        bar->insertAction(bar->actions().value(0), pdf);
        if (QAction *first = bar->actions().value(1))
            bar->insertSeparator(first);
        QObject::connect(pdf, &QAction::triggered, &dialog, [&] {
            if (!services.choosePdfFile)
                return;
            const QString path = services.choosePdfFile(&dialog, pdfFileNameFor(report));
            if (path.isEmpty())
                return;
            {
                // The block ends the wait cursor before the file is opened.
                ui::WaitCursor wait;
                exportPdf(report, path, services.pdfInfo);
            }
            if (services.openFile)
                services.openFile(path);
        });
    }
    // Qt's own fields on the preview's bar say nothing to a screen reader.
    for (QLineEdit *field : dialog.findChildren<QLineEdit *>()) {
        // The field inside the zoom box is told from the page number field by its parent, which is
        // a combo box.
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(qobject_cast<QComboBox *>(field->parentWidget())
                                         ? QStringLiteral("Förstoring")
                                         : QStringLiteral("Sida"));
    }
    for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
        if (box->accessibleName().isEmpty())
            box->setAccessibleName(QStringLiteral("Förstoring"));
    }
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        // Buttons that show only an icon take their tool tip as name, or their object name when
        // there is no tip.
        if (button->accessibleName().isEmpty() && button->text().isEmpty())
            button->setAccessibleName(button->toolTip().isEmpty() ? button->objectName()
                                                                  : button->toolTip());
    }
    dialog.exec();
}

} // namespace orvia::report

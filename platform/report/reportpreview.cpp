/*
 * Shows a report in a modal print preview and adds a PDF button to its toolbar. The dialog asks
 * for pages through paintRequested, both for the preview and for the printer, and print() paints
 * them while EscapeWatch listens for an abandon. The PDF button bypasses the dialog's printer: it
 * gets a path from the services, exports the report anew, then hands the file on to be opened.
 */
#include "platform/report/reportpreview.h"

#include "platform/ui/waitcursor.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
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
            // Consumed, so the same Escape does not also close the preview dialog.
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
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(report.orientation);
    printer.setDocName(report.name);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(report.name);
    dialog.setWindowTitle(previewTitle(report));
    // Capturing by reference holds because exec() below blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *p) {
        ui::WaitCursor wait;
        EscapeWatch escape;
        const bool finished = print(report, *p, [&] {
            // Painting keeps the event loop from turning; without this call the key press would
            // not reach the filter and pressed would stay false.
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
        // On an empty bar value(0) is null and the button is simply appended. Otherwise the former
        // first action is now at index 1 and gets the separator before it.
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
                ui::WaitCursor wait;
                exportPdf(report, path, services.pdfInfo);
            }
            if (services.openFile)
                services.openFile(path);
        });
    }
    dialog.exec();
}

} // namespace orvia::report

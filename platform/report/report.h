#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace orvia::report {

// One piece of text on a report line. Values are plain text: nothing in them is read as a
// template, so quotes and braces print as they are.
struct Cell {
    QString text;
    bool bold = false;
    bool italic = false;
    QColor color; // invalid: black
    Qt::Alignment alignment = Qt::AlignLeft;

    static Cell plain(const QString &text)
    {
        Cell c;
        c.text = text;
        return c;
    }
    static Cell strong(const QString &text)
    {
        Cell c = plain(text);
        c.bold = true;
        return c;
    }
    static Cell redItalic(const QString &text)
    {
        Cell c = plain(text);
        c.italic = true;
        c.color = QColor(Qt::red);
        return c;
    }
};
using Line = QList<Cell>;

struct Column {
    QString header;
    int weight = 1; // share of the line's width
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The footer the list reports share: "Orvia Programmen, <organisation>".
QString sharedFooter(const QString &organisation);

// A banded report: a title band on the first page (lines of cells side by side, a logo at its
// right), a column header on every page, one data line per row, and a footer on every page
// with the report's own footer text, the time of printing and the page number.
struct Report {
    QString name; // the report's declared name, e.g. "VkResultatReport"
    // What people call the printout ("Felstavade ord - Tove Test"): the preview's title and the
    // name a PDF of it is offered under. Empty: the first line of the title band.
    QString caption;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QImage logo;
    QList<Line> titleBand;
    QList<Column> columns;
    QList<Line> rows;
    // Rows (by index) that start a new page, and rows whose cells flow across the whole width
    // as the title band's do (a heading or a legend between the data lines).
    QList<int> pageBreaksBefore;
    QList<int> flowingRows;
    QString footer;     // the footer's text before " - <date>  <time>"; see sharedFooter
    QString footerNote; // a further text in the middle of every page's footer; may be empty
};

// The document properties of an exported file.
struct DocumentInfo {
    QString title;
    QString author;
    QString subject;
};

// Paints a report onto any paged device: the preview's, a printer or a PDF writer, so all
// three look alike. `stop` is asked between lines; true abandons the rest.
class ReportRenderer {
public:
    explicit ReportRenderer(const Report &report,
                            QDateTime printedAt = QDateTime::currentDateTime());

    // Returns the number of pages painted, or -1 when stopped.
    int paint(QPagedPaintDevice &device, const std::function<bool()> &stop = {}) const;
    // The footer's left text for this printing.
    QString footerText() const;

private:
    const Report &m_report;
    QDateTime m_printedAt;
};

// The report's caption, or the first line of its title band when it declares none.
QString captionOf(const Report &report);
// A file name for the report's PDF: its caption without the characters file systems refuse,
// and ".pdf".
QString pdfFileNameFor(const Report &report);

// Writes the report as a PDF with the given properties; the text stays extractable.
// Throws orvia::Error when the file cannot be written.
void exportPdf(const Report &report, const QString &path, const DocumentInfo &info,
               QDateTime printedAt = QDateTime::currentDateTime());

// Prints on the printer; Escape while printing asks `stop`. False when the job was abandoned.
bool print(const Report &report, QPrinter &printer, const std::function<bool()> &stop = {});

} // namespace orvia::report

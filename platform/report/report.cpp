/*
 * Lays a report out on a paged device and paints it in one pass, page after page. exportPdf and
 * print differ only in the device they hand to ReportRenderer::paint, so the layout is decided in
 * one place. paint sets the page layout, measures the fonts on that device, asks columnBoxes once
 * for the column edges and then works downwards with a running y: title band, column header, rows,
 * footer. The renderer keeps a reference to the report, which must therefore outlive it. captionOf
 * and pdfFileNameFor name the printout and do not touch the painting.
 */
#include "platform/report/report.h"

#include "common/error.h"
#include "platform/report/pdfinfo.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <numeric>

namespace orvia::report {

namespace {

constexpr double kMarginMm = 15;
constexpr double kFontPt = 9;
constexpr double kTitlePt = 11;

// Everything in device pixels of the page being painted.
struct Page {
    QRectF area; // inside the margins
    // Height of one text row: 1.35 times the height of the kFontPt font on the device.
    double line = 0;
    // Pixels per millimetre, taken from the vertical resolution and used for both directions.
    double mm = 0;
};

// Measuring and drawing both get their font here; if they differed, text that was measured to fit
// would be cut when drawn.
QFont fontFor(const Cell &cell, double points)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(cell.bold);
    f.setItalic(cell.italic);
    return f;
}

// Cuts text that is too wide with an ellipsis, never wraps it. The box width is rounded down to
// whole pixels first, so callers that want a text whole must give the box a little more than the
// text's measured width.
void drawCell(QPainter &p, const QRectF &box, const Cell &cell, double points)
{
    p.setFont(fontFor(cell, points));
    p.setPen(cell.color.isValid() ? cell.color : QColor(Qt::black));
    const QString text = p.fontMetrics().elidedText(cell.text, Qt::ElideRight, int(box.width()));
    p.drawText(box, int(cell.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

// Left edges and widths of the columns across `width`. Each column first gets what its widest
// text (the heading in bold, or a data cell) needs; what is left over is shared out by weight.
// When the needs do not fit, only the widest columns give way, so a date, a figure or a heading
// prints whole and a long title is cut.
QList<QPair<double, double>> columnBoxes(const Report &report, QPaintDevice &device, double left,
                                         double width, double padding)
{
    const QList<Column> &columns = report.columns;
    const int n = int(columns.size());
    QList<double> need(n, 0.0);
    QHash<int, QFontMetricsF> metrics; // by bold and italic
    // Measured with the target device's metrics, because a width on screen says nothing about one
    // at printer resolution. Colour does not affect width, so at most four fonts are kept.
    const auto widthOf = [&](const Cell &cell) {
        const int style = (cell.bold ? 1 : 0) | (cell.italic ? 2 : 0);
        auto it = metrics.find(style);
        if (it == metrics.end())
            it = metrics.insert(style, QFontMetricsF(fontFor(cell, kFontPt), &device));
        return it->horizontalAdvance(cell.text);
    };
    for (int c = 0; c < n; ++c)
        need[c] = widthOf(Cell::strong(columns[c].header));
    // A flowing row runs across all columns, so its long texts must not widen the column they
    // happen to start in.
    for (int r = 0; r < report.rows.size(); ++r) {
        if (report.flowingRows.contains(r))
            continue;
        const Line &line = report.rows[r];
        for (int c = 0; c < std::min(n, int(line.size())); ++c)
            need[c] = std::max(need[c], widthOf(line[c]));
    }
    // cellBox takes the padding off again on both sides; the extra pixel makes up for the rounding
    // down in drawCell.
    for (double &w : need)
        w += 2 * padding + 1;

    QList<double> widths = need;
    double total = 0;
    for (const double w : need)
        total += w;
    // Room to spare: with width 100, needs 20 and 30 and weights 1 and 4, the 50 left over is
    // split 10 and 40, giving 30 and 70. A weight below 1 counts as 1.
    if (total <= width) {
        int weights = 0;
        for (const Column &c : columns)
            weights += std::max(c.weight, 1);
        for (int c = 0; c < n; ++c)
            widths[c] += (width - total) * std::max(columns[c].weight, 1) / std::max(weights, 1);
    } else {
        // The narrowest needs first, each as long as it is within an equal share of what is
        // left; the columns left over share the rest equally, cut.
        QList<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return need[a] < need[b]; });
        // With width 100 and needs 20, 30 and 90: 20 is within 100/3, 30 is within 80/2, but 90
        // exceeds the remaining 50, so the widths become 20, 30 and 50. `open` equals n - k and is
        // at least 1 wherever it divides.
        double room = width;
        int open = n;
        int k = 0;
        for (; k < n && need[order[k]] <= room / open; ++k) {
            room -= need[order[k]];
            --open;
        }
        for (; k < n; ++k)
            widths[order[k]] = room / open;
    }
    QList<QPair<double, double>> boxes;
    double x = left;
    for (const double w : widths) {
        boxes.append({x, w});
        x += w;
    }
    return boxes;
}

// A column's text stays clear of both neighbours: a right-aligned figure beside a left-aligned
// name otherwise reads as one word.
QRectF cellBox(const QPair<double, double> &column, double y, const Page &page)
{
    // Must stay equal to the padding paint passes to columnBoxes, or the widths reserved there no
    // longer match the space the text gets.
    const double padding = 1.5 * page.mm; // as columnBoxes counts it
    return {column.first + padding, y, column.second - 2 * padding, page.line};
}

} // namespace

// The time is fixed here, so every page of one printing carries the same time in its footer.
ReportRenderer::ReportRenderer(const Report &report, QDateTime printedAt)
    : m_report(report), m_printedAt(std::move(printedAt))
{}

QString sharedFooter(const QString &organisation)
{
    return QStringLiteral("Orvia Programmen, ") + organisation;
}

// The locale is named outright so that the date does not follow the computer's own settings.
QString ReportRenderer::footerText() const
{
    const QLocale locale(QLocale::Swedish, QLocale::Sweden);
    return m_report.footer + QStringLiteral(" - ") +
           locale.toString(m_printedAt.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
           locale.toString(m_printedAt.time(), QStringLiteral("HH:mm:ss"));
}

// A report without rows still gives one page with its footer, and the result is then 1.
int ReportRenderer::paint(QPagedPaintDevice &device, const std::function<bool()> &stop) const
{
    // This has to come before the painter begins, since the drawing area read below follows from
    // the orientation and margins. The device keeps its own paper size.
    QPageLayout layout = device.pageLayout();
    layout.setOrientation(m_report.orientation);
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm));
    device.setPageLayout(layout);

    QPainter p;
    if (!p.begin(&device))
        throw Error(QStringLiteral("Utskriften kunde inte startas."));
    Page page;
    // The painter's origin is the inner corner of the margins, so only the size of this rectangle
    // is used; adding its position would count the margins twice.
    const QRect full = device.pageLayout().paintRectPixels(device.logicalDpiX());
    page.area = QRectF(0, 0, full.width(), full.height());
    page.mm = device.logicalDpiY() / 25.4;
    p.setFont(fontFor({}, kFontPt));
    page.line = QFontMetricsF(p.font(), &device).height() * 1.35;

    const double footerTop = page.area.bottom() - page.line;
    const auto boxes =
        columnBoxes(m_report, device, page.area.left(), page.area.width(), 1.5 * page.mm);
    int number = 1;

    // Reads `number` when it is called, so a page's footer has to be drawn before the count goes
    // up.
    const auto footer = [&] {
        // A pen of width 0 is one pixel wide at any resolution.
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(QPointF(page.area.left(), footerTop - page.mm),
                   QPointF(page.area.right(), footerTop - page.mm));
        const QRectF box(page.area.left(), footerTop, page.area.width(), page.line);
        drawCell(p, box, Cell::plain(footerText()), kFontPt - 1);
        if (!m_report.footerNote.isEmpty()) {
            // Right of the middle, clear of the page number.
            Cell note = Cell::plain(m_report.footerNote);
            note.alignment = Qt::AlignRight;
            drawCell(p, box.adjusted(box.width() / 2, 0, -box.width() / 8, 0), note, kFontPt - 1);
        }
        Cell pageCell = Cell::plain(QStringLiteral("Sida: %1").arg(number));
        pageCell.alignment = Qt::AlignRight;
        drawCell(p, box, pageCell, kFontPt - 1);
    };
    // Returns the y where the first row goes, one millimetre below the rule.
    const auto header = [&](double y) {
        for (int c = 0; c < m_report.columns.size(); ++c) {
            Cell h = Cell::strong(m_report.columns[c].header);
            h.alignment = m_report.columns[c].alignment;
            drawCell(p, cellBox(boxes[c], y, page), h, kFontPt);
        }
        p.setPen(QPen(Qt::black, 0));
        p.drawLine(QPointF(page.area.left(), y + page.line),
                   QPointF(page.area.right(), y + page.line));
        return y + page.line + page.mm;
    };

    // Title band.
    double y = page.area.top();
    double logoWidth = 0;
    if (!m_report.logo.isNull()) {
        // The logo is always 18 mm high and keeps its proportions: an image of 400 by 200 becomes
        // 36 mm wide, and the title lines give up 39 mm with the gap.
        const double h = 18 * page.mm;
        const double w = h * m_report.logo.width() / std::max(1, m_report.logo.height());
        p.drawImage(QRectF(page.area.right() - w, y, w, h), m_report.logo);
        logoWidth = w + 3 * page.mm;
    }
    // A flowing line: each cell as wide as its text, wrapping where the line is full.
    const auto flow = [&](const Line &line, double y, double points, double width) {
        // The row height follows the font size, so an 11 pt title line is 11/9 as high as a 9 pt
        // one. A line without any text still moves y down by this much.
        const double h = page.line * points / kFontPt;
        double x = 0;
        for (const Cell &cell : line) {
            if (cell.text.isEmpty())
                continue;
            // The added millimetre keeps drawCell from cutting a text that fits; a cell wider than
            // the whole line is held to the line and cut.
            const double w = std::min(
                QFontMetricsF(fontFor(cell, points), &device).horizontalAdvance(cell.text) +
                    page.mm,
                width);
            // With width 100 and cells of 40, 30 and 35 mm, the third would start at 78 and end at
            // 113, so it moves down. Asking for x > 0 keeps an overlong first cell from leaving an
            // empty line above it.
            if (x > 0 && x + w > width) {
                x = 0;
                y += h;
            }
            drawCell(p, QRectF(page.area.left() + x, y, w, h), cell, points);
            x += w + 4 * page.mm;
        }
        return y + h;
    };
    const double titleWidth = page.area.width() - logoWidth;
    for (int l = 0; l < m_report.titleBand.size(); ++l)
        y = flow(m_report.titleBand[l], y, l == 0 ? kTitlePt : kFontPt, titleWidth);
    // The title lines may be lower than the logo; the columns start below whichever reaches
    // further down.
    if (!m_report.logo.isNull())
        y = std::max(y, page.area.top() + 18 * page.mm);
    y += 2 * page.mm;

    if (!m_report.columns.isEmpty())
        y = header(y);
    // Keeps a page break asked for before row 0 from leaving a first page without rows. It need
    // not be reset on a new page, because a row is always painted there before the next check.
    bool lineOnPage = false;
    for (int index = 0; index < m_report.rows.size(); ++index) {
        const Line &row = m_report.rows[index];
        if (stop && stop()) {
            p.end();
            return -1;
        }
        // Rows end at least 2 mm above the footer text, which leaves 1 mm to the rule drawn over
        // it.
        if (y + page.line > footerTop - 2 * page.mm ||
            (lineOnPage && m_report.pageBreaksBefore.contains(index))) {
            footer();
            device.newPage();
            ++number;
            y = header(page.area.top());
        }
        lineOnPage = true;
        if (m_report.flowingRows.contains(index)) {
            y = flow(row, y, kFontPt, page.area.width());
            continue;
        }
        // Cells beyond the last column are not painted, and a short row leaves its remaining
        // columns blank.
        for (int c = 0; c < row.size() && c < boxes.size(); ++c) {
            Cell cell = row[c];
            // Left is a cell's default and is taken as "not set", so the column decides; any other
            // alignment on the cell wins.
            if (cell.alignment == Qt::AlignLeft)
                cell.alignment = m_report.columns[c].alignment;
            drawCell(p, cellBox(boxes[c], y, page), cell, kFontPt);
        }
        y += page.line;
    }
    footer();
    p.end();
    return number;
}

void exportPdf(const Report &report, const QString &path, const DocumentInfo &info,
               QDateTime printedAt)
{
    {
        // The writer lives in a block of its own so that it is gone, and the file closed, before
        // addDocumentInfo appends to that file.
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(info.title);
        writer.setCreator(QStringLiteral("Orvia"));
        ReportRenderer(report, std::move(printedAt)).paint(writer);
    }
    // The writer knows only a title and a creator; author and subject follow as an update.
    addDocumentInfo(path, info);
}

bool print(const Report &report, QPrinter &printer, const std::function<bool()> &stop)
{
    const int pages = ReportRenderer(report).paint(printer, stop);
    // Only a stop gives a negative count; a painter that cannot start throws instead, so false
    // means abandoned and nothing else.
    if (pages < 0) {
        printer.abort();
        return false;
    }
    return true;
}

// Falls back from the caption to the first title line and then to the report's name. An absent
// title band, or a first line of blank cells, leads to the name.
QString captionOf(const Report &report)
{
    if (!report.caption.trimmed().isEmpty())
        return report.caption.trimmed();
    QStringList first;
    for (const Cell &cell : report.titleBand.value(0))
        first << cell.text.trimmed();
    const QString line = first.join(u' ').trimmed();
    return line.isEmpty() ? report.name : line;
}

// "Ord: a/b" becomes "Ord- a-b.pdf". The 80 characters do not include the extension.
QString pdfFileNameFor(const Report &report)
{
    QString name;
    for (const QChar c : captionOf(report)) {
        const bool refused =
            c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c);
        name += refused ? u'-' : c;
    }
    name = name.simplified().left(80).trimmed();
    while (name.startsWith(u'.') || name.startsWith(u'-'))
        name.remove(0, 1);
    return (name.isEmpty() ? QStringLiteral("utskrift") : name) + QStringLiteral(".pdf");
}

} // namespace orvia::report

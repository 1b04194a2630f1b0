/*
 * Checks reports from their definition to the finished file: small reports are written as PDF into
 * temporary folders and read back with the command-line tools pdftotext and pdfinfo, which must be
 * installed. Text, page count, document properties and word positions are thus judged from the
 * file itself. Other tests stop painting and printing part-way through a callback, and drive the
 * modal preview from a timer that fires while the dialog is open. The last one writes no PDF and
 * looks only at the file name derived from a report.
 */
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace orvia::report {
namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Waits at most 30 s and does not look at the outcome. A tool that cannot be started yields an
    // empty string, which then shows up as a failed text match in the caller.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Giving the same number to -f and -l limits the output to one page, counted from 1, and the final
// "-" sends it to standard output. With -layout the cells of a row stay side by side, in the order
// the row patterns expect.
QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                             QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// Row i carries its own number in each cell, so row 7 reads "7 ord7 fel7" and a lost or mixed-up
// row can be told from its text. The row count decides how many pages or stop checks a test gets.
Report sample(int rows)
{
    Report r;
    r.name = QStringLiteral("ProvRapport");
    r.orientation = QPageLayout::Landscape;
    r.footer = sharedFooter(QStringLiteral("Åby skola"));
    // Values are text, never templates.
    r.titleBand = {{Cell::strong(QStringLiteral("Elev \"Kalle\" {namn} [markning] - Resultat"))},
                   {Cell::plain(QStringLiteral("Antal svar: %1").arg(rows))}};
    r.columns = {{QString(), 1, Qt::AlignRight},
                 {QStringLiteral("Rätt svar"), 5},
                 {QStringLiteral("Stavat ord"), 5}};
    for (int i = 1; i <= rows; ++i)
        r.rows.append({Cell::strong(QString::number(i)),
                       Cell::plain(QStringLiteral("ord%1").arg(i)),
                       Cell::redItalic(QStringLiteral("fel%1").arg(i))});
    return r;
}

TEST(Report, APdfHoldsItsPropertiesAndEveryLineAsTextOnNumberedPages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rapport.pdf"));
    // A fixed time makes the footer predictable down to the second.
    const QDateTime printed(QDate(2026, 3, 4), QTime(10, 11, 12));
    exportPdf(sample(120), pdf,
              {QStringLiteral("Orvia programmen"), QStringLiteral("Orvia"),
               QStringLiteral("PDF export för Åsa")},
              printed);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // The line break at the end of the pattern makes sure that the property stops there, with
    // nothing after the expected value.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Orvia programmen\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Orvia\n"))));
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Subject:\\s+PDF export för Åsa\n"))));
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int count = pages.captured(1).toInt();
    EXPECT_GT(count, 1);
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch());
    // pdfinfo gives width before height, so a larger first figure means a page lying on its side.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()); // landscape

    const QString first = pageText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Elev \"Kalle\" {namn} [markning] - Resultat")));
    // The text layout joins the footer's two spaces; the footer itself keeps them.
    EXPECT_TRUE(first.contains(QRegularExpression(
        QStringLiteral("Orvia Programmen, Åby skola - 2026-03-04\\s+10:11:12"))));
    const Report r = sample(1);
    EXPECT_EQ(ReportRenderer(r, printed).footerText(),
              QStringLiteral("Orvia Programmen, Åby skola - 2026-03-04  10:11:12"));
    EXPECT_TRUE(first.contains(QStringLiteral("Sida: 1")));
    // Gathered over all pages, because a row may land on any of them.
    QString all;
    for (int page = 1; page <= count; ++page) {
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Rätt svar"))) << "header on page " << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Sida: %1").arg(page)));
        all += text;
    }
    EXPECT_FALSE(pageText(pdf, 2).contains(QStringLiteral("Antal svar"))); // title once
    for (int i = 1; i <= 120; ++i) {
        // arg() fills in every %1, so row 1 looks for "1 ord1 fel1". The word boundaries and the
        // spaces between the cells keep it from being satisfied by "11 ord11 fel11".
        EXPECT_TRUE(
            all.contains(QRegularExpression(QStringLiteral("\\b%1\\s+ord%1\\s+fel%1\\b").arg(i))))
            << i;
    }
}

TEST(Report, PaintingStopsWhenAskedAndSaysSo)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("stopped.pdf")));
    int asked = 0;
    const Report r = sample(200);
    // The callback answers no 50 times and yes on the 51st call. A count of exactly 51 shows that
    // paint() does not ask again once it has been told to stop, and -1 is how it reports the stop.
    EXPECT_EQ(ReportRenderer(r).paint(writer, [&] { return ++asked > 50; }), -1);
    EXPECT_EQ(asked, 51);
}

TEST(Report, APrintJobStoppedByEscapeIsAbandoned)
{
    QTemporaryDir dir;
    const Report r = sample(200);
    for (const bool stopped : {false, true}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("job%1.pdf").arg(stopped)));
        int asked = 0;
        // In the first round && skips the counter, so the job is never stopped and print() must
        // return true. In the second the 11th question stops it and print() must return false. The
        // flag also names the files, job0.pdf and job1.pdf.
        EXPECT_EQ(print(r, printer, [&] { return stopped && ++asked > 10; }), !stopped);
    }
    // The last row is there, so the job that was left alone ran to its end.
    EXPECT_TRUE(run(QStringLiteral("pdftotext"),
                    {dir.filePath(QStringLiteral("job0.pdf")), QStringLiteral("-")})
                    .contains(QStringLiteral("fel200")));
}

TEST(Report, ThePreviewExportsAPdfAndOpensIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.pdf"));
    PreviewServices services;
    services.pdfInfo = {QStringLiteral("Orvia programmen"), QStringLiteral("Orvia"),
                        QStringLiteral("PDF export")};
    QString suggested;
    // Takes the place of the file dialog: it notes the name offered and answers with a path in the
    // temporary folder.
    services.choosePdfFile = [&](QWidget *, const QString &name) {
        suggested = name;
        return path;
    };
    QStringList opened;
    // Only notes the path, so no viewer is started during the test.
    services.openFile = [&](const QString &p) { opened << p; };
    QString previewName, title, firstOnBar;
    QTimer poll;
    poll.setInterval(20);
    // Runs inside the preview's event loop, where the test body cannot act. Ticks do nothing until
    // the dialog is the active modal widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        // Stopped before the export is triggered, so that a further tick cannot start a second one
        // if events are handled meanwhile.
        poll.stop();
        previewName = preview->objectName();
        title = preview->windowTitle();
        // Name and text are joined with '|' so that one comparison covers both; without a filled
        // toolbar the string stays empty and the comparison fails.
        if (auto *toolBar = preview->findChild<QToolBar *>();
            toolBar && !toolBar->actions().isEmpty())
            firstOnBar = toolBar->actions().first()->objectName() + u'|' +
                         toolBar->actions().first()->text();
        if (auto *pdf = preview->findChild<QAction *>(QStringLiteral("PdfExport")))
            pdf->trigger();
        // Closes the dialog so that showPreview() returns and the checks below it can run.
        preview->reject();
    });
    // Must be started before showPreview(), which holds this function until the dialog is closed.
    poll.start();
    Report report = sample(3);
    report.caption = QStringLiteral("Felstavade ord - Tove Test");
    showPreview(report, services, nullptr);
    EXPECT_EQ(previewName, QStringLiteral("ProvRapport"));
    EXPECT_EQ(title, QStringLiteral("Förhandsgranskning - Felstavade ord - Tove Test"));
    // First on the bar, where a small screen cannot fold it away.
    EXPECT_EQ(firstOnBar, QStringLiteral("PdfExport|Spara som PDF"));
    EXPECT_EQ(suggested, QStringLiteral("Felstavade ord - Tove Test.pdf"));
    EXPECT_EQ(opened, QStringList{path});
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                    .contains(QStringLiteral("fel3")));
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("PDF export")));
}

TEST(Report, AFigureAndTheNameBesideItStayApart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    Report r;
    r.name = QStringLiteral("FelstavadeReport");
    r.orientation = QPageLayout::Landscape;
    // A right-aligned column directly before a left-aligned one is the tight spot: "F5" and "12"
    // end at the edge where "Elev" and "Tove" begin.
    r.columns = {{QStringLiteral("Datum"), 3},
                 {QStringLiteral("Rätt svar"), 3},
                 {QStringLiteral("Vis.tid"), 2, Qt::AlignRight},
                 {QStringLiteral("F5"), 1, Qt::AlignRight},
                 {QStringLiteral("Elev"), 3}};
    r.rows = {{Cell::plain(QStringLiteral("2026-12-14")), Cell::plain(QStringLiteral("skola")),
               Cell::plain(QStringLiteral("100")), Cell::plain(QStringLiteral("12")),
               Cell::plain(QStringLiteral("Tove Test"))}};
    exportPdf(r, path, {});
    // Where each word stands on the page, in points.
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Gives the left or right edge of a word, from xMin or xMax. The pattern spans the whole
    // element, so "12" does not match inside the date, and "Tove" is asked for alone because the
    // tool lists words one by one. A word not found fails the test and yields 0.
    const auto edge = [&](const QString &word, bool left) {
        const QRegularExpression re(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
                           "yMax=\"[0-9.]+\">") +
            QRegularExpression::escape(word) + QStringLiteral("</word>"));
        const QRegularExpressionMatch m = re.match(boxes);
        EXPECT_TRUE(m.hasMatch()) << word.toStdString() << "\n" << boxes.toStdString();
        return m.captured(left ? 1 : 2).toDouble();
    };
    // At least two millimetres (5.7 points) between a figure and the name after it.
    EXPECT_GE(edge(QStringLiteral("Elev"), true) - edge(QStringLiteral("F5"), false), 5.7);
    // A point is 1/72 inch, so two millimetres are 2 / 25.4 * 72 = 5.67 points.
    EXPECT_GE(edge(QStringLiteral("Tove"), true) - edge(QStringLiteral("12"), false), 5.7);
}

// The result-log printouts cut the date to "2026-12-09 0…" and the headings to "Med.…" and
// "Bes.…": columns are sized from what they hold, and only a long text gives way.
TEST(Report, DatesFiguresAndHeadingsPrintWholeAndOnlyALongTextIsCut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs.pdf"));
    Report r;
    r.name = QStringLiteral("ElevLoggarReport");
    r.columns = {{QStringLiteral("Datum"), 4},
                 {QStringLiteral("Pgm"), 1, Qt::AlignRight},
                 {QStringLiteral("Övning"), 6},
                 {QStringLiteral("Pres."), 2},
                 {QStringLiteral("Svar"), 2, Qt::AlignRight},
                 {QStringLiteral("Rätt"), 2, Qt::AlignRight},
                 {QStringLiteral("Med.tid"), 2, Qt::AlignRight},
                 {QStringLiteral("Bes.tid"), 2, Qt::AlignRight}};
    // The one cell meant to be too wide; the short title in the same column must still come out
    // whole.
    const QString longTitle = QStringLiteral(
        "Vanliga ord med dubbelteckning och sj-ljud i långa meningar, del tre av fem, repetition");
    r.rows = {{Cell::plain(QStringLiteral("2026-12-09 08:15")), Cell::plain(QStringLiteral("1")),
               Cell::plain(QStringLiteral("Sj-ljudet")), Cell::plain(QStringLiteral("Visuell")),
               Cell::plain(QStringLiteral("20")), Cell::plain(QStringLiteral("18")),
               Cell::plain(QStringLiteral("1250")), Cell::plain(QStringLiteral("12345"))},
              {Cell::plain(QStringLiteral("2026-12-10 13:40")), Cell::plain(QStringLiteral("2")),
               Cell::plain(longTitle), Cell::plain(QStringLiteral("Auditiv / Visuell")),
               Cell::plain(QStringLiteral("8")), Cell::plain(QStringLiteral("8")),
               Cell::plain(QStringLiteral("90")), Cell::plain(QStringLiteral("7"))}};
    exportPdf(r, path, {});
    const QString text = pageText(path, 1);
    for (const char *whole : {"2026-12-09 08:15", "2026-12-10 13:40", "Med.tid", "Bes.tid",
                              "Auditiv / Visuell", "12345", "Sj-ljudet"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(whole))) << whole << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(longTitle)) << "a portrait page has no room for all of it";
    // The first 20 characters, "Vanliga ord med dubb", must survive: the text loses its end, not
    // its beginning.
    EXPECT_TRUE(text.contains(longTitle.left(20))) << text.toStdString();
}

TEST(Report, APdfIsOfferedUnderTheCaptionAsAFileName)
{
    // The name comes from the caption, else from the title line, else from the report's name; a
    // caption of blanks counts as none. Characters such as / : " < | > ? * each become a dash, so
    // "3/4" gives "3-4". Leading dots and dashes are dropped, which turns "../../etc/passwd" into
    // "etc-passwd", while trailing dashes stay.
    const struct {
        QString caption;
        QString titleLine;
        QString file;
    } cases[] = {
        {QStringLiteral("Resultatloggar - Tove Test"),
         {},
         QStringLiteral("Resultatloggar - Tove Test.pdf")},
        {{},
         QStringLiteral("Övning - Dagens läsning"),
         QStringLiteral("Övning - Dagens läsning.pdf")},
        {QStringLiteral("Fel: 3/4 \"rätt\" <A|B>?*"),
         {},
         QStringLiteral("Fel- 3-4 -rätt- -A-B---.pdf")},
        {QStringLiteral("../../etc/passwd"), {}, QStringLiteral("etc-passwd.pdf")},
        {QStringLiteral("  \t "), {}, QStringLiteral("ProvRapport.pdf")},
    };
    for (const auto &c : cases) {
        Report r;
        r.name = QStringLiteral("ProvRapport");
        r.caption = c.caption;
        // Without a title line the band stays empty, so the blank caption has only the report's
        // name to fall back on.
        if (!c.titleLine.isEmpty())
            r.titleBand = {{Cell::strong(c.titleLine)}};
        EXPECT_EQ(pdfFileNameFor(r), c.file) << c.caption.toStdString();
    }
}

} // namespace
} // namespace orvia::report

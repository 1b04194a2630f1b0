#pragma once

#include "platform/report/report.h"

#include <QProcess>
#include <QTemporaryDir>

namespace orvia::testing {

// The text of a PDF file, as pdftotext lays it out.
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report exported as a PDF with the program's properties and read back with pdftotext;
// with ORVIA_SCREENSHOTS set its first page is also saved there as <pngStem>-1.png.
inline QString exportedPdfText(const report::Report &r, const QString &pngStem)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    report::exportPdf(r, pdf,
                      {QStringLiteral("Orvia programmen"), QStringLiteral("Orvia"),
                       QStringLiteral("PDF export")});
    if (const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS"); !shots.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), pdf, shots + u'/' + pngStem});
    return pdfText(pdf);
}

} // namespace orvia::testing

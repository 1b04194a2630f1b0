#pragma once

#include "platform/report/report.h"

#include <functional>

class QWidget;

namespace orvia::report {

// What showing a report needs from the program: where a PDF goes, and how it is opened.
struct PreviewServices {
    DocumentInfo pdfInfo;
    // The path for the PDF, offered under `suggestedName`; empty: cancelled.
    std::function<QString(QWidget *parent, const QString &suggestedName)> choosePdfFile;
    // Says where the PDF went and opens it.
    std::function<void(const QString &path)> openFile;
    std::function<void(const QString &text)> notify;
};

// The preview window over one report, with print and PDF export; modal.
void showPreview(const Report &report, const PreviewServices &services, QWidget *parent);

// The text said when printing is abandoned with Escape.
QString printAbandonedText();
// The preview window's title for a report.
QString previewTitle(const Report &report);
// The preview's button that saves the report as a PDF.
QString pdfButtonText();

} // namespace orvia::report

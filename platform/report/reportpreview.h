#pragma once

#include "platform/report/report.h"

#include <functional>

class QWidget;

namespace orvia::report {

// What showing a report needs from the program: where a PDF goes, and how it is opened.
struct PreviewServices {
    DocumentInfo pdfInfo;
    std::function<QString(QWidget *parent)> choosePdfFile; // empty: cancelled
    std::function<void(const QString &path)> openFile;
    std::function<void(const QString &text)> notify;
};

// The preview window over one report, with print and PDF export; modal.
void showPreview(const Report &report, const PreviewServices &services, QWidget *parent);

// The text said when printing is abandoned with Escape.
QString printAbandonedText();

} // namespace orvia::report

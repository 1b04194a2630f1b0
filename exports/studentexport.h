#pragma once

#include "platform/report/report.h"

#include <QJsonObject>
#include <QString>

// What the school hands out when it is asked for the data it keeps about a student: the
// server's operator command and the administrator's page write the same three files.
namespace orvia::exports {

struct StudentExportFiles {
    QString json, readme, pdf;
};

// student.json (the data as the server gives it), README.md (every field explained) and
// results.pdf (the result logs as a printout) in `folder`, made if missing; the folder and files
// are readable by their owner only. The PDF needs a QGuiApplication. Throws orvia::Error.
StudentExportFiles writeStudentExport(const QJsonObject &data, const QString &folder,
                                      const QString &organisation);

// The result logs of the data as a report.
report::Report studentResultsReport(const QJsonObject &data, const QString &organisation);

// The README that goes with an export, field by field.
QString studentExportReadme();

} // namespace orvia::exports

#pragma once

#include "server/ops/studentrecords.h"

#include <QString>

namespace orvia::server {

// An export of one student's data into a folder of its own: student.json, README.md and
// results.pdf, the result logs as a printout. The PDF needs a QGuiApplication.
struct StudentExport {
    QString json, readme, pdf;
};
StudentExport exportStudent(StudentRecords &records, const QString &folder,
                            const QString &organisation);

} // namespace orvia::server

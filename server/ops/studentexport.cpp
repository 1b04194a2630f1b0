/*
 * Writes one student's records to a folder as JSON, a readme and a PDF of the result logs. The
 * records are collected once, and both the JSON and the report are made from that one object, so
 * they show the same data. resultsReport sorts and lays out the logs, and the PDF comes from the
 * report library.
 */
#include "server/ops/studentexport.h"

#include "common/error.h"
#include "common/programnames.h"
#include "platform/report/report.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <sys/stat.h>

namespace orvia::server {
namespace {

// The conditions run from left to right: the mode is narrowed before the first byte is written,
// and the file takes its place at `path` only with the commit. A failure at any step gives the
// same error.
void writePrivately(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0 ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// A null prints as an empty cell, so that it does not look like a measured 0.
QString whole(const QJsonValue &v)
{
    return v.isNull() ? QString() : QString::number(v.toInteger());
}

report::Report resultsReport(const QJsonObject &all, const QString &organisation)
{
    const QJsonObject student = all.value(QStringLiteral("student")).toObject();
    const QString name = student.value(QStringLiteral("namn")).toString();
    report::Report r;
    r.name = QStringLiteral("ElevExportReport");
    r.caption = QStringLiteral("Resultatloggar - %1").arg(name);
    r.titleBand = {{report::Cell::strong(r.caption)},
                   {report::Cell::plain(student.value(QStringLiteral("orgavd")).toString())}};
    const auto right = Qt::AlignRight;
    // The cells of a row are appended below in this same order, so a column added or moved here
    // needs the same change there.
    r.columns = {{QStringLiteral("Datum"), 3},          {QStringLiteral("Program"), 3},
                 {QStringLiteral("Övning"), 7},         {QStringLiteral("Svar"), 1, right},
                 {QStringLiteral("Rätt"), 1, right},    {QStringLiteral("Med.tid"), 2, right},
                 {QStringLiteral("Bes.tid"), 2, right}, {QStringLiteral("Poäng"), 1, right}};
    QList<QJsonObject> logs;
    for (const QJsonValue &value : all.value(QStringLiteral("results")).toArray())
        logs.append(value.toObject());
    // Comparing the texts gives time order, because the ISO form puts the year first and has fixed
    // widths, as long as they share one time offset. A log without a date comes first, and logs of
    // equal date keep the order they had.
    std::stable_sort(logs.begin(), logs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("datum")).toString() <
               b.value(QStringLiteral("datum")).toString();
    });
    for (const QJsonObject &log : logs) {
        const auto figure = [&](const char *field) {
            report::Cell c = report::Cell::plain(whole(log.value(QLatin1String(field))));
            c.alignment = right;
            return c;
        };
        // A missing date gives an invalid QDateTime, which prints as an empty cell.
        const QDateTime when =
            QDateTime::fromString(log.value(QStringLiteral("datum")).toString(), Qt::ISODateWithMs);
        r.rows.append(
            {report::Cell::plain(when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
             report::Cell::plain(programs::name(log.value(QStringLiteral("pgm")).toInt())),
             report::Cell::plain(log.value(QStringLiteral("rubrik")).toString()), figure("gjorda"),
             figure("antratt"), figure("medtid"), figure("totbestid"), figure("point")});
    }
    r.footer = report::sharedFooter(organisation);
    return r;
}

} // namespace

StudentExport exportStudent(StudentRecords &records, const QString &folder,
                            const QString &organisation)
{
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot make the folder %1").arg(folder));
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    // The folder's mode was set just above, before any of the files is written into it.
    const QDir dir(folder);
    StudentExport e{dir.filePath(QStringLiteral("student.json")),
                    dir.filePath(QStringLiteral("README.md")),
                    dir.filePath(QStringLiteral("results.pdf"))};
    const QJsonObject all = records.collect();
    writePrivately(e.json, QJsonDocument(all).toJson(QJsonDocument::Indented));
    writePrivately(e.readme, studentExportReadme().toUtf8());
    const report::Report r = resultsReport(all, organisation);
    // The PDF does not pass through writePrivately, so its mode is narrowed in a step of its own
    // once the file is there.
    report::exportPdf(r, e.pdf, {report::captionOf(r), QStringLiteral("Orvia"), r.caption});
    ::chmod(QFile::encodeName(e.pdf).constData(), S_IRUSR | S_IWUSR);
    return e;
}

} // namespace orvia::server

/*
 * Turns the JSON data about one student into three files in a folder: the data itself, a text that
 * explains its fields and a PDF of the result logs. writeStudentExport runs the steps in order and
 * gets the PDF's contents from studentResultsReport, which only shapes data and touches no file.
 * Both work from the same JSON object, so the PDF is a subset of what the JSON file holds. No
 * state is kept between calls.
 */
#include "exports/studentexport.h"

#include "common/error.h"
#include "common/privatefile.h"
#include "common/programnames.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <sys/stat.h>

namespace orvia::exports {

namespace {

// A JSON null becomes an empty cell, while a field that is absent altogether is undefined rather
// than null and prints as 0. A stored 12 prints as "12".
QString whole(const QJsonValue &v)
{
    return v.isNull() ? QString() : QString::number(v.toInteger());
}

} // namespace

// Missing keys are harmless here: Qt returns empty objects, strings and arrays for them, so data
// without results still gives a report with its title, columns and footer but no rows.
report::Report studentResultsReport(const QJsonObject &all, const QString &organisation)
{
    const QJsonObject student = all.value(QStringLiteral("student")).toObject();
    const QString name = student.value(QStringLiteral("namn")).toString();
    report::Report r;
    r.name = QStringLiteral("ElevExportReport");
    r.caption = QStringLiteral("Resultatloggar - %1").arg(name);
    // Two title lines, the caption in strong type and the student's class under it. The caption
    // has to be set before this, since it is reused here.
    r.titleBand = {{report::Cell::strong(r.caption)},
                   {report::Cell::plain(student.value(QStringLiteral("orgavd")).toString())}};
    const auto right = Qt::AlignRight;
    // The order of these eight columns is a contract with the row built further down, which lists
    // its cells by position. Add, move or remove a column in both places.
    r.columns = {{QStringLiteral("Datum"), 3},          {QStringLiteral("Program"), 3},
                 {QStringLiteral("Övning"), 7},         {QStringLiteral("Svar"), 1, right},
                 {QStringLiteral("Rätt"), 1, right},    {QStringLiteral("Med.tid"), 2, right},
                 {QStringLiteral("Bes.tid"), 2, right}, {QStringLiteral("Poäng"), 1, right}};
    QList<QJsonObject> logs;
    for (const QJsonValue &value : all.value(QStringLiteral("results")).toArray())
        logs.append(value.toObject());
    // The dates are compared as text, which gives time order as long as they share one ISO layout:
    // "2024-03-01T09:05" comes before "2024-03-01T10:00". Logs with equal dates keep the order
    // they had in the data, and a log without a date sorts first.
    std::stable_sort(logs.begin(), logs.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("datum")).toString() <
               b.value(QStringLiteral("datum")).toString();
    });
    for (const QJsonObject &log : logs) {
        // Builds a right-aligned number cell from one field of the current log. It holds the log
        // by reference, so it is only usable within this turn of the loop.
        const auto figure = [&](const char *field) {
            report::Cell c = report::Cell::plain(whole(log.value(QLatin1String(field))));
            c.alignment = right;
            return c;
        };
        // Text that is no ISO date gives an invalid QDateTime, which formats to an empty string,
        // so the date cell stays blank and the row is still printed.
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

// The returned struct carries the full paths of the files. An error thrown on the way ends the
// export at that step, and files already written stay in the folder.
StudentExportFiles writeStudentExport(const QJsonObject &all, const QString &folder,
                                      const QString &organisation)
{
    // Comes first because the three files are created inside this folder.
    makePrivateFolder(folder);
    const QDir dir(folder);
    StudentExportFiles e{dir.filePath(QStringLiteral("student.json")),
                         dir.filePath(QStringLiteral("README.md")),
                         dir.filePath(QStringLiteral("results.pdf"))};
    writePrivateFile(e.json, QJsonDocument(all).toJson(QJsonDocument::Indented));
    writePrivateFile(e.readme, studentExportReadme().toUtf8());
    const report::Report r = studentResultsReport(all, organisation);
    // The exporter gets a path and writes the PDF itself, not through writePrivateFile, so the
    // owner-only mode (0600) is set by the chmod that follows. That has to come second, since it
    // needs a file to act on.
    report::exportPdf(r, e.pdf, {report::captionOf(r), QStringLiteral("Orvia"), r.caption});
    ::chmod(QFile::encodeName(e.pdf).constData(), S_IRUSR | S_IWUSR);
    return e;
}

QString studentExportReadme()
{
    // A fixed text that does not look at the data, so a field added to or renamed in the export
    // must be changed here by hand. In the raw string every line break and leading space ends up
    // in the file, and a closing parenthesis followed directly by a double quote would end it
    // early.
    return QStringLiteral(R"(# A student's data from Orvia

`student.json` holds everything the school's Orvia server keeps about one student, as it was
when it was exported (`exported`, UTC). Times are local to the school unless they end in `Z`.
`results.pdf` lists the same result logs as the program's "Resultatloggar" printout.

- `student`: the account (`anvandare`): `anvid` its number, `namn` name, `orgavd` class,
  `fodelsear` year of birth, `epost` e-mail, `overordnadanv` the responsible teacher's number,
  `overlamnadav` who last handed the student over, `skapad` created, `senastinloggad` last
  login, `anvguid` the account's identifier, `licid` the school's licence, `roll` 0 (student).
- `loginAccounts`: the login accounts the student holds (`inloggning`): `inloggid` the login
  name, `beskrivning` a description, `tillhorlarare` the teacher who manages it, `andringstid`
  last changed, `misslyckade` failed logins since the last good one. The secret is left out.
- `sessions`: the student's logins to the server (`sessioner`): when (`skapad`, `senast`), from
  which computer (`compname`, `winver`, `appdata`, `klientver`, `scrw`, `scrh`). The session
  token is left out.
- `messages`: messages to and from the student (`meddelanden`): `frananv` the sender's number,
  `medtext` the text, `skickatnar` sent, `visat` 1 once the other side saw it.
- `toDo`: the to-do list (`elevtodo`): `ovnid` the exercise, `ordning` its place.
- `results`: every result log (`resloggar`): `datum` when trained, `pgm` the program (1 spelling,
  2 reading, 3–6 the other exercise types), `rubrik` the exercise, `gjorda` answers, `antratt`
  right answers, `medtid` mean display time (ms), `totbestid` total decision time (ms), `point`
  the score, `rattat` corrected, `f4`–`f6` key presses, `kommentar`, `presval` presentation. Each
  log carries its answers: `spellingAnswers` (`vksvar`: `rattsvar` the right spelling, `elevsvar`
  the student's, `vistid` display time, and one 0/1 column per error category, e.g.
  `dubbelteckning`, `omkastning`) or `readingAnswers` (`zesvar`: `visat` the word shown,
  `rattsvar`/`elevsvar`, their positions, `beslutstid` decision time, and the categories).
- `speechSettings` (`ljudini`), `presentationSettings` (`oberplatini`) and `displaySettings`
  (`platberini`): rows made under the student's login — voice, speed and volume; presentation
  times and time pressure; fonts, colours, spacing and contrast per program.
- `readBy`: who read the student's data (`granskning`): `tid` when, `lasare` the reader's
  account number, `lasarroll` 1 teacher or 2 administrator, `dataset` what was read.
)");
}

} // namespace orvia::exports

/*
 * Turns an ExercisePrintout into a report with a title band, a label column followed by the word
 * columns, and one row for each word. The program number decides both the report's name and how
 * many word columns it has, and lineLabel() supplies the label of each row.
 */
#include "teacher/viewer/exercisereport.h"

#include "teacher/viewer/viewertexts.h"

namespace orvia::viewer {

namespace t = texts::viewer;

QString lineLabel(int row)
{
    // Rows 0 and 1 give T1 and T2, row 2 gives 1 and row 3 gives 2.
    return row < 2 ? QStringLiteral("T%1").arg(row + 1) : QString::number(row - 1);
}

report::Report buildExerciseReport(const ExercisePrintout &e)
{
    report::Report r;
    const bool spelling = e.program == 1;
    r.name = spelling ? QStringLiteral("VisaVKOvnReport") : QStringLiteral("VisaZeOvnReport");
    r.orientation = QPageLayout::Landscape;
    const int columns = e.program >= 2 && e.program <= 6 ? 6 : 9;

    r.titleBand.append({report::Cell::strong(t::reportTitle + t::programName(e.program))});
    r.titleBand.append({report::Cell::strong(t::reportHeading), report::Cell::plain(e.rubrik)});
    r.titleBand.append({report::Cell::strong(t::reportLevel), report::Cell::plain(e.niva)});
    r.titleBand.append({report::Cell::strong(t::reportSubject + e.subject)});

    r.columns.append({QString(), 1, Qt::AlignLeft});
    for (int c = 0; c < columns; ++c)
        r.columns.append({e.headings.value(c), c < 2 ? 4 : 3, Qt::AlignLeft});
    for (int row = 0; row < e.words.size(); ++row) {
        report::Line line{report::Cell::plain(lineLabel(row))};
        // value() gives an empty string past the end, so a short word list still fills every
        // column.
        for (int c = 0; c < columns; ++c)
            line.append(report::Cell::plain(e.words[row].value(c)));
        r.rows.append(line);
    }
    // This printout's footer names the organisation alone.
    r.footer = e.organisation;
    r.footerNote = t::reportAuthor + e.author;
    return r;
}

} // namespace orvia::viewer

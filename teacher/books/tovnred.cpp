/*
 * Edits a spelling book held as a list of records, with the grid as a view of the current one.
 * Loading parses bytes into the list, showRow copies a record row to the grid, and writeBackRow
 * copies an edited row back, cuts it to the record's limits and shows the result. For the
 * database, exerciseFields and wordFields turn the current record into named fields. They read the
 * record and not the grid, so edits must have been written back first.
 */
#include "teacher/books/tovnred.h"

#include "common/columnheadings.h"
#include "platform/ui/tstringclipgrid.h"
#include "teacher/books/booktexts.h"

#include <QAction>

namespace orvia::books {

TOvnRed::TOvnRed(Services services, QWidget *parent)
    : BookWindow(std::move(services), bookRows, 7, parent)
{
    setObjectName(QStringLiteral("TOvnRed"));
    setWindowTitle(texts::spellingCaption);
    QStringList headers{texts::wholeWord};
    for (int p = 1; p <= 6; ++p)
        headers.append(texts::part + QLatin1Char(' ') + QString::number(p));
    grid().setHorizontalHeaderLabels(headers);
    grid().setColumnMaxLength(0, SpellingRecord::wordMax);
    for (int c = 1; c <= 6; ++c)
        grid().setColumnMaxLength(c, SpellingRecord::partMax);
    // The action has to exist before buildLayout, which receives it for the menu.
    m_autoWholeWord = new QAction(QStringLiteral("Auto helord"), this);
    m_autoWholeWord->setCheckable(true);
    buildLayout(nullptr, {m_autoWholeWord});
    resetToNewBook();
}

SpellingRecord TOvnRed::newRecord() const
{
    SpellingRecord r;
    // New exercises carry the book's mark, so the title stays that of the book.
    r.bookMark = m_book.isEmpty() ? 0 : m_book.constFirst().bookMark;
    r.heading = texts::newExercise;
    r.level = 1;
    return r;
}

void TOvnRed::replaceBook(const QByteArray &bytes)
{
    // Parsing goes into a local list, so an exception from it leaves m_book as it was.
    QList<SpellingRecord> parsed = readSpellingBook(bytes);
    m_book = std::move(parsed);
}

void TOvnRed::resetToNewBook()
{
    // Clearing comes first because newRecord copies the mark of the first record; on the empty
    // list it gives 0, so the old book's mark does not carry over.
    m_book.clear();
    m_book.append(newRecord());
}

void TOvnRed::insertExercise(int position)
{
    m_book.insert(position, newRecord());
    renumber(m_book);
}

void TOvnRed::removeExercise(int position)
{
    m_book.removeAt(position);
    renumber(m_book);
}

QString TOvnRed::loadedTitle(const QString &fileName) const
{
    // Books made in this window carry no mark (0): "<0>" would only puzzle the teacher.
    const qint32 mark = m_book.constFirst().bookMark;
    if (mark == 0)
        return BookWindow::loadedTitle(fileName);
    return BookWindow::loadedTitle(fileName) + QStringLiteral("  <") + QString::number(mark) +
           QLatin1Char('>');
}

void TOvnRed::showRow(int row)
{
    const SpellingRow &r = m_book[current()].rows[row];
    grid().setCellText(row, 0, r.word);
    for (int p = 0; p < 6; ++p)
        grid().setCellText(row, p + 1, r.parts[p]);
}

void TOvnRed::fillGrid(int /*index*/)
{
    // The index is unused: showRow reads current(), so the exercise to show must already be the
    // current one.
    for (int row = 0; row < bookRows; ++row)
        showRow(row);
}

void TOvnRed::writeBackRow(int row, int column)
{
    SpellingRow &r = m_book[current()].rows[row];
    // A change in column 0 leaves the parts alone. For other columns, and for -1, the six parts
    // are read again, and with the automatic whole word checked their concatenation replaces
    // column 0: "sol" and "ros" give "solros". It goes by way of the grid so that the line after
    // this block stores it with the same length limit as a typed word.
    if (column != 0) {
        QString whole;
        for (int p = 0; p < 6; ++p) {
            r.parts[p] = grid().cellText(row, p + 1).left(SpellingRecord::partMax);
            whole += r.parts[p];
        }
        if (m_autoWholeWord->isChecked())
            grid().setCellText(row, 0, whole);
    }
    r.word = grid().cellText(row, 0).left(SpellingRecord::wordMax);
    showRow(row);
}

BookDatabase::Fields TOvnRed::exerciseFields() const
{
    const SpellingRecord &r = m_book[current()];
    BookDatabase::Fields f{{QStringLiteral("rubrik"), texts::spellingPrefix + r.heading},
                           {QStringLiteral("program"), 1}};
    // Level 0 sends no level field at all, and levels above 9 are sent as 9.
    if (r.level > 0)
        f.append({QStringLiteral("niva"), std::min<int>(r.level, 9)});
    // The book has no column headings; the editor shows those of the program.
    const QStringList headings = defaultColumnHeadings(1);
    for (int c = 0; c < headings.size(); ++c)
        f.append({QStringLiteral("redrub%1").arg(c + 1), headings[c]});
    return f;
}

QList<BookDatabase::Fields> TOvnRed::wordFields() const
{
    static const QStringList partFields{QStringLiteral("od1_ratt"), QStringLiteral("od2_alt1"),
                                        QStringLiteral("od3_alt2"), QStringLiteral("od4_alt3"),
                                        QStringLiteral("od5"),      QStringLiteral("od6")};
    QList<BookDatabase::Fields> words;
    // Blank rows are included, so an entry's place in the list is its row in the book.
    for (const SpellingRow &row : m_book[current()].rows) {
        BookDatabase::Fields w{{QStringLiteral("helord"), row.word}};
        for (int p = 0; p < 6; ++p)
            w.append({partFields[p], row.parts[p]});
        words.append(w);
    }
    return words;
}

} // namespace orvia::books

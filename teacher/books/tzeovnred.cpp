/*
 * Edits a reading book whose exercises each carry a type, five column headings and error type
 * codes besides their rows. The type number ties much of this together: it selects the default
 * headings, decides with the grid column whether the error type menu is enabled, and gives the
 * program number for the database. Choosing a type goes through OvnTypBoxChange to applyType,
 * which rewrites the current record's headings and codes. Choosing an error type then changes one
 * heading and possibly one code. Row edits pass through writeBackRow, which cuts them to the
 * record's limits.
 */
#include "teacher/books/tzeovnred.h"

#include "common/error.h"
#include "platform/ui/tstringclipgrid.h"
#include "teacher/books/booktexts.h"
#include "training/errortypes.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace orvia::books {
namespace {

// One entry for each type, in the order of typeNames(), so the type number is the index; a new
// type needs an entry in both lists. Column 0 is the shown item and columns 1 to 4 are the
// answers.
const QList<std::array<QString, 5>> &defaultHeadings()
{
    static const QString wrong = QStringLiteral("Fel ord");
    static const QString right = QStringLiteral("Rätt ord");
    static const QList<std::array<QString, 5>> headings{
        {QStringLiteral("Ord som ej finns"), QStringLiteral("Ord 1"), QStringLiteral("Ord 2"),
         QStringLiteral("Ord 3"), QStringLiteral("Ord 4")},
        {QStringLiteral("Ord som ej finns"), right, wrong, wrong, wrong},
        {QStringLiteral("Fras som visas"), right, wrong, wrong, wrong},
        {QStringLiteral("Ord som visas"), right, wrong, wrong, wrong},
    };
    return headings;
}

} // namespace

// A name's position is the number stored in the book file and the base of the database's program
// number. Reordering the names would therefore change what existing books mean.
const QStringList &TZeOvnRed::typeNames()
{
    static const QStringList names{QStringLiteral("Vanligt"), QStringLiteral("Diagnos"),
                                   QStringLiteral("Fraser"), QStringLiteral("Ordförståelse")};
    return names;
}

namespace {

// This window speaks whether or not synthesis is switched on for training.
BookWindow::Services alwaysSpeaking(BookWindow::Services services)
{
    // Services was taken by value, so the caller's own speechOn stays as it is.
    services.speechOn = {};
    return services;
}

} // namespace

TZeOvnRed::TZeOvnRed(Services services, QWidget *parent)
    : BookWindow(alwaysSpeaking(std::move(services)), bookRows, 5, parent)
{
    setObjectName(QStringLiteral("TZeOvnRed"));
    setWindowTitle(texts::readingCaption);
    grid().setColumnMaxLength(0, ReadingRecord::firstColumnMax);
    for (int c = 1; c < 5; ++c)
        grid().setColumnMaxLength(c, ReadingRecord::columnMax);

    auto *typeBox = new QWidget(this);
    auto *row = new QHBoxLayout(typeBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Typ"), typeBox));
    m_type = new QComboBox(typeBox);
    m_type->setObjectName(QStringLiteral("OvnTypBox"));
    m_type->addItems(typeNames());
    row->addWidget(m_type);
    // activated comes from the user's choice and not from setCurrentIndex, so merely showing
    // another exercise does not mark the book changed. It also comes when the same entry is picked
    // again, which puts back the default headings and clears the codes.
    connect(m_type, &QComboBox::activated, this, [this](int type) {
        OvnTypBoxChange(type);
        markChanged();
    });

    m_errorTypes = errortypes::buildHeadingMenu(errortypes::MenuFor::BookFile, this,
                                                [this](int code) { chooseErrorType(code); });
    connect(&grid(), &QTableWidget::currentCellChanged, this, [this] { updateErrorTypeMenu(); });
    buildLayout(typeBox, {m_errorTypes->menuAction()});
    resetToNewBook();
    updateErrorTypeMenu();
}

// The column headings are not filled in here; exerciseCreated does that through OvnTypBoxChange
// once the exercise is the current one.
ReadingRecord TZeOvnRed::newRecord(int type) const
{
    ReadingRecord r;
    r.tag = ReadingRecord::createdTag;
    r.type = std::uint16_t(type);
    r.heading = texts::newExercise;
    r.level = 1;
    return r;
}

void TZeOvnRed::replaceBook(const QByteArray &bytes)
{
    QList<ReadingRecord> parsed = readReadingBook(bytes);
    m_book = std::move(parsed);
}

void TZeOvnRed::resetToNewBook()
{
    m_book.clear();
    m_book.append(newRecord(0));
}

void TZeOvnRed::insertExercise(int position)
{
    // The new exercise takes the type of the current one, so inserting beside a phrase exercise,
    // type 2, gives another of type 2. It is read before the insertion, which can shift the record
    // that current() points at.
    const int type = m_book.isEmpty() ? 0 : m_book[current()].type;
    m_book.insert(position, newRecord(type));
    renumber(m_book);
}

void TZeOvnRed::removeExercise(int position)
{
    m_book.removeAt(position);
    renumber(m_book);
}

void TZeOvnRed::showRow(int row)
{
    const ReadingRow &r = m_book[current()].rows[row];
    for (int c = 0; c < 5; ++c)
        grid().setCellText(row, c, r.columns[c]);
}

void TZeOvnRed::showHeaders()
{
    const auto &h = m_book[current()].columnHeadings;
    grid().setHorizontalHeaderLabels({h.begin(), h.end()});
}

void TZeOvnRed::fillGrid(int /*index*/)
{
    for (int row = 0; row < bookRows; ++row)
        showRow(row);
    // Headings belong to the exercise and not to the window, so they are replaced along with the
    // rows.
    showHeaders();
}

void TZeOvnRed::writeBackRow(int row, int /*column*/)
{
    ReadingRow &r = m_book[current()].rows[row];
    // The whole row is stored whichever column changed, since no column is computed from another.
    r.columns[0] = grid().cellText(row, 0).left(ReadingRecord::firstColumnMax);
    for (int c = 1; c < 5; ++c)
        r.columns[c] = grid().cellText(row, c).left(ReadingRecord::columnMax);
    showRow(row);
}

void TZeOvnRed::applyType(int type)
{
    ReadingRecord &r = m_book[current()];
    r.columnHeadings = defaultHeadings().value(type);
    r.type = std::uint16_t(type);
    // The codes described the headings just replaced, so they are cleared with them. Marking the
    // book changed is left to the caller.
    r.codes = {};
    showHeaders();
    updateErrorTypeMenu();
}

void TZeOvnRed::OvnTypBoxChange(int type)
{
    // An unknown type leaves the box, headings and codes untouched.
    if (type < 0 || type >= typeNames().size())
        return;
    const QSignalBlocker quiet(m_type);
    m_type->setCurrentIndex(type);
    applyType(type);
}

void TZeOvnRed::exerciseCreated(int index)
{
    // The type is read from index but applied to current(), so the two must be the same exercise.
    OvnTypBoxChange(m_book[index].type);
}

void TZeOvnRed::exerciseShown(int index)
{
    const QSignalBlocker quiet(m_type);
    // A type this window does not know shows as no type until one is chosen.
    m_type->setCurrentIndex(m_book[index].type < typeNames().size() ? m_book[index].type : -1);
    updateErrorTypeMenu();
}

void TZeOvnRed::updateErrorTypeMenu()
{
    // The grid's current cell can change before the constructor has put an exercise in the book,
    // hence the test for an empty one. A type without a name is passed on as an empty name.
    const int type = m_book.isEmpty() ? 0 : m_book[current()].type;
    m_errorTypes->setEnabled(
        errortypes::bookMenuEnabled(typeNames().value(type), grid().currentColumn() + 1));
}

void TZeOvnRed::chooseErrorType(int code)
{
    // A grid cell must be current, since its column picks the header item. Grid column 2 becomes 3
    // for the lookup, and 1 is taken off again for the header and the record.
    const int column = grid().currentColumn() + 1; // counted from 1 as the catalogue does
    const errortypes::BookHeading h = errortypes::bookHeading(column, code);
    grid().horizontalHeaderItem(column - 1)->setText(h.header);
    // A negative slot changes the header on screen alone: the record keeps its heading and codes,
    // and the book is not marked changed.
    if (h.slot >= 0) {
        ReadingRecord &r = m_book[current()];
        r.columnHeadings[column - 1] = h.stored;
        r.codes[h.slot] = std::uint16_t(h.code);
        markChanged();
    }
}

BookDatabase::Fields TZeOvnRed::exerciseFields() const
{
    const ReadingRecord &r = m_book[current()];
    // The program number is the type plus 2, so types 0 to 3 become programs 2 to 5. A type beyond
    // the list is refused here, before a number is made from it.
    if (r.type >= typeNames().size())
        throw Error(QStringLiteral("Övningen har en okänd typ (%1). Välj en typ innan den "
                                   "sparas i databasen.")
                        .arg(r.type));
    BookDatabase::Fields f{{QStringLiteral("rubrik"), texts::readingPrefix + r.heading},
                           {QStringLiteral("program"), r.type + 2}};
    if (r.level > 0)
        f.append({QStringLiteral("niva"), std::min<int>(r.level, 9)});
    for (int c = 0; c < 5; ++c)
        f.append({QStringLiteral("redrub%1").arg(c + 1), r.columnHeadings[c]});
    // Without the codes a column headed "M-regeln" would train uncategorised.
    for (int c = 0; c < 3; ++c)
        f.append({QStringLiteral("zefeltyp%1").arg(c + 1), int(r.codes[c])});
    return f;
}

QList<BookDatabase::Fields> TZeOvnRed::wordFields() const
{
    // The order follows the grid columns: the shown item goes to helord, the right answer to
    // od1_ratt and the other three to the alternatives.
    static const QStringList fields{QStringLiteral("helord"), QStringLiteral("od1_ratt"),
                                    QStringLiteral("od2_alt1"), QStringLiteral("od3_alt2"),
                                    QStringLiteral("od4_alt3")};
    QList<BookDatabase::Fields> words;
    for (const ReadingRow &row : m_book[current()].rows) {
        BookDatabase::Fields w;
        for (int c = 0; c < 5; ++c)
            w.append({fields[c], row.columns[c]});
        words.append(w);
    }
    return words;
}

void TZeOvnRed::showEvent(QShowEvent *event)
{
    BookWindow::showEvent(event);
    // Each show event returns to the first exercise, also when the window was merely hidden and
    // shown again.
    showExercise(0);
}

} // namespace orvia::books

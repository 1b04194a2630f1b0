/*
 * Stores one book exercise and its words through the two editor datasets, RedOvnCDS and
 * RedOrdlistaCDS. The exercise must be applied first, because its words carry the key the server
 * gives it. Both datasets are left open, with the new exercise current and in edit state.
 */
#include "teacher/books/bookdatabase.h"

#include "common/error.h"
#include "data/tclientmodule1.h"
#include "platform/ui/waitcursor.h"

#include <algorithm>

namespace orvia::books {

using dataset::Dataset;

// With five rows where only the second and fourth hold text, rows one, two and four are kept: the
// first by position, the fourth by content. Spaces alone count as empty, but a number 0 counts as
// content.
QList<BookDatabase::Fields> BookDatabase::wordsToStore(const QList<Fields> &rows)
{
    constexpr int practiceRows = 2;
    QList<Fields> kept;
    for (int r = 0; r < rows.size(); ++r) {
        const bool holdsSomething = std::any_of(rows[r].begin(), rows[r].end(), [](const auto &f) {
            return !f.second.toString().trimmed().isEmpty();
        });
        if (r < practiceRows || holdsSomething)
            kept.append(rows[r]);
    }
    return kept;
}

int BookDatabase::saveExercise(const Fields &exercise, const QList<Fields> &words)
{
    const ui::WaitCursor wait;
    Dataset *exercises = m_data.dataset(u"RedOvnCDS");
    Dataset *wordList = m_data.dataset(u"RedOrdlistaCDS");
    if (!exercises->isOpen()) {
        exercises->setParam(QStringLiteral("RUBURVAL"), QStringLiteral("%"));
        exercises->open();
        m_data.keys(u"RedOvnCDS")->reset();
    }
    // A half-finished edit in the editor is posted first, so that append() starts from a settled
    // record.
    if (exercises->state() == Dataset::State::Edit || exercises->state() == Dataset::State::Insert)
        exercises->post();
    exercises->append();
    for (const auto &[field, value] : exercise)
        exercises->setValue(field, value);
    exercises->post();
    // A key of zero or less counts as failure too, even when no errors are reported.
    if (exercises->applyUpdates(0) > 0 || exercises->integer(u"ovnid") <= 0)
        throw Error(QStringLiteral("Servern sparade inte övningen."));
    const int key = exercises->integer(u"ovnid");

    // The word list follows the current exercise: reopened, it is the new one's (empty) list.
    if (wordList->isOpen())
        wordList->close();
    if (!exercises->locate(u"ovnid", key))
        throw Error(QStringLiteral("Den sparade övningen finns inte i listan."));
    wordList->open();
    for (const Fields &word : wordsToStore(words)) {
        wordList->append();
        for (const auto &[field, value] : word)
            wordList->setValue(field, value);
        // Set after the word's own fields, so this key wins over any ovnid among them.
        wordList->setInteger(u"ovnid", key);
        wordList->post();
    }
    if (wordList->applyUpdates(0) > 0)
        throw Error(QStringLiteral("Servern sparade inte alla ord i övningen."));
    m_data.keys(u"RedOrdlistaCDS")->reset();
    exercises->edit();
    return key;
}

} // namespace orvia::books

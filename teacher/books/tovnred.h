/*
 * Declares the spelling book window, which supplies BookWindow with the record layout, while the
 * base class keeps the current index, file and changed flag. The accessors that take an index do
 * not check it, so callers must stay within 0 to exerciseCount() - 1.
 */
#pragma once

#include "common/books/bookformat.h"
#include "teacher/books/bookwindow.h"

namespace orvia::books {

// "Importera Vokla bokfil": a spelling exercise book, a whole word and six parts per row.
class TOvnRed : public BookWindow {
    Q_OBJECT
public:
    explicit TOvnRed(Services services, QWidget *parent = nullptr);

    int exerciseCount() const override { return int(m_book.size()); }
    const QList<SpellingRecord> &book() const { return m_book; }
    QAction &autoWholeWord() { return *m_autoWholeWord; }

protected:
    int recordSize() const override { return SpellingRecord::size; }
    void replaceBook(const QByteArray &bytes) override;
    QByteArray bookBytes() const override { return writeSpellingBook(m_book); }
    void resetToNewBook() override;
    void insertExercise(int position) override;
    void removeExercise(int position) override;
    QString heading(int index) const override { return m_book[index].heading; }
    void setHeading(int index, const QString &heading) override { m_book[index].heading = heading; }
    int level(int index) const override { return m_book[index].level; }
    // The level is stored in 16 bits, so it must lie within 0 to 65535.
    void setLevel(int index, int level) override { m_book[index].level = std::uint16_t(level); }
    void fillGrid(int index) override;
    void writeBackRow(int row, int column) override;
    QString loadedTitle(const QString &fileName) const override;
    BookDatabase::Fields exerciseFields() const override;
    QList<BookDatabase::Fields> wordFields() const override;

private:
    SpellingRecord newRecord() const;
    void showRow(int row);

    // The grid is refilled from this list, so a change made only in the grid is lost unless
    // writeBackRow stores it.
    QList<SpellingRecord> m_book;
    // Owned by the window as its parent; its checked state is read at each write-back.
    QAction *m_autoWholeWord;
};

} // namespace orvia::books

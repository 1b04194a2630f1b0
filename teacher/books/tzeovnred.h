#pragma once

#include "common/books/bookformat.h"
#include "teacher/books/bookwindow.h"

class QMenu;

namespace orvia::books {

// "Importera Zerva Ord bokfil": a reading exercise book, the shown item and four answers per
// row, with an exercise type, column headings and the error types of columns 3 to 5.
class TZeOvnRed : public BookWindow {
    Q_OBJECT
public:
    explicit TZeOvnRed(Services services, QWidget *parent = nullptr);

    int exerciseCount() const override { return int(m_book.size()); }
    const QList<ReadingRecord> &book() const { return m_book; }
    static const QStringList &typeNames();

    // A change of the type box: the type's default headings, the codes cleared.
    void OvnTypBoxChange(int type);
    // "Felrubrik" on the current grid column.
    void chooseErrorType(int code);
    QMenu &errorTypeMenu() { return *m_errorTypes; }

protected:
    int recordSize() const override { return ReadingRecord::size; }
    void replaceBook(const QByteArray &bytes) override;
    QByteArray bookBytes() const override { return writeReadingBook(m_book); }
    void resetToNewBook() override;
    void insertExercise(int position) override;
    void removeExercise(int position) override;
    QString heading(int index) const override { return m_book[index].heading; }
    void setHeading(int index, const QString &heading) override { m_book[index].heading = heading; }
    int level(int index) const override { return m_book[index].level; }
    void setLevel(int index, int level) override { m_book[index].level = std::uint16_t(level); }
    void fillGrid(int index) override;
    void writeBackRow(int row, int column) override;
    void exerciseCreated(int index) override;
    void exerciseShown(int index) override;
    BookDatabase::Fields exerciseFields() const override;
    QList<BookDatabase::Fields> wordFields() const override;
    void showEvent(QShowEvent *event) override;

private:
    ReadingRecord newRecord(int type) const;
    void applyType(int type);
    void showRow(int row);
    void showHeaders();
    void updateErrorTypeMenu();

    QList<ReadingRecord> m_book;
    QComboBox *m_type;
    QMenu *m_errorTypes;
};

} // namespace orvia::books

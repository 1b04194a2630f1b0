#pragma once

#include "teacher/books/bookdatabase.h"

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;

namespace orvia::ui {
class DialogService;
class RememberedFolders;
class TStringClipGrid;
} // namespace orvia::ui

namespace orvia::books {

class BookFileDialogs;
class ExerciseStrip;

// The heading box: typing edits the shown exercise's heading; its list is rebuilt from every
// exercise's heading each time it drops down.
class HeadingBox : public QComboBox {
    Q_OBJECT
public:
    explicit HeadingBox(std::function<QStringList()> headings, QWidget *parent = nullptr);
    void showPopup() override;
    // The list goes again once closed, so Enter on a heading that matches another exercise's
    // does not jump there.
    void hidePopup() override;

private:
    std::function<QStringList()> m_headings;
};

// What both book windows share: the book file with its title, tabs and changed flag, asking to
// save, new/open/save, new/insert/delete exercise, the heading and level boxes, the grid with
// block marking, cut, copy, paste and Delete. The record layout is the subclass's.
class BookWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ui::DialogService *dialogs = nullptr;
        BookFileDialogs *files = nullptr; // null: the Qt file dialogs
        BookDatabase *database = nullptr; // "Spara övning i databas"; null disables it
        std::function<void(const QString &)> speak;
        std::function<bool()> speechOn; // null: "Talsyntes" always enabled
        // Where the dialogs start without a current file: the folder last opened or saved in,
        // else `folder` (a setting), else the documents folder.
        ui::RememberedFolders *folders = nullptr;
        QString folder;
        // After "Spara övning i databas", with the new exercise's key: the editor shows it.
        std::function<void(int)> savedToDatabase;
    };

    // The most exercises a window opens or makes: every book it takes opens within a second.
    static constexpr int maxExercises = 10000;

    ~BookWindow() override;

    // The editor's import button: asking to save a changed book, the open dialog, then the
    // window with the chosen book. False when nothing was opened.
    bool chooseAndOpen();
    // Reads and parses the whole file before the book in the window is replaced, so a file that
    // cannot be read changes nothing; throws orvia::Error saying what is wrong.
    void openBook(const QString &path);
    // The editor's "Ny bok": asking to save a changed book, then the window with a new book.
    // False when the teacher kept the changed book.
    bool openNewBook();

    // The handlers of the buttons, for the buttons and for tests.
    void NyBtnClick();
    void OpenBtnClick();
    bool SparasomBtnClick(); // false when cancelled
    void SparaBtnClick();
    void NyOvnBtnClick();
    void InfogaBtnClick();
    void TabortBtnClick();
    void cut();
    void copy();
    void paste();

    bool changed() const { return m_changed; }
    QString currentFile() const { return m_path; }
    int shownExercise() const { return m_current; }
    virtual int exerciseCount() const = 0;
    ui::TStringClipGrid &grid() { return *m_grid; }

Q_SIGNALS:
    // The window closed (after its book was saved or let go).
    void closed();

protected:
    BookWindow(Services services, int rows, int columns, QWidget *parent);
    // Puts the controls in place; subclasses call it once their own widgets exist.
    void buildLayout(QWidget *extraBoxes, QList<QAction *> extraMenu);

    // The record layout. replaceBook parses the bytes completely before it changes anything.
    virtual int recordSize() const = 0;
    virtual void replaceBook(const QByteArray &bytes) = 0;
    virtual QByteArray bookBytes() const = 0;
    virtual void resetToNewBook() = 0;
    virtual void insertExercise(int position) = 0; // a new exercise at position
    virtual void removeExercise(int position) = 0;
    virtual QString heading(int index) const = 0;
    virtual void setHeading(int index, const QString &heading) = 0;
    virtual int level(int index) const = 0;
    virtual void setLevel(int index, int level) = 0;
    // Fills the grid (cells and headers) from the exercise.
    virtual void fillGrid(int index) = 0;
    // Writes grid row `row` into the shown exercise after `column` changed (-1: any column), and
    // shows the row again as stored.
    virtual void writeBackRow(int row, int column) = 0;
    // The shown exercise as it is now, as the new exercise's fields and its 22 words.
    virtual BookDatabase::Fields exerciseFields() const = 0;
    virtual QList<BookDatabase::Fields> wordFields() const = 0;
    // The title after loading a file.
    virtual QString loadedTitle(const QString &fileName) const;
    // After New book, New and Insert exercise have shown the new exercise.
    virtual void exerciseCreated(int /*index*/) {}
    virtual void exerciseShown(int /*index*/) {}

    void showExercise(int index);
    void markChanged() { m_changed = true; }
    ui::DialogService &dialogs() { return *m_services.dialogs; }
    const Services &services() const { return m_services; }
    int current() const { return m_current; }
    QMenu &gridMenu() { return *m_menu; }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The header and every row share the grid's height, at most 30 pixels each.
    void fitRows();
    // True when the action may go on: nothing changed, "Nej", or the book was saved.
    bool askToSave();
    bool newBook(); // false when asking to save stopped it
    bool gridFocused() const;
    void rebuildTabs();
    // False, with a message, when the book already has as many exercises as it may.
    bool roomForAnotherExercise();
    void writeBackRows(const QList<int> &rows);
    QString dialogFolder() const;
    BookFileDialogs &files();

    Services m_services;
    std::unique_ptr<BookFileDialogs> m_ownFiles;
    ui::TStringClipGrid *m_grid;
    ExerciseStrip *m_tabs;
    HeadingBox *m_heading;
    QComboBox *m_level;
    QMenu *m_menu;
    QAction *m_markBlock;
    QAction *m_cut;
    QAction *m_copy;
    QAction *m_paste;
    QAction *m_speak;
    QPushButton *m_pasteButton = nullptr;
    QPushButton *m_saveToDatabase = nullptr;
    QString m_path;
    bool m_changed = false;
    int m_current = 0;
};

} // namespace orvia::books

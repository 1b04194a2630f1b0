#pragma once

#include <QComboBox>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvia {

class TClientModule1;
class RecordingPlayer;
namespace dataset {
class Dataset;
class DatasetTableModel;
} // namespace dataset
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

// The program list; it says when it is about to open, so the page can warn first.
class ProgramCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
Q_SIGNALS:
    void aboutToShowPopup();
};

// "Göra egna övningar": the teacher's own exercises with their properties and word lists.
// Everything works on RedOvnCDS, RedOrdlistaCDS and BokamnenCDS of the data module; the
// handlers are public so tests run them as the controls do.
class TRedOvnFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        ui::DialogService *dialogs = nullptr;
        RecordingPlayer *recordings = nullptr;
        std::function<void(const QString &text)> speak;
        std::function<bool()> synthesisOn;
        // Opens the word recorder modally for the word.
        std::function<void(const QString &word)> recordWord;
        std::function<QString()> organisation; // as the main window shows them
        std::function<QString()> userName;
        std::function<void(int ovnid)> showExercise;
        // The book-file import windows; their buttons stay disabled while unset.
        std::function<void()> openSpellingBook;
        std::function<void()> openReadingBook;
        // The same windows with a new book.
        std::function<void()> newSpellingBook;
        std::function<void()> newReadingBook;
    };

    explicit TRedOvnFrame(Dependencies dependencies, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // The import hooks, set once the book windows exist.
    void setBookWindows(std::function<void()> spelling, std::function<void()> reading);

    // Opening the page when a teacher has logged in; the role load does the same through
    // layOut() and fitColumns().
    void openPage();
    // An exercise saved into the list from elsewhere (a book window) becomes the shown one.
    void exerciseSaved(int ovnid);
    // The connection is back: a "Spara övning" that did not get through is done again, and the
    // teacher is told it was.
    void connectionRestored();
    // The program layout as the page runs it: no program change.
    void layOut();
    void fitColumns();

    // The handlers.
    void FiltreraBtnClick();
    void TabortFilterBtnClick();
    void NyOvnBtnClick();
    void RaderaOvnBtnClick();
    void SparaOvnBtnClick();
    void VisaOvnBtnClick();
    void NyttOrdBtnClick();
    void Skapa10Click();
    void RaderaOrdBtnClick();
    void FyllHelordClick();
    void UndoClick();
    void PasteClick();
    void RedigeraClick();
    void MarkeraBlockClick();
    void RecBtnClick();
    void PlayBtnClick();
    void PlayTTSBtnClick();
    // The program list closed on `index`.
    void ProgComboDropUp(int index);
    // The exercise list's mouse release: the word list of the current exercise, laid out.
    void exerciseChosen();
    // A click on a word-grid cell.
    void wordCellClicked(int row, int column);
    // A double click on a word-grid cell.
    void wordCellDoubleClicked(const QModelIndex &index);
    // An item of "Felrubrik" on the current column.
    void errorHeadingChosen(int code);

    ui::StyledGrid *exerciseGrid() const { return m_exercises; }
    ui::StyledGrid *wordGrid() const { return m_words; }
    QLabel *wordLabel() const { return m_ordLabel; }
    // Says which mode the word grid is in and how to reach the other.
    QLabel *wordModeHint() const { return m_modeHint; }
    QMenu *errorHeadingMenu() const { return m_headingMenu; }
    bool editing() const { return m_editing; }

private:
    void build();
    QWidget *buildExerciseList();
    QWidget *buildProperties();
    QWidget *buildWords();
    void buildWordMenu();
    dataset::Dataset *exercises() const;
    dataset::Dataset *words() const;

    void onExercisesOpened();
    void onExercisesScrolled();
    void onExercisesClosing();
    void onWordsOpened();
    void onWordsChanged();
    void showExerciseFields();
    void setExerciseButtons(bool on);
    void openWordsIfClosed();
    void reopenWords();
    void reopenExercises(const QString &pattern);
    void runLayout(bool fromProgramList, int index);
    void clearWholeWords();
    void labelRows();
    void setWordActions(bool haveWords);
    void appendWords(int count);
    void levelEdited(const QString &text);
    void writeExerciseField(const char *field, const QVariant &value);
    void showCount(QLabel *label, dataset::Dataset *ds);
    QString soundContainer() const;
    void setWordForSound(const QString &text, bool typed);
    void currentColumnChanged(int column);
    void reportRefused(const QString &message);

    Dependencies m_d;
    bool m_editing = false;
    bool m_showingExercise = false;

    QLineEdit *m_filter = nullptr;
    QToolButton *m_filterBtn = nullptr;
    QToolButton *m_removeFilterBtn = nullptr;
    ui::StyledGrid *m_exercises = nullptr;
    dataset::DatasetTableModel *m_exerciseModel = nullptr;
    QLabel *m_exerciseCount = nullptr;
    QPushButton *m_newExercise = nullptr;
    QPushButton *m_deleteExercise = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_importReading = nullptr;
    QPushButton *m_importSpelling = nullptr;
    QPushButton *m_newReadingBook = nullptr;
    bool m_saveWanted = false; // "Spara övning" was pressed and has not got through yet
    QPushButton *m_newSpellingBook = nullptr;

    QLineEdit *m_heading = nullptr;
    ProgramCombo *m_program = nullptr;
    QComboBox *m_shared = nullptr;
    QLineEdit *m_level = nullptr;
    QComboBox *m_subject = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QList<QCheckBox *> m_stages;
    QLabel *m_author = nullptr;

    QPushButton *m_newWord = nullptr;
    QPushButton *m_deleteWord = nullptr;
    QLabel *m_wordCount = nullptr;
    QLabel *m_ordLabel = nullptr;
    QLabel *m_modeHint = nullptr;
    QToolButton *m_rec = nullptr;
    QToolButton *m_play = nullptr;
    QToolButton *m_speak = nullptr;
    ui::StyledGrid *m_words = nullptr;
    dataset::DatasetTableModel *m_wordModel = nullptr;

    QAction *m_undo = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_tenRows = nullptr;
    QAction *m_fill = nullptr;
    QAction *m_markBlock = nullptr;
    QAction *m_edit = nullptr;
    QMenu *m_headingMenu = nullptr;
};

} // namespace orvia

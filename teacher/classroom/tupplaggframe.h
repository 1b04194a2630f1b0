#pragma once

#include "teacher/classroom/exerciselist.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvia {

class MessagesSeenMarker;

class TClientModule1;
namespace dataset {
class Dataset;
class DatasetTableModel;
} // namespace dataset
namespace ui {
class DialogService;
class StyledGrid;
} // namespace ui

// "Upplägg träning": exercises chosen by criteria, the teacher's packages and the chosen
// student's to-do list side by side, with transfers between them, and the messages exchanged
// with that student. Everything is stored through the data module's shared datasets.
class TUpplaggFrame : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        TClientModule1 *module = nullptr;
        ui::DialogService *dialogs = nullptr;
        // Shows one exercise in the exercise viewer.
        std::function<void(int ovnid)> showExerciseViewer;
        // Runs a modal dialog (the package name); by default exec().
        std::function<void(QDialog &)> runDialog;
    };

    explicit TUpplaggFrame(Dependencies dependencies, QWidget *parent = nullptr);
    ~TUpplaggFrame() override;

    // At a teacher's login, after the student list and after the package list opened.
    void studentListOpened();
    void showChosenStudentName(const QString &name);
    void packageListOpened();
    // The teacher's students changed elsewhere (removed, handed over): a chosen student who is
    // gone is no longer shown here.
    void studentsChanged();

    // The pick lists: the student or package at `row` (0-based) becomes the chosen one.
    void chooseStudent(int row);
    void choosePackage(int row);

    // The handlers, public so tests run them as the buttons do.
    void ListaUrvalBtnClick();
    void TillPaketBtnClick();
    void TillToDoBtnClick();
    void NyttPaketBtnClick();
    void BytNamnBtnClick();
    void SparaMinaPaketBtnClick();
    void TabortPaketBtnClick();
    void TabortPaketOvnBtnClick();
    void FlyttaUppBtnClick();
    void FlyttaNerBtnClick();
    void PaketTillToDoBtnClick();
    void AllaPaketTillToDoBtnClick();
    void TabortToDoOvnBtnClick();
    void ToDoFlyttaUppBtnClick();
    void ToDoFlyttaNerBtnClick();
    void ToDoTillPaketBtnClick();
    void AllaToDoTillPaketBtnClick();
    void SkickaBtnClick();

    // The selection's arguments as "Lista utvalda övningar" sends them.
    struct Selection {
        int program = 0;
        int subject = 1;
        int period = 0;
        QString stage;
        QString heading;
        QString author;
    };
    Selection selection() const;

private:
    void build();
    QWidget *buildSelection();
    QWidget *buildPackages();
    QWidget *buildStudent();
    void wireCriteria();
    void runChoosePackage();
    void updateControls();
    void showStudentBox();
    void showPackageBox();
    void rebuildMessages();
    void copyTo(classroom::ExerciseList &target, const QVariant &owner, dataset::Dataset &source);
    void copyAllTo(classroom::ExerciseList &target, const QVariant &owner,
                   dataset::Dataset &source);
    void showExercise(dataset::Dataset &list);
    void reportRefused();
    dataset::Dataset *ds(const char16_t *name) const;
    bool studentChosen() const;
    bool packageChosen() const;
    QVariant chosenStudent() const;
    QVariant chosenPackage() const;

    Dependencies m_d;
    std::unique_ptr<classroom::ExerciseList> m_packageRows;
    std::unique_ptr<classroom::ExerciseList> m_toDo;
    bool m_messagesFrozen = false;
    bool m_descriptionBound = false;

    // selection
    QComboBox *m_program = nullptr;
    QCheckBox *m_allPrograms = nullptr;
    QComboBox *m_subject = nullptr;
    QCheckBox *m_allSubjects = nullptr;
    QComboBox *m_stage = nullptr;
    QCheckBox *m_allStages = nullptr;
    QLineEdit *m_heading = nullptr;
    QCheckBox *m_allHeadings = nullptr;
    QLineEdit *m_author = nullptr;
    QCheckBox *m_allAuthors = nullptr;
    QComboBox *m_period = nullptr;
    QCheckBox *m_allPeriods = nullptr;
    QPushButton *m_list = nullptr;
    ui::StyledGrid *m_allGrid = nullptr;
    QLabel *m_allCount = nullptr;
    QPushButton *m_showAll = nullptr;
    QToolButton *m_allToPackage = nullptr;
    QToolButton *m_allToStudent = nullptr;

    // packages
    QComboBox *m_packageBox = nullptr;
    QPushButton *m_newPackage = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_deletePackage = nullptr;
    QToolButton *m_savePackages = nullptr;
    QPlainTextEdit *m_description = nullptr;
    ui::StyledGrid *m_packageGrid = nullptr;
    QLabel *m_packageCount = nullptr;
    QPushButton *m_showPackageRow = nullptr;
    QPushButton *m_removePackageRow = nullptr;
    QToolButton *m_packageUp = nullptr;
    QToolButton *m_packageDown = nullptr;
    QToolButton *m_packageRowToStudent = nullptr;
    QToolButton *m_packageToStudent = nullptr;

    // student
    QComboBox *m_studentBox = nullptr;
    QLabel *m_studentHeading = nullptr;
    QLabel *m_messagesWith = nullptr;
    ui::StyledGrid *m_toDoGrid = nullptr;
    QLabel *m_toDoCount = nullptr;
    QPushButton *m_showToDoRow = nullptr;
    QPushButton *m_removeToDoRow = nullptr;
    QToolButton *m_toDoUp = nullptr;
    QToolButton *m_toDoDown = nullptr;
    QToolButton *m_toDoRowToPackage = nullptr;
    QToolButton *m_toDoToPackage = nullptr;
    QListWidget *m_messages = nullptr;
    MessagesSeenMarker *m_seenMarker = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QToolButton *m_send = nullptr;
};

} // namespace orvia

/*
 * Runs the editing window that both kinds of book share: opening, saving, moving between exercises
 * and editing their words. The book's data is reached through methods such as heading(),
 * fillGrid() and writeBackRow(), and m_current says which exercise the controls show. Typing,
 * cutting and pasting go from the grid back into the book and mark it as changed, while
 * showExercise() carries data the other way. The m_changed flag makes askToSave() ask before a
 * book is replaced or closed. Changes to the number of exercises are followed by rebuildTabs() and
 * then showExercise(), in that order.
 */
#include "teacher/books/bookwindow.h"

#include "common/books/bookfiles.h"
#include "common/hooks.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/rememberedfolders.h"
#include "platform/ui/tstringclipgrid.h"
#include "teacher/books/bookfiledialogs.h"
#include "teacher/books/booktexts.h"
#include "teacher/books/exercisestrip.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvia::books {

// An editable box that holds items only while its list is open. The headings are asked for at each
// opening, so the list cannot fall behind the book.
HeadingBox::HeadingBox(std::function<QStringList()> headings, QWidget *parent)
    : QComboBox(parent), m_headings(std::move(headings))
{
    // Must come first, because lineEdit() is null until the box is editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(40);
}

void HeadingBox::showPopup()
{
    // Clearing and refilling the box alters the edit text, so the text is saved first and put back
    // afterwards. The blocker keeps the refill from looking like a choice by the user.
    const QString text = currentText();
    const QSignalBlocker quiet(this);
    clear();
    addItems(m_headings());
    setEditText(text);
    QComboBox::showPopup();
}

// Emptying is put off to the next turn of the event loop, since clearing at once would remove the
// item before its index is reported. The box is the timer's context, so nothing runs if it has
// been deleted by then.
void HeadingBox::hidePopup()
{
    QComboBox::hidePopup();
    // After the choice has been reported.
    QTimer::singleShot(0, this, [this] {
        const QString text = currentText();
        const QSignalBlocker quiet(this);
        clear();
        setEditText(text);
    });
}

namespace {

// Both book windows share where their dialogs last went.
const QString kBookFolders = QStringLiteral("books");

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    // Buttons leave the focus in the grid, so cut, copy and paste act on it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An action with keys is added to the grid and answers only while the grid has focus, so Ctrl+C in
// the heading box still copies the heading's text. An action without keys is reachable only where
// it is placed in a menu.
QAction *gridAction(QWidget *grid, const QString &text, const QKeySequence &keys = {})
{
    auto *a = new QAction(text, grid);
    if (!keys.isEmpty()) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        grid->addAction(a);
    }
    return a;
}

} // namespace

// Creates and connects the controls but does not arrange them; buildLayout() must follow to place
// them and fill the menu. The dialog service is required, while the other services used here may
// be missing.
BookWindow::BookWindow(Services services, int rows, int columns, QWidget *parent)
    : QWidget(parent, Qt::Window), m_services(std::move(services))
{
    Q_ASSERT(m_services.dialogs);
    m_grid = new ui::TStringClipGrid(*m_services.dialogs, rows, columns, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Övningens ord"));
    QStringList labels;
    for (int r = 0; r < rows; ++r)
        labels.append(texts::rowLabel(r));
    m_grid->setVerticalHeaderLabels(labels);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets fitRows() choose small rows, which the header's own minimum size could otherwise
    // prevent.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Resizing the grid reaches fitRows() through this filter.
    m_grid->installEventFilter(this);

    m_tabs = new ExerciseStrip(this);
    m_tabs->setObjectName(QStringLiteral("TabControl1"));
    m_heading = new HeadingBox(
        [this] {
            // Item i is the heading of exercise i, so a chosen index is also an exercise number.
            // Two exercises with the same heading can therefore still be told apart.
            QStringList all;
            for (int i = 0; i < exerciseCount(); ++i)
                all.append(heading(i));
            return all;
        },
        this);
    m_heading->setObjectName(QStringLiteral("RubLista"));
    m_heading->setAccessibleName(QStringLiteral("Rubrik"));
    m_heading->lineEdit()->setAccessibleName(QStringLiteral("Rubrik"));
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("SvGradCombo"));
    m_level->setAccessibleName(QStringLiteral("Nivå"));
    for (int l = 1; l <= 9; ++l)
        m_level->addItem(QString::number(l));

    m_menu = new QMenu(this);
    m_markBlock = gridAction(m_grid, QStringLiteral("Markera block"));
    m_cut = gridAction(m_grid, QStringLiteral("Klipp ut"), QKeySequence::Cut);
    m_copy = gridAction(m_grid, QStringLiteral("Kopiera"), QKeySequence::Copy);
    m_paste = gridAction(m_grid, QStringLiteral("Klistra in"), QKeySequence::Paste);
    m_speak = gridAction(m_grid, QStringLiteral("Talsyntes"));

    connect(m_markBlock, &QAction::triggered, this, [this] { m_grid->setCellEditing(false); });
    connect(m_cut, &QAction::triggered, this, &BookWindow::cut);
    connect(m_copy, &QAction::triggered, this, &BookWindow::copy);
    connect(m_paste, &QAction::triggered, this, &BookWindow::paste);
    connect(m_speak, &QAction::triggered, this, [this] {
        if (m_services.speak)
            m_services.speak(m_grid->cellText(m_grid->currentRow(), m_grid->currentColumn()));
    });
    // Whether speech is on is asked again each time the menu opens, since it may have changed
    // while the window was up. Without a speechOn function the action stays enabled.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        m_speak->setEnabled(!m_services.speechOn || m_services.speechOn());
        m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_grid, &ui::TStringClipGrid::cellTyped, this, [this](int row, int column) {
        writeBackRow(row, column);
        markChanged();
    });
    connect(m_grid, &ui::TStringClipGrid::cellsCleared, this, &BookWindow::writeBackRows);
    // The strip can report an index that fits no exercise, such as -1 when it is empty, and that
    // is ignored.
    connect(m_tabs, &ExerciseStrip::currentExerciseChanged, this, [this](int index) {
        if (index >= 0 && index < exerciseCount())
            showExercise(index);
    });
    // Only typing emits textEdited, so the setEditText() in showExercise() does not mark the book
    // as changed. The cut at 40 characters matches the limit of the box.
    connect(m_heading->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        setHeading(m_current, text.left(40));
        markChanged();
    });
    connect(m_heading, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < exerciseCount() && index != m_current)
            showExercise(index);
    });
    // This signal comes even when the same entry is chosen again, so the level is compared first
    // to avoid marking an untouched book. Index 2 means level 3.
    connect(m_level, &QComboBox::activated, this, [this](int index) {
        if (level(m_current) != index + 1) {
            setLevel(m_current, index + 1);
            markChanged();
        }
    });
}

BookWindow::~BookWindow() = default;

// Called once, after construction. The extra boxes go after the level box and may be null; the
// extra actions go between the clipboard actions and speech.
void BookWindow::buildLayout(QWidget *extraBoxes, QList<QAction *> extraMenu)
{
    auto *top = new QHBoxLayout;
    const auto add = [&top](QPushButton *b, const std::function<void()> &handler) {
        top->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, b, handler);
    };
    add(button(this, "NyBtn", QStringLiteral("Ny bok"), {}), [this] { NyBtnClick(); });
    add(button(this, "OpenBtn", QStringLiteral("Öppna bok"), {}), [this] { OpenBtnClick(); });
    add(button(this, "SparasomBtn", QStringLiteral("Spara som"), {}),
        [this] { SparasomBtnClick(); });
    m_saveToDatabase =
        button(this, "SparaBtn", QStringLiteral("Spara övning i databas"), QString());
    m_saveToDatabase->setEnabled(m_services.database != nullptr);
    add(m_saveToDatabase, [this] { SparaBtnClick(); });
    top->addStretch();
    add(button(this, "AvbrytBtn", QStringLiteral("Stäng"), {}), [this] { close(); });

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Rubrik"), this));
    boxes->addWidget(m_heading, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Nivå"), this));
    boxes->addWidget(m_level);
    if (extraBoxes)
        boxes->addWidget(extraBoxes);

    auto *tools = new QHBoxLayout;
    const auto tool = [&tools, this](const char *name, const QString &hint,
                                     const std::function<void()> &handler) {
        QPushButton *b = button(this, name, hint, hint);
        tools->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, b, handler);
        return b;
    };
    tool("NyOvnBtn", QStringLiteral("Ny Övning"), [this] { NyOvnBtnClick(); });
    tool("InfogaBtn", QStringLiteral("Infoga övning"), [this] { InfogaBtnClick(); });
    tool("TabortBtn", QStringLiteral("Ta bort övning"), [this] { TabortBtnClick(); });
    tools->addSpacing(20);
    tool("MarkBlockBtn", QStringLiteral("Markera block"),
         [this] { m_grid->setCellEditing(false); });
    tool("KlippBtn", QStringLiteral("Klipp ut ord"), [this] { cut(); });
    tool("CopyBtn", QStringLiteral("Kopiera ord"), [this] { copy(); });
    m_pasteButton = tool("KlistraBtn", QStringLiteral("Klistra in ord"), [this] { paste(); });
    // The tool button copies the state of the paste action, so code that enables or disables
    // pasting needs to touch only the action.
    connect(m_paste, &QAction::changed, m_pasteButton,
            [this] { m_pasteButton->setEnabled(m_paste->isEnabled()); });
    tools->addStretch();

    m_menu->addAction(m_markBlock);
    m_menu->addSeparator();
    m_menu->addAction(m_cut);
    m_menu->addAction(m_copy);
    m_menu->addAction(m_paste);
    m_menu->addSeparator();
    for (QAction *a : extraMenu)
        m_menu->addAction(a);
    m_menu->addAction(m_speak);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addLayout(tools);
    layout->addWidget(m_tabs);
    layout->addWidget(m_grid, 1);
    resize(900, 760);
}

// Supplied dialogs are preferred. Otherwise the window makes its own at the first request and
// keeps them for later ones.
BookFileDialogs &BookWindow::files()
{
    if (m_services.files)
        return *m_services.files;
    if (!m_ownFiles)
        m_ownFiles = std::make_unique<QtBookFileDialogs>(this);
    return *m_ownFiles;
}

// The folder of the open book comes first, then the one remembered for books, and last the start
// folder from the services.
QString BookWindow::dialogFolder() const
{
    if (!m_path.isEmpty())
        return QFileInfo(m_path).absolutePath();
    const QString start = ui::RememberedFolders::startFolder(m_services.folder);
    return m_services.folders ? m_services.folders->folder(kBookFolders, start) : start;
}

QString BookWindow::loadedTitle(const QString &fileName) const
{
    return texts::book + QLatin1Char(' ') + fileName;
}

// Returns false when the user backs out at the save question or at the file choice. The window is
// brought up only after the book has loaded, so a failed reading does not show it.
bool BookWindow::chooseAndOpen()
{
    if (!askToSave())
        return false;
    const QString path = files().chooseBookToOpen(dialogFolder());
    if (path.isEmpty())
        return false;
    openBook(path);
    show();
    raise();
    activateWindow();
    return true;
}

// The file is read before the window is touched, and path, flag and title change only after
// replaceBook() has accepted the bytes. A file that is refused therefore leaves the present book
// in place.
void BookWindow::openBook(const QString &path)
{
    const QByteArray bytes = readBookFile(path, recordSize(), maxExercises);
    if (m_grid->isCellEditing())
        m_grid->setCellEditing(false);
    replaceBook(bytes); // throws before anything changed
    m_path = path;
    m_changed = false;
    if (m_services.folders)
        m_services.folders->remember(kBookFolders, path);
    rebuildTabs();
    setWindowTitle(loadedTitle(QFileInfo(path).fileName()));
    showExercise(0);
}

// True means that the caller may discard the present book: it is unchanged, the user declined to
// save, or it was saved. Cancelling the file dialog gives false and stops the caller.
bool BookWindow::askToSave()
{
    if (!m_changed)
        return true;
    if (!dialogs().askYesNo(windowTitle() + QLatin1Char(' ') + texts::changedAskSave))
        return true;
    return SparasomBtnClick();
}

void BookWindow::NyBtnClick()
{
    newBook();
}

// exerciseCreated() comes last, when exercise 0 is already shown. False means that the user chose
// to stay with the old book.
bool BookWindow::newBook()
{
    if (!askToSave())
        return false;
    m_grid->setCellEditing(false);
    resetToNewBook();
    m_path.clear();
    m_changed = false;
    setWindowTitle(texts::book + QStringLiteral(" - ") + texts::untitled);
    rebuildTabs();
    showExercise(0);
    exerciseCreated(0);
    return true;
}

bool BookWindow::openNewBook()
{
    if (!newBook())
        return false;
    show();
    raise();
    activateWindow();
    return true;
}

void BookWindow::OpenBtnClick()
{
    if (!askToSave())
        return;
    const QString path = files().chooseBookToOpen(dialogFolder());
    if (!path.isEmpty())
        openBook(path);
}

// Always asks for a path, suggesting the present file name if there is one. Path, title and flag
// are updated only after the write, so a write that throws leaves the book marked as changed.
bool BookWindow::SparasomBtnClick()
{
    const QString path = files().chooseBookToSave(
        dialogFolder(), m_path.isEmpty() ? QString() : QFileInfo(m_path).fileName());
    if (path.isEmpty())
        return false;
    writeBookFile(path, bookBytes());
    m_path = path;
    if (m_services.folders)
        m_services.folders->remember(kBookFolders, path);
    setWindowTitle(texts::book + QLatin1Char(' ') + QFileInfo(path).fileName());
    showExercise(m_current);
    m_changed = false;
    return true;
}

// Leaves m_changed alone, because storing one exercise in the database does not save the book
// file. An error thrown by saveExercise() skips both the callback and the message.
void BookWindow::SparaBtnClick()
{
    if (!m_services.database)
        return;
    // The live exercise, heading and rows as they are now.
    const int key = m_services.database->saveExercise(exerciseFields(), wordFields());
    callIfSet(m_services.savedToDatabase, key);
    dialogs().notify(texts::savedPrefix + QStringLiteral(" \"") + m_heading->currentText() +
                     QStringLiteral("\" ") + texts::savedSuffix);
}

bool BookWindow::roomForAnotherExercise()
{
    if (exerciseCount() < maxExercises)
        return true;
    dialogs().notify(texts::tooManyExercises.arg(maxExercises));
    return false;
}

void BookWindow::NyOvnBtnClick()
{
    if (!roomForAnotherExercise())
        return;
    // The old count is the index just past the end. With three exercises the new one gets index 3,
    // which showExercise() then reaches as the count minus one.
    insertExercise(exerciseCount());
    rebuildTabs();
    markChanged();
    showExercise(exerciseCount() - 1);
    exerciseCreated(m_current);
}

void BookWindow::InfogaBtnClick()
{
    if (!roomForAnotherExercise())
        return;
    // The new exercise takes the current one's place and pushes it back. With m_current at 2, the
    // new exercise is number 2 and the former one number 3, so m_current needs no change.
    insertExercise(m_current);
    rebuildTabs();
    markChanged();
    showExercise(m_current);
    exerciseCreated(m_current);
}

void BookWindow::TabortBtnClick()
{
    if (!dialogs().askYesNo(texts::deleteExercise + QLatin1Char(' ') +
                            QString::number(m_current + 1) + QStringLiteral(" ?")))
        return;
    // A book keeps at least one exercise, so the last one is not removed.
    if (exerciseCount() == 1) {
        dialogs().notify(texts::lastExercise);
        return;
    }
    const int removed = m_current;
    removeExercise(removed);
    rebuildTabs();
    markChanged();
    // Shows the exercise before the removed one. After removing index 4 that is 3; after removing
    // 0 it is the one that moved up into its place.
    showExercise(removed == 0 ? 0 : removed - 1);
}

// The buttons take no focus, so the grid still counts as focused when one of them is clicked. With
// the focus elsewhere, as in the heading box, cut, copy and paste do nothing.
bool BookWindow::gridFocused() const
{
    return focusWidget() == m_grid;
}

// Passes -1 as column, since the change is not tied to a single cell.
void BookWindow::writeBackRows(const QList<int> &rows)
{
    for (int row : rows)
        writeBackRow(row, -1);
    markChanged();
}

void BookWindow::cut()
{
    if (!gridFocused())
        return;
    m_grid->copySelection();
    // The rows are noted before the cells are cleared, and the copy is made before that, while the
    // words are still there.
    const QList<int> rows = m_grid->selectedRowList();
    m_grid->clearSelectedCells();
    writeBackRows(rows);
    m_paste->setEnabled(true);
}

void BookWindow::copy()
{
    if (!gridFocused())
        return;
    m_grid->copySelection();
    m_paste->setEnabled(true);
}

void BookWindow::paste()
{
    if (!gridFocused())
        return;
    if (m_grid->pasteClipboard())
        writeBackRows(m_grid->selectedRowList());
}

void BookWindow::rebuildTabs()
{
    // Labels only follow positions, so only the count changes.
    const QSignalBlocker quiet(m_tabs);
    m_tabs->setExerciseCount(exerciseCount());
}

void BookWindow::showExercise(int index)
{
    if (exerciseCount() == 0)
        return;
    // An index out of range is moved to the nearest exercise, so 7 in a book of five shows index
    // 4.
    m_current = std::clamp(index, 0, exerciseCount() - 1);
    {
        // Without the blocker the strip would report this change and call showExercise() again.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentExercise(m_current);
    }
    const int l = level(m_current);
    // A level above 9 is shown as 9, and one of 0 or less leaves the box as it was. The stored
    // level is not altered, since setCurrentIndex() does not emit activated.
    if (l > 0)
        m_level->setCurrentIndex(std::min(l, 9) - 1);
    // Cell editing ends before the grid is filled with another exercise's words.
    m_grid->setCellEditing(false);
    fillGrid(m_current);
    {
        const QSignalBlocker quiet(m_heading);
        m_heading->setEditText(heading(m_current));
    }
    exerciseShown(m_current);
}

bool BookWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        fitRows();
    return QWidget::eventFilter(watched, event);
}

void BookWindow::fitRows()
{
    const int inner = m_grid->height() - 2 * m_grid->frameWidth();
    // The extra one is the heading row, which gets the same height. An inner height of 620 with 30
    // rows gives 620 / 31 = 20, within the limits of 8 and 30.
    const int height = std::clamp(inner / (m_grid->rowCount() + 1), 8, 30);
    m_grid->verticalHeader()->setDefaultSectionSize(height);
    m_grid->horizontalHeader()->setFixedHeight(height);
    // The font's height counts its line spacing, about a fifth more than the pixel size.
    QFont font = m_grid->font();
    // At a row height of 20 this is 0.91 * 20 / 1.2, about 15.2, so the font becomes 15 pixels.
    font.setPixelSize(std::max(6, qRound(0.91 * height / 1.2)));
    m_grid->setFont(font);
}

void BookWindow::showEvent(QShowEvent *event)
{
    // The clipboard may have been filled by another program while the window was hidden, so
    // pasting is judged afresh at each showing.
    m_paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    m_speak->setEnabled(!m_services.speechOn || m_services.speechOn());
    QWidget::showEvent(event);
}

void BookWindow::closeEvent(QCloseEvent *event)
{
    // The window stays open both when the user backs out and when saving throws. In the second
    // case the event is ignored before the exception goes on, since a close event otherwise counts
    // as accepted.
    bool letGo = false;
    try {
        letGo = askToSave();
    } catch (...) {
        event->ignore();
        throw;
    }
    if (!letGo) {
        event->ignore();
        return;
    }
    m_grid->setCellEditing(false);
    // The window object can be shown again later, so the discarded book is cleared here along with
    // its path and flag.
    resetToNewBook();
    m_path.clear();
    m_changed = false;
    {
        // Emptying the strip must not lead to showExercise() while the window is closing.
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setExerciseCount(0);
    }
    event->accept();
    // Sent last, so that receivers find the window already reset.
    Q_EMIT closed();
}

} // namespace orvia::books

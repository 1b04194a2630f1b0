/*
 * Drives the real program the way a person would, with pointer and keys, and throws StepFailed
 * when something expected does not happen. Actor builds the program around LoggedDialogs, which
 * shows real message boxes, presses their buttons and collects what went wrong. Modal boxes and
 * menus block the call that opens them, so whatever is to act inside them is set up beforehand and
 * runs from a timer in their event loop. Waiting goes through waitUntil, which keeps events
 * flowing. Problems noted inside such loops are raised at the end by quit.
 */
#include "actor.h"

#include "app/apptexts.h"
#include "app/clientenvironment.h"
#include "app/errorhandler.h"
#include "app/orviaapplication.h"
#include "app/thuvudform.h"
#include "common/clientsettings.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <cstdio>

namespace orvia::schoolday {

namespace {

void say(const char *kind, const QString &text)
{
    std::fprintf(stderr, "[%s] %s\n", kind, qPrintable(text));
}

} // namespace

// Answers form a queue: askYesNo takes them in the order they were added, so they must be queued
// in the order the program will ask.
void LoggedDialogs::answerNext(const QString &questionStart, bool yes, std::function<void()> before)
{
    m_answers.append({questionStart, yes, std::move(before)});
}

// Must be called before the box opens, because the call that shows the box returns only once it
// has closed. The timer then polls until a visible message box carries exactly this text, runs
// `before`, and presses the named button.
void LoggedDialogs::pressWhenShown(const QString &text, const QString &button,
                                   std::function<void()> before)
{
    // Runs inside the box's own event loop, so a failure is noted and the box closed.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // Captured by value, since this function has long returned when the timer fires.
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, text, button, before] {
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *b = qobject_cast<QMessageBox *>(w);
            if (b && b->isVisible() && b->text() == text)
                box = b;
        }
        if (!box)
            return;
        // Stopped before anything else is done: `before` and the click may run the event loop, and
        // another tick would then handle the same box twice.
        timer->stop();
        timer->deleteLater();
        try {
            if (before)
                before();
            QAbstractButton *press = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                // The mnemonic mark is dropped for the comparison, so "&Ja" matches "Ja". text()
                // returns a copy, and the button keeps its mark.
                if (b->text().remove(u'&') == button)
                    press = b;
            }
            if (!press)
                throw StepFailed("the box has no button " + button.toStdString());
            Actor::click(press);
        } catch (const std::exception &e) {
            m_problems << QStringLiteral("at \"%1\": %2").arg(text, QString::fromUtf8(e.what()));
        }
        // Still open means that no press closed it. Closing it here lets the blocked caller go on,
        // and the noted problem tells of the failure later.
        if (box->isVisible())
            box->done(0);
    });
    timer->start();
}

LoggedDialogs::LoggedDialogs()
{
    m_boxes.setTitle(texts::applicationDisplayName);
}

// Takes the next queued answer and has it pressed in the real box. With an empty queue the
// question is noted as a problem and answered "Nej". A question that starts differently than
// expected is also noted, but it still uses up the answer and gets its yes or no.
bool LoggedDialogs::askYesNo(const QString &text, ui::DialogIcon icon)
{
    say("question", text);
    m_texts << text;
    Answer answer{QString(), false, {}};
    if (m_answers.isEmpty()) {
        m_problems << QStringLiteral("unexpected question: ") + text;
    } else {
        answer = m_answers.takeFirst();
        if (!text.startsWith(answer.questionStart))
            m_problems << QStringLiteral("asked \"%1\" where \"%2…\" was expected")
                              .arg(text, answer.questionStart);
    }
    pressWhenShown(text, answer.yes ? QStringLiteral("Ja") : QStringLiteral("Nej"), answer.before);
    return m_boxes.askYesNo(text, icon);
}

void LoggedDialogs::notify(const QString &text, ui::DialogIcon icon)
{
    say("notice", text);
    m_texts << text;
    // The empty function means there is nothing to do before the press.
    pressWhenShown(text, QStringLiteral("OK"), {});
    m_boxes.notify(text, icon);
}

// An error message counts as a problem in itself, so quit fails after one even if the steps that
// followed went well.
void LoggedDialogs::showError(const QString &message)
{
    say("error", message);
    m_texts << message;
    m_problems << QStringLiteral("error: ") + message;
    pressWhenShown(message, QStringLiteral("OK"), {});
    m_boxes.showError(message);
}

// Names the window lying over the centre of `window`, or returns an empty string when none does.
// Only that one point is tested, and on platforms other than xcb the answer is always empty.
QString coveringWindowOf(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    QWidget *there = QApplication::widgetAt(window->mapToGlobal(window->rect().center()));
    if (there && there->window() == window)
        return {};
    // widgetAt knows only this program's widgets, so null means that the point belongs to
    // something foreign.
    return there ? QStringLiteral("\"%1\" (%2)")
                       .arg(there->window()->windowTitle(),
                            QString::fromLatin1(there->window()->metaObject()->className()))
                 : QStringLiteral("another program's window");
}

// To be called once the action that should open the window has returned. A failure inside the
// window was stored as text and becomes an exception only here; a window that never came is told
// apart from one where a step failed.
void ModalStep::check(const char *window) const
{
    if (!m_ran)
        throw StepFailed(std::string("the window ") + window + " never came");
    if (!m_failure.isEmpty())
        throw StepFailed(std::string("in the window ") + window + ": " + m_failure.toStdString());
}

// Files the program hands to the desktop to open (a saved PDF): noted instead of opened.
class Actor::OpenedFiles : public QObject {
    Q_OBJECT
public:
    // The handler is process-wide and finds "open" by name through the meta-object, which is why
    // that method has to be a slot taking a QUrl.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    bool contains(const QString &path) const { return m_paths.contains(path); }

public Q_SLOTS:
    // Kept as local paths, so that contains can be asked with the plain path a test wrote to.
    void open(const QUrl &url) { m_paths.insert(url.toLocalFile()); }

private:
    QSet<QString> m_paths;
};

// On a real display: every window the program shows must lie on the available screen area
// once the window manager has placed it.
class Actor::ScreenWatch : public QObject {
public:
    explicit ScreenWatch(LoggedDialogs &dialogs) : m_dialogs(dialogs)
    {
        // A filter on the application object sees the events of every widget, so windows need no
        // registration. On other platforms it is not installed.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            qApp->installEventFilter(this);
    }
    ~ScreenWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Popups, tooltips and child widgets are passed over; only ordinary windows and dialogs
        // are measured.
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !w || !w->isWindow() ||
            (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog))
            return false;
        // Half a second gives the window manager time to place the window. It may be destroyed
        // meanwhile, hence the QPointer, and `this` as context drops the check if the watch itself
        // goes first.
        QTimer::singleShot(500, this, [this, window = QPointer<QWidget>(w)] {
            if (!window || !window->isVisible() || !window->screen())
                return;
            // A maximised window is the window manager's to size; its own area must fit.
            const bool maximised =
                window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            const QRect frame = maximised ? window->geometry() : window->frameGeometry();
            // A scaled screen rounds each device pixel edge to a point: one point more or less.
            const int rounding = window->screen()->devicePixelRatio() == 1.0 ? 0 : 1;
            // At a ratio of 1.5 an available area of 1280x800 at 0,0 becomes 1282x802 at -1,-1; at
            // exactly 1.0 nothing is added.
            const QRect screen = window->screen()->availableGeometry().adjusted(
                -rounding, -rounding, rounding, rounding);
            if (!screen.contains(frame))
                m_dialogs.addProblem(
                    QStringLiteral("the window \"%1\" lies outside the screen: %2,%3 %4x%5")
                        .arg(window->windowTitle())
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height()));
        });
        // The event is only observed; returning true would keep the window from handling its own
        // show event.
        return false;
    }

private:
    LoggedDialogs &m_dialogs;
};

// The application object must already exist, since qApp is used throughout. The program receives
// this actor's `dialogs`, which is how its questions and notices end up in the log and the answer
// queue.
Actor::Actor(const QStringList &arguments)
    : m_screenWatch(std::make_unique<ScreenWatch>(dialogs)),
      m_opened(std::make_unique<OpenedFiles>())
{
    // As the program's main sets itself up, apart from the single-instance guard.
    QApplication::setApplicationName(QStringLiteral("Orvia"));
    installQtTranslations(*qApp);
    // On a desktop session the platform theme's native file dialogs are out of the actor's reach.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const QString settings = ClientSettings::defaultPath(QCoreApplication::applicationDirPath());
    m_program = std::make_unique<OrviaProgram>(
        ClientSettings::load(settings), SystemFacts::fromSystem(), CommandLine(arguments), dialogs);
    // Under a plain QApplication the cast gives null and no handler is set.
    if (auto *application = dynamic_cast<OrviaApplication *>(qApp))
        application->setErrorHandler(
            [this](const QString &message) { m_program->errorHandler().handle(message); });
}

Actor::~Actor()
{
    // A part that failed leaves the window open: it goes before the program's data does, so an
    // open cell editor does not hand its text to a model that is already gone.
    if (m_program && m_program->mainWindow().isVisible())
        m_program->mainWindow().hide();
    // The handler captures this actor, so it is cleared before the members it reaches through are
    // destroyed.
    if (auto *application = dynamic_cast<OrviaApplication *>(qApp))
        application->setErrorHandler({});
}

THuvudForm &Actor::window()
{
    return m_program->mainWindow();
}

Exchange Actor::exchange()
{
    return Exchange(qEnvironmentVariable("ORVIA_EXCHANGE"));
}

// The signal is connected before the window is shown, so a start that finishes during show() is
// not missed. The wait has waitUntil's default time limit.
void Actor::start()
{
    bool finished = false;
    QObject::connect(m_program.get(), &OrviaProgram::startupFinished, m_program.get(),
                     [&finished] { finished = true; });
    window().show();
    waitUntil([&] { return finished; }, "the program to start");
}

// Clicks the tab whose caption matches exactly, and waits until it is the current one. A page that
// exists but is hidden gives a different failure from one that is absent.
void Actor::openPage(const QString &caption)
{
    QTabWidget *pages = window().pages();
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->tabText(i) != caption)
            continue;
        if (!pages->isTabVisible(i))
            throw StepFailed("the page \"" + caption.toStdString() + "\" is not shown");
        QTabBar *bar = pages->tabBar();
        hands().click(bar, bar->tabRect(i).center());
        waitUntil([&] { return pages->currentIndex() == i; }, "the page to open");
        return;
    }
    throw StepFailed("there is no page \"" + caption.toStdString() + "\"");
}

namespace {

// Clicks through popup menus as they open, each action of the path in the menu that shows it.
// It runs from a timer: a menu opened by a click runs its own event loop, and the click that
// opened it returns only when the menu has closed.
class MenuWalk : public QObject {
public:
    enum class By { Pointer, Keys };
    explicit MenuWalk(QList<QAction *> path, By by = By::Pointer)
        : m_path(std::move(path)), m_by(by)
    {
        m_clock.start();
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &MenuWalk::step);
        m_timer.start();
    }
    // True after a failure too, so whoever waits must ask for failure() afterwards.
    bool finished() const { return m_next == m_path.size() || !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

private:
    void step()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // value() gives null when the index is past the end, which the next condition handles.
        QAction *action = m_path.value(m_next);
        if (!menu || !menu->isVisible() || !action || !menu->actions().contains(action)) {
            // The ten seconds run from the construction of the walk and cover the whole path; they
            // do not start afresh for each entry.
            if (m_clock.elapsed() > 10000)
                fail(QStringLiteral("the menu entry ") + (action ? action->text() : QString()) +
                     QStringLiteral(" never showed"));
            return;
        }
        // The hover wait and the clicks below can run the event loop. With the timer stopped and
        // the index already moved on, this step can't be entered again for the same entry.
        m_timer.stop();
        ++m_next;
        try {
            if (!action->isVisible() || !action->isEnabled())
                throw StepFailed("the menu entry " + action->text().toStdString() + " is greyed");
            const QPoint at = menu->actionGeometry(action).center();
            if (m_by == By::Keys) {
                // Allows one press more than the menu has entries, so with 5 entries up to 6
                // presses are made before giving up.
                for (int i = 0; i <= menu->actions().size() && menu->activeAction() != action; ++i)
                    Actor::press(Qt::Key_Down);
                if (menu->activeAction() != action)
                    throw StepFailed("the arrows never reached " + action->text().toStdString());
                Actor::press(action->menu() ? Qt::Key_Right : Qt::Key_Return);
            } else if (action->menu()) {
                // A submenu opens under the pointer; a click keeps it open.
                Actor::hands().hover(menu, at);
                // If hovering has not opened the submenu within a second, a click does it.
                if (!QTest::qWaitFor([&] { return action->menu()->isVisible(); }, 1000))
                    Actor::hands().click(menu, at);
            } else {
                Actor::hands().click(menu, at);
            }
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
            return;
        }
        if (m_next < m_path.size())
            m_timer.start();
    }

    // Closes the popups from the innermost outwards. Without that, the click that opened the first
    // menu would never return and the failure could not be reported.
    void fail(const QString &why)
    {
        m_timer.stop();
        m_failure = why;
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    QList<QAction *> m_path;
    By m_by;
    qsizetype m_next = 0;
    QString m_failure;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

void walkMenus(const QList<QAction *> &path, const std::function<void()> &open,
               MenuWalk::By by = MenuWalk::By::Pointer)
{
    // The walk is built, and its timer started, before open() is called: opening may block until
    // the menu has closed, and the entries have to be clicked during that time.
    MenuWalk walk(path, by);
    open();
    Actor::waitUntil([&] { return walk.finished(); }, "the menu entries to be chosen", 10000);
    if (!walk.failure().isEmpty())
        throw StepFailed(walk.failure().toStdString());
    // The next step must not meet a popup that is still closing, as it would swallow the click.
    Actor::waitUntil([] { return !QApplication::activePopupWidget(); }, "the menu to close", 5000);
}

} // namespace

namespace {

// Finds the menu an action sits in, or null if it is in none. For a submenu's own menuAction this
// gives the parent menu, which lets menuPath climb.
QMenu *menuHolding(QAction *action)
{
    for (QObject *o : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(o))
            return menu;
    }
    return nullptr;
}

// The entries to click, from the menu that opens first down to `target`. A menu of a button is
// open already; a widget's context menu is made when it opens, so its first entry is the
// widget's own action.
QList<QAction *> menuPath(QAction *target, bool openedByAButton)
{
    QList<QAction *> path{target};
    // Say target T is in submenu S of menu M. Opened by a button, the climb stops at M, whose
    // menuAction lies in no menu, and the path is S, T. For a context menu M's action is included
    // as well, giving M, S, T.
    for (QMenu *menu = menuHolding(target); menu; menu = menuHolding(menu->menuAction())) {
        if (openedByAButton && !menuHolding(menu->menuAction()))
            break;
        path.prepend(menu->menuAction());
    }
    return path;
}

} // namespace

void Actor::chooseFromMenu(const char *entry)
{
    QAction *action = window().action(QString::fromLatin1(entry));
    if (!action)
        throw StepFailed(std::string("the menu has no entry ") + entry);
    walkMenus(menuPath(action, true), [this] { hands().click(window().menuButton()); });
}

void Actor::chooseFromMenuByKeys(const char *entry)
{
    QAction *action = window().action(QString::fromLatin1(entry));
    if (!action)
        throw StepFailed(std::string("the menu has no entry ") + entry);
    // Keys go to the active window, so the main window must have the keyboard before the first
    // Tab.
    requireKeyboardIn(&window());
    walkMenus(
        menuPath(action, true),
        [this] {
            tabTo(window().menuButton(), "the menu button");
            press(Qt::Key_Space);
        },
        MenuWalk::By::Keys);
}

// Tabs until the widget or something inside it has the focus, as in a composite control whose
// inner editor takes the keyboard. It gives up after 80 presses.
void Actor::tabTo(QWidget *widget, const char *what, bool back)
{
    pressUntil(
        Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier,
        [&] {
            QWidget *focused = QApplication::focusWidget();
            return focused == widget || widget->isAncestorOf(focused);
        },
        what, 80);
}

// Goes forward with Ctrl+Tab until the page with this caption is current, allowing two full
// rounds: with 6 pages, at most 12 presses.
void Actor::pageByKeys(const QString &caption)
{
    QTabWidget *pages = window().pages();
    requireKeyboardIn(&window());
    // The tab widget sees Ctrl+Tab only when the focus is somewhere within it, so with no focus at
    // all a plain Tab comes first.
    if (!QApplication::focusWidget())
        press(Qt::Key_Tab);
    pressUntil(
        Qt::Key_Tab, Qt::ControlModifier,
        [&] { return pages->tabText(pages->currentIndex()) == caption; }, qPrintable(caption),
        2 * pages->count());
}

void Actor::chooseFromContextMenu(QWidget *widget, QPoint at, QAction *entry)
{
    walkMenus(menuPath(entry, false), [&] { hands().click(widget, at, Qt::RightButton); });
}

// Leaves through the menu as a user would, then throws with all the problems collected on the way.
// Failures noted inside message boxes come to light here, so a run that skips quit has to look at
// dialogs.problems() itself.
void Actor::quit()
{
    chooseFromMenu("Avsluta");
    waitUntil([&] { return !window().isVisible(); }, "the main window to close");
    if (!dialogs.problems().isEmpty())
        throw StepFailed("on the way: " +
                         dialogs.problems().join(QStringLiteral("; ")).toStdString());
}

// A click on a hidden or disabled button would simply have no effect; checking first turns that
// into a failure that names the button.
void Actor::click(QAbstractButton *button)
{
    if (!button->isVisible() || !button->isEnabled())
        throw StepFailed("the button " + button->objectName().toStdString() + " (" +
                         button->text().toStdString() + ") cannot be pressed");
    hands().click(button);
}

// Gives the widget the keyboard by clicking it, and does nothing if it already has it, so the
// cursor and selection are then left as they were.
void Actor::focus(QWidget *widget)
{
    if (QApplication::focusWidget() == widget)
        return;
    if (!widget->isVisible() || !widget->isEnabled())
        throw StepFailed(widget->objectName().toStdString() + " cannot be typed into");
    // A spin box takes the keyboard in its text, a grid in its cells.
    QWidget *target = widget;
    // The viewport covers a scroll area's contents and is what receives the mouse there.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        target = area->viewport();
    hands().click(target, Hands::centreOf(target));
    waitUntil(
        [&] {
            return QApplication::focusWidget() == widget ||
                   widget->isAncestorOf(QApplication::focusWidget());
        },
        "the control to take the keyboard", 5000);
}

namespace {

// Only line edits and plain text edits can be read; other widgets give an empty string, so
// replaceText can't confirm a non-empty text in them.
QString textOf(const QWidget *widget)
{
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->toPlainText();
    return {};
}

} // namespace

void Actor::type(QWidget *widget, const QString &text)
{
    focus(widget);
    const QString before = textOf(widget);
    hands().type(text);
    // Both conditions are needed: typing "b" into a field that holds "ab" would satisfy contains()
    // before the key had arrived. Other widgets, such as grids, are not checked.
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
        waitUntil([&] { return textOf(widget).contains(text) && textOf(widget) != before; },
                  "what was typed to arrive", 5000);
}

void Actor::replaceText(QWidget *widget, const QString &text)
{
    focus(widget);
    // Selecting everything first makes the typed text replace the old one, and the wait below
    // therefore asks for equality.
    hands().key(Qt::Key_A, Qt::ControlModifier);
    hands().type(text);
    waitUntil([&] { return textOf(widget) == text; }, "the new text to stand there", 5000);
}

void Actor::press(int key, Qt::KeyboardModifiers modifiers)
{
    hands().key(key, modifiers);
}

// Waits up to three seconds for `window` itself to be active; a dialog still open above it makes
// this fail.
void Actor::requireKeyboardIn(QWidget *window)
{
    // Without a window manager nobody gives the keyboard back when a dialog above closes.
    if (QGuiApplication::platformName() != QLatin1String("xcb") && !QApplication::activeWindow() &&
        !QApplication::activeModalWidget())
        window->activateWindow();
    // The window manager's focus reaches the program a moment after the window maps.
    waitUntil(
        [&] { return QApplication::activeWindow() == window; },
        ("the window \"" + window->windowTitle().toStdString() + "\" to take the keyboard").c_str(),
        3000);
}

// Requires a visible "FocusRing", a direct child of the window, that overlaps the focused widget.
// Both rectangles are compared in window coordinates, and overlap is enough: the ring need not fit
// exactly.
void Actor::requireVisibleFocus()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        throw StepFailed("nothing has the keyboard");
    const QString what = focused->objectName().isEmpty()
                             ? QString::fromLatin1(focused->metaObject()->className())
                             : focused->objectName();
    waitUntil(
        [&] {
            for (auto *ring : focused->window()->findChildren<QWidget *>(
                     QStringLiteral("FocusRing"), Qt::FindDirectChildrenOnly)) {
                const QRect around(focused->mapTo(focused->window(), QPoint(0, 0)),
                                   focused->size());
                if (ring->isVisible() && ring->geometry().intersects(around))
                    return true;
            }
            return false;
        },
        ("the focus on " + what.toStdString() + " to show").c_str(), 2000);
}

// The goal is tested before each press, so nothing is pressed if it is already reached. Every stop
// on the way must also show its focus, which means a control without a visible ring fails the walk
// even if it is not the target.
void Actor::pressUntil(int key, Qt::KeyboardModifiers modifiers,
                       const std::function<bool()> &reached, const char *what, int most)
{
    for (int i = 0; i < most && !reached(); ++i) {
        press(key, modifiers);
        QTest::qWait(30); // the key reaches the program
        requireVisibleFocus();
    }
    if (!reached())
        throw StepFailed(std::string("the keys never reached ") + what);
}

void Actor::choose(QComboBox *combo, const QString &text)
{
    chooseIndex(combo, combo->findText(text), text);
}

void Actor::chooseStartingWith(QComboBox *combo, const QString &text)
{
    // Without MatchCaseSensitive the beginning is compared regardless of case, unlike the default
    // exact match in choose. No match gives -1, which chooseIndex rejects.
    chooseIndex(combo, combo->findText(text, Qt::MatchStartsWith), text);
}

// Picks the entry by opening the list and clicking in it, so the combo box sends its signals as
// for a person. The text serves only the failure message.
void Actor::chooseIndex(QComboBox *combo, int index, const QString &text)
{
    if (!combo->isVisible() || !combo->isEnabled())
        throw StepFailed("the list " + combo->objectName().toStdString() + " cannot be opened");
    if (index < 0)
        throw StepFailed("\"" + text.toStdString() + "\" is not in " +
                         combo->objectName().toStdString());
    hands().click(combo);
    QAbstractItemView *list = combo->view();
    waitUntil([&] { return list->isVisible(); }, "the list to open", 5000);
    const QModelIndex entry = list->model()->index(index, combo->modelColumn());
    // Scrolling comes before visualRect: an entry further down would otherwise have its rectangle
    // outside the viewport and the click would miss.
    list->scrollTo(entry);
    QTest::qWait(20);
    hands().click(list->viewport(), list->visualRect(entry).center());
    waitUntil([&] { return !list->isVisible(); }, "the list to close", 5000);
}

// Returns the first row with a visible cell that equals `text`, or -1. Cells are trimmed but
// `text` is not, so it must come without surrounding blanks. The row counts in the view's own
// model.
int Actor::rowShowing(QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    const auto *table = qobject_cast<const QTableView *>(view);
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table && table->isColumnHidden(c))
                continue; // not shown
            if (model->index(r, c).data().toString().trimmed() == text)
                return r;
        }
    }
    return -1;
}

// Clicks the first matching cell that is displayed. A match in a hidden column has no valid
// rectangle, and the search goes on to the next cell.
void Actor::clickRow(QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            if (index.data().toString().trimmed() != text)
                continue;
            view->scrollTo(index);
            const QRect cell = view->visualRect(index);
            if (!cell.isValid())
                continue; // a hidden column
            hands().click(view->viewport(), cell.center());
            return;
        }
    }
    throw StepFailed("no row shows \"" + text.toStdString() + "\" in " +
                     view->objectName().toStdString());
}

// Tests the condition before the clock, so one that already holds returns at once. The program
// keeps working meanwhile because qWait processes events; a plain sleep would stall what is being
// waited for.
void Actor::waitUntil(const std::function<bool()> &done, const char *what, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            throw StepFailed(std::string("waited in vain for ") + what);
        QTest::qWait(20);
    }
}

// Prints through the preview to a PDF and returns its text. The steps nest: the preview's is armed
// before print() blocks in it, and the file dialog's before the PDF button is clicked. Both are
// checked once the blocking call has returned.
QString Actor::printToPdf(const std::function<void()> &print, const QString &name,
                          const QString &offeredWith)
{
    // Typed without its extension: the file is a PDF all the same.
    const QString path = exchange().path(name + QStringLiteral(".pdf"));
    // An earlier run's file would make the exists() check below pass without anything having been
    // saved.
    QFile::remove(path);
    const auto preview = whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *window) {
        if (!window->windowTitle().startsWith(QStringLiteral("Förhandsgranskning")))
            throw StepFailed("the preview is called \"" + window->windowTitle().toStdString() +
                             "\"");
        picture(window, name + QStringLiteral("-preview"));
        const auto files = whenModal<QFileDialog>([&](QFileDialog *dialog) {
            // This is the object name of the name field in Qt's own file dialog, so it is found
            // only because native dialogs are switched off.
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            const QString offered = field ? field->text() : QString();
            if (!offered.endsWith(QStringLiteral(".pdf")) || !offered.contains(offeredWith))
                throw StepFailed("the file dialog offers \"" + offered.toStdString() + "\"");
            answerFileDialog(dialog, exchange().path(name));
        });
        QAction *pdf = find<QAction>("PdfExport", window);
        QWidget *button = nullptr;
        // The action itself can't be clicked; each toolbar is asked for the widget that represents
        // it.
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            if (QWidget *w = bar->widgetForAction(pdf))
                button = w;
        }
        if (!button)
            throw StepFailed("the preview shows no PDF button");
        hands().click(button);
        files->check("to save the PDF");
        // Closing the preview lets the blocked print() return.
        window->reject();
    });
    print();
    preview->check("the preview");
    if (!QFile::exists(path))
        throw StepFailed("no PDF was saved as " + path.toStdString());
    // OpenedFiles caught the request to the desktop, so this proves that the program asked for the
    // file to be opened, with exactly this path.
    if (!m_opened->contains(path))
        throw StepFailed("the saved PDF " + name.toStdString() + " was not opened");
    if (!dialogs.texts().contains(QStringLiteral("PDF-filen är sparad som ") +
                                  QDir::toNativeSeparators(path)))
        throw StepFailed("nothing said where the PDF went");
    return pdfText(path);
}

void Actor::answerFileDialog(QWidget *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name)
        throw StepFailed("the file dialog has no name field");
    replaceText(name, path);
    press(Qt::Key_Return);
}

// Does nothing unless ORVIA_SCREENSHOTS names a folder, so steps can call it freely.
void Actor::picture(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    // On a real display, the screen as the person sees it, window manager and all.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && widget->screen()) {
        QTest::qWait(200); // what was just drawn reaches the screen first
        widget->screen()->grabWindow(0).save(file);
    } else
        widget->grab().save(file);
}

// Runs the external pdftotext; "-" sends the text to standard output and -layout keeps columns
// side by side. If the tool can't be started the result is empty, and it is then the caller's
// comparison that fails.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace orvia::schoolday

#include "actor.moc"

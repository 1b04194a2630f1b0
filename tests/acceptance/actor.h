#pragma once

#include "app/orviaprogram.h"
#include "hands.h"
#include "platform/ui/dialogservice.h"
#include "schoolday.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

// Failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

class QAbstractButton;
class QAction;

namespace orvia::schoolday {

// A step of the day that could not be done; its text says which.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Says every question and notice on the actor's output as it comes, so a failed day shows what
// the person saw. They are the program's real message boxes, answered as a person answers them:
// a click on the button. Questions are answered from a queue, each answer for a question
// starting with a given text; an unexpected question, a question other than the one expected,
// and every error message are problems that fail the part.
class LoggedDialogs final : public ui::DialogService {
public:
    LoggedDialogs();
    // `before` runs while the question shows, before the answer is given.
    void answerNext(const QString &questionStart, bool yes, std::function<void()> before = {});
    QStringList texts() const { return m_texts; }
    QString last() const { return m_texts.isEmpty() ? QString() : m_texts.last(); }
    QStringList problems() const { return m_problems; }
    void addProblem(const QString &problem) { m_problems << problem; }

    bool askYesNo(const QString &text, ui::DialogIcon icon) override;
    void notify(const QString &text, ui::DialogIcon icon) override;
    void showError(const QString &message) override;

private:
    struct Answer {
        QString questionStart;
        bool yes;
        std::function<void()> before;
    };
    // Clicks the button with this text on the box showing `text` once it shows.
    void pressWhenShown(const QString &text, const QString &button, std::function<void()> before);

    ui::MessageBoxDialogService m_boxes;
    QList<Answer> m_answers;
    QStringList m_texts;
    QStringList m_problems;
};

// A step to take in the next modal window of a kind once it shows (see Actor::whenModal); waiting
// ends with this object.
class ModalStep {
public:
    // Fails unless the window came and the step went through.
    void check(const char *window) const;
    // The window came and the step is over, well or not (for windows that keys sent through the
    // X server open after the press has returned).
    bool done() const { return m_done; }

private:
    friend class Actor;
    QTimer m_timer;
    QElapsedTimer m_seen; // since the window showed
    bool m_ran = false;
    bool m_done = false;
    QString m_failure;
};

// On a real display: what covers the middle of the window, or nothing when it is on top.
QString coveringWindowOf(QWidget *window);

// The desktop program as a person starts it: the settings file ORVIA_CONFIG names, this
// process's home folder and the given command line; driven through its windows.
class Actor {
public:
    explicit Actor(const QStringList &arguments = {});
    ~Actor();

    LoggedDialogs dialogs;
    OrviaProgram &program() { return *m_program; }
    THuvudForm &window();
    // The folder the day's people share (ORVIA_EXCHANGE).
    static Exchange exchange();

    // Shows the main window and waits until the start-up sequence has run.
    void start();
    // Clicks the tab of the page with this caption; fails when the role has no such page.
    void openPage(const QString &caption);
    // Ends the program as "Avsluta" in the menu does; fails when the person met a problem on the
    // way (an error message, an unexpected question).
    void quit();

    // A widget of the current windows by object name, searched under `root` (all top-level
    // windows when null).
    template <typename T> static T *find(const char *name, QWidget *root = nullptr)
    {
        if (auto *found = findIn<T>(QString::fromLatin1(name), root))
            return found;
        throw StepFailed(std::string("no widget named ") + name);
    }

    // The person's hands, for what the helpers below do not cover.
    static Hands &hands() { return Hands::here(); }
    // Clicks a button as a person does; fails when it is hidden, greyed or out of reach.
    static void click(QAbstractButton *button);
    // Gives the control the keyboard as a person does, with a click into it.
    static void focus(QWidget *widget);
    // Types into the control (clicked into first unless it has the keyboard) and checks that the
    // text arrived there.
    static void type(QWidget *widget, const QString &text);
    // The same after selecting what the line held (Ctrl+A).
    static void replaceText(QWidget *lineEdit, const QString &text);
    // A key to whatever has the keyboard.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Fails unless this window has the keyboard (a person types without clicking first).
    static void requireKeyboardIn(QWidget *window);
    // Fails unless the control with the keyboard shows it: the focus frame lies round it.
    static void requireVisibleFocus();
    // Presses `key` until `reached` holds, at most `most` times, each time requiring the focus
    // to be seen; fails saying `what` was never reached.
    static void pressUntil(int key, Qt::KeyboardModifiers modifiers,
                           const std::function<bool()> &reached, const char *what, int most = 40);
    // Opens the list and clicks the entry showing `text`.
    static void choose(QComboBox *combo, const QString &text);
    // The same for the first entry starting with `text` (lists that add a class after a name).
    static void chooseStartingWith(QComboBox *combo, const QString &text);
    // The row showing `text` in any column, or -1.
    static int rowShowing(QAbstractItemView *view, const QString &text);
    // Clicks the row showing `text`; fails when there is none.
    static void clickRow(QAbstractItemView *view, const QString &text);
    // The menu button, then each menu down to the entry with this object name.
    void chooseFromMenu(const char *entry);
    // The same with the keyboard alone: Tab to the menu button, Space opens the menu, the arrows
    // walk down to each entry and into its submenu, Enter chooses.
    void chooseFromMenuByKeys(const char *entry);
    // Tab after Tab (Shift+Tab with `back`) until `widget` or a control inside it has the
    // keyboard, the focus seen at every step.
    static void tabTo(QWidget *widget, const char *what, bool back = false);
    // Ctrl+Tab from page to page until the page with this caption shows.
    void pageByKeys(const QString &caption);
    // Right-clicks the widget at a point and clicks through the menu that opens, and its
    // submenus, to the entry.
    static void chooseFromContextMenu(QWidget *widget, QPoint at, QAction *entry);

    // Waits, running the program, until `done` holds; fails with `what` after the time.
    static void waitUntil(const std::function<bool()> &done, const char *what,
                          int timeoutMs = 20000);

    // Runs `act` on the next modal window of type T (and this object name, when given) once it
    // shows, while the caller goes on to open it; the window is closed afterwards if `act` left
    // it open. The caller checks the returned step once the window should have come and gone.
    template <typename T>
    [[nodiscard]] static std::unique_ptr<ModalStep> whenModal(std::function<void(T *)> act,
                                                              const char *objectName = nullptr)
    {
        auto step = std::make_unique<ModalStep>();
        ModalStep *s = step.get();
        s->m_timer.setInterval(20);
        QObject::connect(
            &s->m_timer, &QTimer::timeout, &s->m_timer, [s, objectName, act = std::move(act)] {
                auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
                if (!w || !w->isVisible() ||
                    (objectName && w->objectName() != QLatin1String(objectName)))
                    return;
                // A person can only use it once it is on top of the screen.
                if (!s->m_seen.isValid())
                    s->m_seen.start();
                const QString cover = coveringWindowOf(w);
                if (!cover.isEmpty() && s->m_seen.elapsed() < 3000)
                    return;
                s->m_timer.stop();
                s->m_ran = true;
                if (!cover.isEmpty()) {
                    s->m_failure = QStringLiteral("the window is hidden behind ") + cover;
                    s->m_done = true;
                    w->close();
                    return;
                }
                // A failed step must not leave the window waiting for ever.
                try {
                    act(w);
                } catch (const std::exception &e) {
                    s->m_failure = QString::fromUtf8(e.what());
                }
                s->m_done = true;
                if (w->isVisible())
                    w->close();
            });
        s->m_timer.start();
        return step;
    }

    // Answers a file dialog as a person does: the whole path typed as the name, then Enter.
    static void answerFileDialog(QWidget *dialog, const QString &path);

    // Prints through the preview window: "Spara som PDF" there, the file dialog (which must offer
    // a PDF named with `offeredWith`) answered with `name` in the exchange folder, typed without
    // ".pdf". Returns the PDF's text.
    QString printToPdf(const std::function<void()> &print, const QString &name,
                       const QString &offeredWith);

    // Leaves a picture of a window in ORVIA_SCREENSHOTS when that is set.
    static void picture(QWidget *widget, const QString &name);

private:
    static void chooseIndex(QComboBox *combo, int index, const QString &text);
    class ScreenWatch;
    std::unique_ptr<ScreenWatch> m_screenWatch;
    template <typename T> static T *findIn(const QString &name, QWidget *root)
    {
        if (root)
            return root->findChild<T *>(name);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name)
                if (auto *self = qobject_cast<T *>(top))
                    return self;
            if (auto *found = top->findChild<T *>(name))
                return found;
        }
        return nullptr;
    }

    std::unique_ptr<OrviaProgram> m_program;
    class OpenedFiles;
    std::unique_ptr<OpenedFiles> m_opened;
};

// The text of a PDF, by pdftotext.
QString pdfText(const QString &path);

} // namespace orvia::schoolday

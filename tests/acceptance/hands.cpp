/*
 * Sends a person's mouse and keyboard actions to the program in one of two ways, picked by the Qt
 * platform: the xdotool command on "xcb", Qt's own test events elsewhere. Each action is first
 * traced to stderr, then its target is checked, then the input is sent and the event loop runs so
 * the program can react. Mouse actions aim at a point of a widget, while keys go to whichever
 * window has the focus, so callers must give the right control the keyboard beforehand. A step
 * that cannot be done throws StepFailed, which names the widget, key or command concerned.
 */
#include "hands.h"

#include "actor.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace orvia::schoolday {

namespace {

// Names a widget for traces and failures: its object name, or its class name when it has none,
// plus the title of its window. Null is accepted because QApplication::widgetAt() returns it where
// no widget of the program lies.
std::string describe(const QWidget *w)
{
    if (!w)
        return "nothing of the program";
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    return name.toStdString() + " in the window \"" + w->window()->windowTitle().toStdString() +
           "\"";
}

// What the hands do, on the actor's output, so a failed day shows the last thing tried.
void trace(const std::string &what)
{
    // Shared by all traces and started by the first one, so the printed milliseconds count from
    // the first action of the process.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    std::fprintf(stderr, "[hands %6lld] %s\n", static_cast<long long>(clock.elapsed()),
                 what.c_str());
}

void requireShown(const QWidget *widget)
{
    if (!widget->isVisible())
        throw StepFailed(describe(widget) + " is not shown");
}

// The real pointer and keyboard of the X display.
class XHands final : public Hands {
public:
    // The pointer must rest on the widget before the button is pressed, since xdotool clicks
    // wherever the pointer is. With times = 2 the presses come 90 ms apart, to be taken as a
    // double click.
    void click(QWidget *widget, QPoint at, Qt::MouseButton button, int times) override
    {
        trace("click " + describe(widget));
        pointAt(widget, at);
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                 QStringLiteral("--delay"), QStringLiteral("90"),
                 QString::number(button == Qt::RightButton    ? 3
                                 : button == Qt::MiddleButton ? 2
                                                              : 1)});
    }

    void hover(QWidget *widget, QPoint at) override
    {
        trace("hover " + describe(widget));
        pointAt(widget, at);
    }

    // Builds one xdotool key expression, modifiers first: Key_Tab with Ctrl and Shift becomes
    // "ctrl+shift+Tab". The focus is checked beforehand because X would otherwise deliver the key
    // to another program or to nobody.
    void key(int key, Qt::KeyboardModifiers modifiers) override
    {
        trace("key " + std::to_string(key));
        requireKeyboard();
        QString name;
        if (modifiers & Qt::ControlModifier)
            name += QStringLiteral("ctrl+");
        if (modifiers & Qt::ShiftModifier)
            name += QStringLiteral("shift+");
        if (modifiers & Qt::AltModifier)
            name += QStringLiteral("alt+");
        xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"),
                 name + keyName(key)});
    }

    void type(const QString &text) override
    {
        trace("type " + text.toStdString());
        requireKeyboard();
        // The "--" ends xdotool's options, so a text that starts with a dash is typed and not read
        // as an option.
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("12"),
                 QStringLiteral("--"), text});
    }

private:
    // Puts the pointer on the point, and makes sure it is the widget there that it rests on: a
    // window the window manager is still placing can move under a pointer sent too early.
    static void pointAt(QWidget *widget, QPoint at)
    {
        requireShown(widget);
        QWidget *there = nullptr;
        QPoint global;
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Worked out anew on each attempt, because the window may have moved since the last
            // one.
            global = widget->mapToGlobal(at);
            const QScreen *screen = widget->screen();
            if (!screen || !screen->geometry().contains(global))
                throw StepFailed(describe(widget) + " is off the screen, at " +
                                 std::to_string(global.x()) + "," + std::to_string(global.y()));
            // "--sync" waits for the pointer to move, which it never does when it is there.
            // The X server counts device pixels: a scaled program's point is dpr of them, and the
            // device pixel nearest to it maps back onto the same point.
            const qreal dpr = screen->devicePixelRatio();
            // At a ratio of 1.5, x = 101 gives 151.5, sent as 152; divided by 1.5 that is 101.33,
            // which rounds back to 101.
            if (QCursor::pos() != global)
                xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                         QString::number(qRound(global.x() * dpr)),
                         QString::number(qRound(global.y() * dpr))});
            // Asks what really lies under the pointer. A child of the widget counts as a hit;
            // anything else, such as a window on top, is traced and tried again after 100 ms, up
            // to 20 attempts.
            there = QApplication::widgetAt(QCursor::pos());
            if (there == widget || widget->isAncestorOf(there))
                return;
            trace("not yet on it: " + describe(there));
            QTest::qWait(100);
        }
        throw StepFailed(describe(widget) + " cannot be reached at " + std::to_string(global.x()) +
                         "," + std::to_string(global.y()) + ": " + describe(there) + " is there");
    }

    static void requireKeyboard()
    {
        if (!QGuiApplication::focusWindow())
            throw StepFailed("no window of the program has the keyboard");
    }

    static QString keyName(int key)
    {
        static const QHash<int, QString> names{
            {Qt::Key_Return, QStringLiteral("Return")},
            {Qt::Key_Enter, QStringLiteral("KP_Enter")},
            {Qt::Key_Escape, QStringLiteral("Escape")},
            {Qt::Key_Tab, QStringLiteral("Tab")},
            {Qt::Key_Backspace, QStringLiteral("BackSpace")},
            {Qt::Key_Delete, QStringLiteral("Delete")},
            {Qt::Key_Up, QStringLiteral("Up")},
            {Qt::Key_Down, QStringLiteral("Down")},
            {Qt::Key_Left, QStringLiteral("Left")},
            {Qt::Key_Right, QStringLiteral("Right")},
            {Qt::Key_Home, QStringLiteral("Home")},
            {Qt::Key_End, QStringLiteral("End")},
            {Qt::Key_Space, QStringLiteral("space")},
        };
        if (names.contains(key))
            return names.value(key);
        // Relies on Qt numbering the function keys in sequence: Key_F5 - Key_F1 + 1 = 5 gives
        // "F5".
        if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
            return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
        // Qt's codes for digits and letters equal their ASCII capitals, so Key_A turns into "a".
        // Lower case matters: a capital would make xdotool add Shift by itself.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
            return QString(QChar(key)).toLower();
        throw StepFailed("no key name for Qt key " + std::to_string(key));
    }

    // Runs one command to its end and throws with its output when it fails; stderr is merged in so
    // that the message holds the reason.
    static void xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xdotool"), arguments);
        if (!p.waitForStarted(5000))
            throw StepFailed("xdotool does not start: " + p.errorString().toStdString());
        // The program goes on meanwhile, as it does while a person moves the mouse.
        QElapsedTimer took;
        took.start();
        // Waiting with qWait keeps the event loop turning; a blocking wait would freeze the
        // program that has to handle the very input being sent.
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(5);
        if (took.elapsed() > 2000)
            trace("slow: xdotool " + arguments.join(u' ').toStdString() + " " +
                  std::to_string(took.elapsed()) + " ms");
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw StepFailed("xdotool " + arguments.join(u' ').toStdString() +
                             " failed: " + QString::fromLocal8Bit(p.readAll()).toStdString());
        // The events reach the program through the X server.
        QTest::qWait(25);
    }
};

// Qt's input events, through the window that holds the widget or that has the keyboard.
class QtHands final : public Hands {
public:
    void click(QWidget *widget, QPoint at, Qt::MouseButton button, int times) override
    {
        trace("click " + describe(widget));
        requireShown(widget);
        QWidget *top = widget->window();
        QWindow *window = top->windowHandle();
        // Qt's events go to the top-level window, so the point is translated into its coordinates;
        // Qt then finds the control there itself.
        const QPoint inWindow = widget->mapTo(top, at);
        if (!window || !top->rect().contains(inWindow))
            throw StepFailed(describe(widget) + " is outside its window");
        // What a window manager does with a click: the window clicked into becomes active
        // (unless a modal window holds the program).
        QWidget *modal = QApplication::activeModalWidget();
        // Activation matters for later keys, which go to the focus window. Popups are left out,
        // and so is a window blocked by another modal one.
        if (!top->isActiveWindow() && top->windowType() != Qt::Popup && (!modal || modal == top)) {
            top->activateWindow();
            (void)QTest::qWaitForWindowActive(top, 1000);
        }
        // Qt needs a double click sent as its own sequence, not as two separate clicks.
        if (times == 2)
            QTest::mouseDClick(window, button, {}, inWindow);
        else
            QTest::mouseClick(window, button, {}, inWindow);
        QTest::qWait(10);
    }

    void hover(QWidget *widget, QPoint at) override
    {
        trace("hover " + describe(widget));
        requireShown(widget);
        QWidget *top = widget->window();
        if (QWindow *window = top->windowHandle())
            QTest::mouseMove(window, widget->mapTo(top, at));
        QTest::qWait(10);
    }

    void key(int key, Qt::KeyboardModifiers modifiers) override
    {
        trace("key " + std::to_string(key));
        QTest::keyClick(keyboard(), Qt::Key(key), modifiers);
        QTest::qWait(5);
    }

    void type(const QString &text) override
    {
        trace("type " + text.toStdString());
        // ASCII letters and digits also carry their key code, "a" being sent as Key_A; others,
        // such as "å" or ".", go as Key_unknown and arrive through the event's text alone. The
        // focus window is looked up for each character, so the rest of a text follows the focus if
        // it moves.
        for (const QChar c : text) {
            const Qt::Key code = c.isLetterOrNumber() && c.unicode() < 128
                                     ? Qt::Key(c.toUpper().unicode())
                                     : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, keyboard(), code, QString(c), Qt::NoModifier);
        }
        QTest::qWait(5);
    }

private:
    static QWindow *keyboard()
    {
        QWindow *window = QGuiApplication::focusWindow();
        if (!window)
            throw StepFailed("no window of the program has the keyboard");
        return window;
    }
};

} // namespace

// Both objects live until the process ends, so the reference stays valid. The platform name is
// known only once the application object exists.
Hands &Hands::here()
{
    static XHands x;
    static QtHands qt;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x;
    return qt;
}

// In the widget's own coordinates, as click() and hover() expect: a widget of 100 by 30 gives (49,
// 14).
QPoint Hands::centreOf(const QWidget *widget)
{
    return widget->rect().center();
}

} // namespace orvia::schoolday

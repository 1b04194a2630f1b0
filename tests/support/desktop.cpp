/*
 * Builds an X desktop from child processes: a display server, a keyboard layout set on it, then a
 * window manager. Each step needs the one before it and returns false with m_error filled in when
 * it fails, and the constructor then stops whatever had started. m_display links the steps: it is
 * set once the server's socket exists, the later steps connect through it, and stop() clears it,
 * so an empty value means no desktop. The message in m_error outlives that stop.
 */
#include "desktop.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace orvia::testing {

namespace {

// Gone with the test, however it ends.
void dieWithParent(QProcess &process)
{
    // The modifier runs in the child before the program is loaded, so it has to be set before
    // start(). The kernel then sends SIGTERM to the child when its parent goes.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool windowManagerAnswers(const QString &display)
{
    // A window manager sets the current desktop on the root window; xdotool reads it.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")});
    // A probe that cannot start, hangs for three seconds or exits with an error counts as no
    // answer; the caller simply asks again.
    return probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

} // namespace

VirtualDesktop::VirtualDesktop(QSize size)
{
    // The window manager is tried only if the server and its keyboard are ready.
    if (!startServer(size) || !startWindowManager())
        stop();
}

VirtualDesktop::~VirtualDesktop()
{
    stop();
}

bool VirtualDesktop::startServer(QSize size)
{
    // Display numbers well above those of people's own sessions; a number another run holds
    // makes the server give up at once, and the next is tried.
    for (int n = 200; n < 300; ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        // Either the socket or the lock file marks a number as taken, so it is skipped without
        // starting a server.
        if (QFile::exists(socket) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        dieWithParent(m_server);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        // The default size gives the screen "1024x768x24", the last number being the colour depth.
        // With -noreset the server keeps its state when its last client leaves; otherwise the
        // layout could be lost as soon as setxkbmap disconnects.
        m_server.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
             QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // A server program that cannot be started would fail for every number, so the search ends
        // here instead of going on to the next.
        if (!m_server.waitForStarted(5000)) {
            m_error = QStringLiteral("Xvfb does not start (install-deps.sh installs xvfb): ") +
                      m_server.errorString();
            return false;
        }
        const QDeadlineTimer deadline(5000);
        // A started process does not yet accept clients. The socket file shows that it listens,
        // and the loop also ends if the server exits or five seconds pass.
        while (m_server.state() == QProcess::Running && !QFile::exists(socket) &&
               !deadline.hasExpired())
            QThread::msleep(20);
        if (m_server.state() == QProcess::Running && QFile::exists(socket)) {
            m_display = QStringLiteral(":%1").arg(n);
            return swedishKeyboard();
        }
        // The same QProcess serves the next number, and it can only be started again once the
        // previous run has ended.
        m_server.kill();
        m_server.waitForFinished(2000);
    }
    m_error = QStringLiteral("no free X display number between 200 and 299");
    return false;
}

bool VirtualDesktop::swedishKeyboard()
{
    // A Swedish school's keyboard: å, ä and ö have keys of their own.
    QProcess layout;
    layout.start(QStringLiteral("setxkbmap"),
                 {QStringLiteral("-display"), m_display, QStringLiteral("se")});
    if (layout.waitForFinished(10000) && layout.exitStatus() == QProcess::NormalExit &&
        layout.exitCode() == 0)
        return true;
    m_error = QStringLiteral("the Swedish keyboard layout could not be set (setxkbmap): ") +
              QString::fromLocal8Bit(layout.readAllStandardError());
    return false;
}

bool VirtualDesktop::startWindowManager()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // The home and configuration folders point into the temporary folder, so the user's own
    // openbox settings neither affect the test nor get changed.
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    dieWithParent(m_windowManager);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(5000)) {
        m_error = QStringLiteral("openbox does not start (install-deps.sh installs it): ") +
                  m_windowManager.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!windowManagerAnswers(m_display)) {
        // Checked only after a failed probe, so a window manager that answers late in the ten
        // seconds still counts.
        if (m_windowManager.state() != QProcess::Running || deadline.hasExpired()) {
            m_error = QStringLiteral("the window manager does not answer on ") + m_display +
                      QStringLiteral(" (is xdotool installed?)");
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

void VirtualDesktop::stop()
{
    // The window manager goes first, while its display still exists. Processes that never started
    // are skipped, which lets this run after a partial start and again from the destructor.
    for (QProcess *p : {&m_windowManager, &m_server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    m_display.clear();
}

} // namespace orvia::testing

#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace orvia::testing {

// A real desktop for one person's computer: an X display of its own (Xvfb) at the given size,
// with a Swedish keyboard and a window manager (openbox), started for the test and stopped with
// this object. Programs run on it with the environment of display() and are driven with a real
// pointer and keyboard (xdotool).
class VirtualDesktop {
public:
    explicit VirtualDesktop(QSize size = {1024, 768});
    ~VirtualDesktop();

    bool running() const { return !m_display.isEmpty(); }
    QString error() const { return m_error; }
    QString display() const { return m_display; } // ":N"

private:
    bool startServer(QSize size);
    bool swedishKeyboard();
    bool startWindowManager();
    void stop();

    QTemporaryDir m_home; // the window manager's own settings stay here
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_error;
};

} // namespace orvia::testing

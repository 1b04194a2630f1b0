#pragma once

#include "app/orviaprogram.h"
#include "platform/ui/scripteddialogservice.h"
#include "testserver.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace orvia::testing {

// The whole program, in a home folder of its own, talking to a test server; no speech daemon
// unless a test asks for one.
class TestProgram {
public:
    explicit TestProgram(const TestServer &server,
                         const std::function<void(ClientSettings &)> &adjust = {});
    ~TestProgram();

    ui::ScriptedDialogService dialogs;
    OrviaProgram &program() { return *m_program; }

    // Activates the account's credential file and runs the start-up sequence, which logs in;
    // the keep-alive is stopped again so tests run without it. False when the activation failed.
    bool logIn(const QString &credentialFile);
    // Closes the main window, ending the session as the program does.
    void close();

private:
    QTemporaryDir m_home;
    std::unique_ptr<OrviaProgram> m_program;
};

// A data module of its own for one of the server's demonstration accounts ("larare.idf"),
// authenticated and ready to open datasets: the other side of a conversation with the program.
std::unique_ptr<TClientModule1> dataModuleFor(const TestServer &server, const QString &idf);

} // namespace orvia::testing

#pragma once

#include "app/commandline.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvia {

struct ClientEnvironment;
class THuvudForm;
namespace ui {
class DialogService;
}

// The fixed steps that run once when the main window is first shown. Each step runs only after
// the one before it has finished; an exception ends the sequence there and goes to the caller,
// which hands it to the application-wide handler.
//
// The steps that belong to other parts of the program are hooks; an unset hook is a step with
// nothing to do yet.
class StartupSequence {
public:
    struct Hooks {
        std::function<void()> checkForUpdate;                               // step 1
        std::function<void(const QString &version)> showVersion;            // step 2
        std::function<void(const QString &homeFolder)> prepareLoginDialogs; // step 4
        std::function<void()> downloadConfiguration;                        // step 5
        std::function<void()> loadInformationDocument;                      // step 6
        std::function<void(const QString &path)> activateLoginFile;         // step 7, on "Ja"
        std::function<void()> startSession;                                 // step 8
    };

    StartupSequence(ClientEnvironment &environment, THuvudForm &window, ui::DialogService &dialogs,
                    CommandLine commandLine, std::optional<std::int32_t> certificateOverrideValue,
                    Hooks hooks);

    void run();

private:
    void handleCommandLine();
    void automaticLogin();

    ClientEnvironment &m_environment;
    THuvudForm &m_window;
    ui::DialogService &m_dialogs;
    CommandLine m_commandLine;
    std::optional<std::int32_t> m_overrideValue;
    Hooks m_hooks;
};

} // namespace orvia

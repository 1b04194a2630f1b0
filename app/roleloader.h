#pragma once

#include <functional>

namespace orvia {

struct ClientEnvironment;
class TClientModule1;
class THuvudForm;

// Opens the pages of a role and loads their data, in the order the pages rely on.
class RoleLoader {
public:
    // What the pages of other parts of the program do while their data loads.
    struct Hooks {
        std::function<void()> prepareSpeech;        // students and teachers
        std::function<void()> openSoundStore;       // teachers
        std::function<void()> studentPickListReset; // "Välj elev!" on the training-setup page
        std::function<void()> packagePickListReset; // "Välj övningspaket!"
        std::function<void()> layOutExerciseEditor;
        std::function<void()> fitWordGridColumns;
        std::function<void()> refreshResultLogs;  // as if "Alla elever" had been clicked
        std::function<void()> resetCompletedPage; // a student's logs of all programs
    };

    RoleLoader(TClientModule1 &module, THuvudForm &window, const ClientEnvironment &environment)
        : m_module(module), m_window(window), m_environment(environment)
    {}
    Hooks &hooks() { return m_hooks; }

    // step() advances the splash's progress where the load order marks it.
    void open(int role, const std::function<void()> &step);

private:
    void loadStudent(const std::function<void()> &step);
    void loadTeacher(const std::function<void()> &step);
    void loadAdministrator(const std::function<void()> &step);
    void reopen(const char *dataset, bool suspendControls = false);
    void openIfClosed(const char *dataset);

    TClientModule1 &m_module;
    THuvudForm &m_window;
    const ClientEnvironment &m_environment;
    Hooks m_hooks;
};

} // namespace orvia

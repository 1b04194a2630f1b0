#pragma once

#include <QString>

#include <functional>

namespace orvia {

class TClientModule1;
struct TrainingSession;

// "Starta träning": turns the current to-do row's exercise into the training table and hands
// over to the runner of its program. Also loads an exercise for the viewer and restores a
// program's default settings.
class ExerciseStart {
public:
    struct Hooks {
        std::function<void()>
            copyDisplaySettings; // the to-do page's shown fonts and colours into the row
        // Closes any result window that is showing; false when one stays open (its result could
        // not be saved), and then nothing starts.
        std::function<bool()> closeResultWindow;
        std::function<void()> runSpelling;
        std::function<void()> runReading;
        // Before an exercise that is only heard: false (having told the student why) when
        // neither speech nor the words' recordings can be heard, and then nothing starts.
        std::function<bool()> canBeHeard;
        std::function<void(int program)>
            defaultsRestored; // the to-do page shows the program's settings
    };

    ExerciseStart(TClientModule1 &module, TrainingSession &session, int platform)
        : m_module(module), m_session(session), m_platform(platform)
    {}
    Hooks &hooks() { return m_hooks; }
    // The school's font takes the place of the defaults' fonts when they are restored.
    void setSchoolFont(const QString &family) { m_schoolFont = family; }

    // Needs a current row in AttGoraCDS.
    void start();
    // The exercise header and its words for the current to-do row.
    void loadExercise();
    // The default display and presentation settings of a program into the user's rows.
    void restoreDefaults(int program);
    // The same for only those of the two rows that are missing: settings a teacher has made
    // for the student stay.
    void restoreMissingDefaults(int program);

private:
    void fillTrainingTable();
    void restore(int program, bool onlyMissing);

    TClientModule1 &m_module;
    TrainingSession &m_session;
    QString m_schoolFont;
    int m_platform;
    Hooks m_hooks;
};

} // namespace orvia

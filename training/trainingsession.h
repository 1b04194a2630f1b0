#pragma once

#include "training/adaptation.h"

#include <QString>
#include <QVariant>

#include <array>

namespace orvia {

// The counts of a training session, built up by the runners and read by the result windows.
struct SessionTally {
    int answered = 0;
    int correct = 0;
    int wrong = 0;
    int f4 = 0;
    int f5 = 0;
    int f6 = 0;
    int decisionTenths = 0; // reading: the decision-time total in tenths of a second
    int averageTime = 0;
    int score = 0; // as shown and saved: rounded, halves to even

    void clear() { *this = SessionTally{}; }
};

// The exercise a session trains, taken from the to-do row at the start: the result is saved
// for it and it is the row taken off the list, wherever the list's cursor has moved since.
struct TrainedExercise {
    QVariant toDoKey; // elevtodoid
    int ovnid = 0;
    int program = 0;
    QString rubrik;
    QVariant niva;
    std::array<int, 4> errorTypes{}; // zefeltyp1..4
};

// The state a training session shares between the start, the runners and the result windows.
// One instance for the program run; each value is reset only where the sessions say so.
struct TrainingSession {
    int currentProgram = 0;
    bool visual = true;
    bool auditory = false;
    int partsPerStep = 1;
    bool correctionRun = false;
    bool retake = false;
    bool recordingAvailable = false;
    bool allCorrected = false;
    bool ownResultView = false;
    bool studentResultView = false;
    SessionTally tally;
    OutcomeHistory history;
    TrainedExercise trained;
    // Words or part groups whose time on screen was off by more than a frame this session.
    int disturbedPresentations = 0;

    // From the presentation mode: 0 visual, 1 auditory, 2 both.
    void setPresentation(int pres)
    {
        visual = pres == 0 || pres == 2;
        auditory = pres == 1 || pres == 2;
    }
};

} // namespace orvia

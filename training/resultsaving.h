#pragma once

#include "training/unsentresults.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace orvia {

class TClientModule1;
struct TrainedExercise;
namespace dataset {
class Dataset;
}
namespace ui {
class DialogService;
}

// Saving a fresh result, shared by both result windows. Each step either completes or throws
// with nothing of itself left half done, so the window can keep its data and try again.
namespace resultsaving {

// Appends a result log row filled by `fill`, sends it and returns the key the server gave it.
// On failure the row is taken back out of the log dataset before the error goes on.
int sendLog(dataset::Dataset &logs, const std::function<void(dataset::Dataset &)> &fill);

// Gives every answer row the log's key and sends them. On failure they stay pending with it.
void sendAnswers(dataset::Dataset &answers, int resultLogId);

// Sends pending category changes of a stored result; false (and nothing lost) on failure.
bool sendCategories(dataset::Dataset &answers);

// Sends a result kept on disk as a save would have: its log (unless the server has it already),
// its answers under the log's key, the removal rule; then forgets it. On failure it stays kept,
// knowing how far it got, and the error goes on.
void sendKept(TClientModule1 &module, UnsentResults &store, UnsentResults::Result result,
              ui::DialogService *dialogs);

// Takes the trained exercise off the to-do list when the student's account asks for it and the
// result earns it, and says so. `averageTime` is what the rule compares (1 when only heard).
void applyRemovalRule(TClientModule1 &module, const TrainedExercise &trained, int correct,
                      int trainingRows, int averageTime, ui::DialogService *dialogs);

} // namespace resultsaving
} // namespace orvia

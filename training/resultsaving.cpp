/*
 * Sends results to the server through datasets that hold changes locally until applyUpdates. The
 * order is fixed: the log goes first, since the answers need the key the server gives it, then the
 * answers, and last the to-do list is looked at. sendKept runs that whole chain for a result read
 * back from disk, using the same steps that a result window calls one by one.
 */
#include "training/resultsaving.h"

#include "common/error.h"
#include "data/tclientmodule1.h"
#include "platform/ui/dialogservice.h"
#include "training/resultscoring.h"
#include "training/resultwindowtexts.h"
#include "training/trainingsession.h"

namespace orvia::resultsaving {

using dataset::Dataset;

int sendLog(Dataset &logs, const std::function<void(Dataset &)> &fill)
{
    if (!logs.isOpen())
        logs.open();
    logs.append();
    fill(logs);
    logs.post();
    // The key the row has before it is sent, so that takeBack can find it again wherever the
    // cursor stands.
    const QVariant temporaryKey = logs.value(u"reslogid");
    const auto takeBack = [&] {
        if (logs.locate(u"reslogid", temporaryKey))
            logs.revertRecord();
    };
    try {
        if (logs.applyUpdates(0) > 0) {
            takeBack();
            throw Error(QStringLiteral("Resultatloggen togs inte emot av servern."));
        }
    } catch (...) {
        takeBack();
        throw;
    }
    // Read again after sending, because the server's key has by now taken the place of the
    // temporary one.
    const int key = logs.integer(u"reslogid");
    // Answers under a temporary key would belong to no log at all.
    if (key <= 0)
        throw Error(QStringLiteral("Servern gav inte resultatloggen någon nyckel."));
    return key;
}

void sendAnswers(Dataset &answers, int resultLogId)
{
    if (answers.state() != Dataset::State::Browse)
        answers.post();
    // Rows that already have the key are passed over, so a second try changes nothing. With log
    // key 512, rows marked -1 become 512 the first time and are left alone the next.
    for (answers.first(); !answers.eof(); answers.next()) {
        if (answers.integer(u"reslogid") == resultLogId)
            continue;
        answers.edit();
        answers.setInteger(u"reslogid", resultLogId);
        answers.post();
    }
    if (answers.changeCount() > 0 && answers.applyUpdates(0) > 0)
        throw Error(QStringLiteral("Svaren togs inte emot av servern."));
}

bool sendCategories(Dataset &answers)
{
    if (!answers.isOpen())
        return true;
    if (answers.state() == Dataset::State::Edit || answers.state() == Dataset::State::Insert)
        answers.post();
    if (answers.changeCount() == 0)
        return true;
    // A refused row and a thrown error both come out as false, and nothing is cancelled, so a
    // later call can send the same changes.
    try {
        return answers.applyUpdates(0) == 0;
    } catch (const std::exception &) {
        return false;
    }
}

void sendKept(TClientModule1 &module, UnsentResults &store, UnsentResults::Result result,
              ui::DialogService *dialogs)
{
    // A key above 0 means the server took the log in an earlier try; sending it again would give
    // the student the result twice.
    if (result.savedLogId <= 0) {
        result.savedLogId = sendLog(*module.dataset(u"MinResLogCDS"),
                                    [&](Dataset &log) { UnsentResults::fillRow(log, result.log); });
        // The log is there: should the answers fail now, only they are sent next time.
        result.file = store.keep(result);
    }
    Dataset &answers = *module.dataset(result.answersDataset);
    answers.close();
    answers.setParam(QStringLiteral("RESULTATID"), -1);
    answers.openEmpty();
    for (const QVariantMap &row : result.answers) {
        answers.append();
        UnsentResults::fillRow(answers, row);
        answers.post();
    }
    try {
        sendAnswers(answers, result.savedLogId);
    } catch (...) {
        // The rows are still in the store, so they are dropped from the shared dataset, where a
        // later use would otherwise meet them.
        answers.cancelUpdates();
        answers.close();
        throw;
    }
    answers.close();
    // Forgotten before the removal rule runs, so an error there can't cause the result to be sent
    // again.
    store.forget(result.file);
    applyRemovalRule(module, result.trained, result.correct, result.trainingRows,
                     result.removalTime, dialogs);
}

void applyRemovalRule(TClientModule1 &module, const TrainedExercise &trained, int correct,
                      int trainingRows, int averageTime, ui::DialogService *dialogs)
{
    Dataset *me = module.dataset(u"MinaAnvUppgCDS");
    if (trainingRows <= 2 || !me->isOpen() || me->integer(u"tabortovn") != 1)
        return;
    const int percent = removalPercent(correct, trainingRows);
    if (!earnsRemoval(percent, averageTime, removalTimeLimit(trained.program)))
        return;
    Dataset *toDo = module.dataset(u"AttGoraCDS");
    if (toDo->isOpen() && !toDo->isEmpty() && !trained.toDoKey.isNull() &&
        toDo->locate(u"elevtodoid", trained.toDoKey)) {
        toDo->remove();
        toDo->applyUpdates(0);
        // Closes the gap in the numbering: 1, 3, 4 becomes 1, 2, 3, where the first row already
        // fits and isn't edited.
        int order = 0;
        for (toDo->first(); !toDo->eof(); toDo->next()) {
            ++order;
            if (toDo->integer(u"ordning") == order)
                continue;
            toDo->edit();
            toDo->setInteger(u"ordning", order);
            toDo->post();
        }
        if (toDo->changeCount() > 0)
            toDo->applyUpdates(0);
        toDo->first();
    }
    if (dialogs)
        dialogs->notify(texts::result::removedMessage(percent, averageTime),
                        ui::DialogIcon::Information);
}

} // namespace orvia::resultsaving

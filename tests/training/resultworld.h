#pragma once

#include "common/catalogue/catalogue.h"
#include "data/tclientmodule1.h"
#include "platform/ui/scripteddialogservice.h"
#include "training/trainingsession.h"

#include <optional>

namespace orvia::testing {

// A server-side table in memory: keys from 501 up for new rows, answers filtered by their log,
// and a switch that refuses the next sends as the server refuses a change.
struct MemoryProvider final : dataset::DatasetProvider {
    MemoryProvider(const QString &datasetName, const QString &keyField);

    dataset::FieldDefs fields;
    int key = 0;
    QList<dataset::RowValues> rows;
    int nextKey = 501;
    std::optional<QString> refuse; // the message the server refuses with
    int applies = 0;

    dataset::Table open(const dataset::Params &params) override;
    dataset::ApplyResult apply(const dataset::Delta &delta) override;

    QVariant at(int row, QStringView field) const;
    // Rows whose `field` equals `value`.
    QList<dataset::RowValues> where(QStringView field, const QVariant &value) const;
};

// One training row as the runners leave it.
struct TrainedWord {
    TrainedWord(QString w, QString a) : word(std::move(w)), answer(std::move(a)) {}

    QString word;   // spelling: helord; reading: the correct alternative
    QString answer; // what the student typed or chose; empty when never answered
    int vistid = 500;
    int f4 = 0, f5 = 0, f6 = 0;
    // Reading only.
    QStringList wrongAlternatives; // od2..od5
    int rightPos = 1, answerPos = 1;
    int decisionMs = 800;
};

// The data module with in-memory stand-ins for the server, a to-do list of three exercises
// (the first one trained), the student's own record and a filled training table.
class ResultWorld {
public:
    ResultWorld();

    TClientModule1 module{TClientModule1::Dependencies{}};
    MemoryProvider logs{QStringLiteral("MinResLogCDS"), QStringLiteral("reslogid")};
    MemoryProvider spellingAnswers{QStringLiteral("MinaVKSvarCDS"), QStringLiteral("vksvarid")};
    MemoryProvider readingAnswers{QStringLiteral("MinaZeSvarCDS"), QStringLiteral("zesvarid")};
    MemoryProvider toDo{QStringLiteral("AttGoraCDS"), QStringLiteral("elevtodoid")};
    TrainingSession session;
    ui::ScriptedDialogService dialogs;

    // Fills the training table (two test words first) and the tally as a session would, for
    // `program`; the words answered are those with an answer.
    void train(int program, const QList<TrainedWord> &counted, int pres = 0, int level = 1,
               std::array<int, 4> errorTypes = {});
    void setRemovalWanted(bool on);
    dataset::Dataset *ds(const char16_t *name) const { return module.dataset(name); }
};

} // namespace orvia::testing

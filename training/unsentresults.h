#pragma once

#include "training/trainingsession.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orvia {

namespace dataset {
class Dataset;
}

// Fresh results the server does not have yet, kept on disk from the moment their window shows
// until they are saved or the student lets them go: neither a lost connection nor a program that
// is closed or killed loses a training. One JSON file per result in a folder of the application
// data (docs/resultlogs.md says where and what is in it); written whole or not at all.
class UnsentResults {
public:
    struct Result {
        QString file;           // where it is kept; empty until kept
        QVariant account;       // anvid of the student who trained
        QString answersDataset; // "MinaVKSvarCDS" or "MinaZeSvarCDS"
        QVariantMap log;        // the result log's fields, as the save fills them
        QList<QVariantMap> answers;
        int savedLogId = 0; // the log is on the server already: only the answers are left
        // What the to-do list's removal rule needs once the result is saved.
        TrainedExercise trained;
        int correct = 0;
        int trainingRows = 0;
        int removalTime = 0;
    };

    explicit UnsentResults(QString folder) : m_folder(std::move(folder)) {}

    // Writes the result (over its own file when it has one) and returns the file. Throws
    // orvia::Error when the folder or the file cannot be written.
    QString keep(const Result &result);
    void forget(const QString &file);
    // The account's kept results, oldest first; files that cannot be read are left alone.
    QList<Result> of(const QVariant &account) const;

    // A row of a dataset (its cursor stays), and a kept row into a dataset's current row, by
    // its fields' types; keys are left to the dataset (a restored row gets a new temporary one).
    static QVariantMap rowAt(const dataset::Dataset &dataset, int row);
    static void fillRow(dataset::Dataset &dataset, const QVariantMap &row);

private:
    QString m_folder;
};

} // namespace orvia

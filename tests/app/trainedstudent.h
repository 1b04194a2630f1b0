#pragma once

// The demonstration student of a test server, logged in through the whole program and trained
// on the spelling exercise of the to-do list; and a look into the server's SQLite database.
#include "testprogram.h"
#include "testserver.h"

#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <memory>

namespace orvia {
class OrviaProgram;
class TClientModule1;
} // namespace orvia

namespace orvia::testing {

QSqlQuery query(const TestServer &server, const QString &sql);
int scalar(const TestServer &server, const QString &sql);

// Logged in as the demonstration student, on the spelling exercise of the to-do list, with a
// short display time; `right` decides each counted answer.
struct Trained {
    orvia::testing::TestServer server;
    std::unique_ptr<orvia::testing::TestProgram> test;
    QVariant trainedKey;
    int toDoRows = 0;

    bool start(bool removalWanted);

    OrviaProgram &program() { return test->program(); }
    TClientModule1 &data() { return program().clientModule(); }

    // Trains the exercise, every counted word right except those `wrong` picks, and answers
    // "Ja" on the closing question; `afterAnswer` runs after each answer is checked.
    void train(const std::function<bool(int counted)> &wrong,
               const std::function<void(int answered)> &afterAnswer = {});
};

} // namespace orvia::testing

#pragma once

#include <QStringView>
#include <QVariant>

namespace orvia {

class TClientModule1;

// What a runner reads of the user's settings for the program being trained, at its start.
struct RunnerSettings {
    int pressFactor = 0;
    int startTime = 1000;
    int minTime = 50;
    int maxTime = 10000;
    bool speechSwitchedOn = false;

    static RunnerSettings read(TClientModule1 &module, int program);
};

// The training table's current row, as both runners read and write it.
class TrainingRows {
public:
    explicit TrainingRows(TClientModule1 &module) : m_module(module) {}

    QVariant value(QStringView field) const;
    void set(QStringView field, const QVariant &value);
    int displayOrder() const; // "visordning" of the current row
    int count() const;

private:
    TClientModule1 &m_module;
};

} // namespace orvia

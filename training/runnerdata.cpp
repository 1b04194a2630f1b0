/*
 * Reads a program's runner settings once into a plain struct, and gives field access to the
 * training table's current row. TrainingRows holds no position of its own, so whoever moves the
 * table changes what it reads and writes.
 */
#include "training/runnerdata.h"

#include "data/tclientmodule1.h"
#include "platform/dataset/dataset.h"

namespace orvia {

using dataset::Dataset;

RunnerSettings RunnerSettings::read(TClientModule1 &module, int program)
{
    RunnerSettings s;
    Dataset *presentation = module.dataset(u"OberPlatIniCDS");
    // Without a row for the program the defaults of the struct stay in force, such as a start time
    // of 1000.
    if (presentation->isOpen() && presentation->locate(u"program", program)) {
        s.pressFactor = presentation->integer(u"pressfactor");
        s.startTime = presentation->integer(u"vistid");
        s.minTime = presentation->integer(u"mintid");
        s.maxTime = presentation->integer(u"maxtid");
    }
    Dataset *speech = module.dataset(u"LjudIniCDS");
    s.speechSwitchedOn = speech->isOpen() && !speech->isEmpty() && speech->integer(u"usesynt") == 1;
    return s;
}

QVariant TrainingRows::value(QStringView field) const
{
    return m_module.dataset(u"TraningTable")->value(field);
}

// Each call is a complete edit and post, so no field is left pending when the row changes.
void TrainingRows::set(QStringView field, const QVariant &value)
{
    Dataset *table = m_module.dataset(u"TraningTable");
    table->edit();
    table->setValue(field, value);
    table->post();
}

int TrainingRows::displayOrder() const
{
    return value(u"visordning").toInt();
}

int TrainingRows::count() const
{
    return m_module.dataset(u"TraningTable")->recordCount();
}

} // namespace orvia

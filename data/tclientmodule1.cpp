#include "data/tclientmodule1.h"

namespace orvia {

TClientModule1::TClientModule1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("TClientModule1"));
}

} // namespace orvia

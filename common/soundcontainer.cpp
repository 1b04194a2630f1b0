/*
 * Names a container by appending to "ljud<id>" that text's own check value.
 */
#include "common/soundcontainer.h"

#include "common/checkvalue.h"

namespace orvia {

QString soundContainerOf(int anvid)
{
    const QString base = QStringLiteral("ljud%1").arg(anvid);
    return base + checkValueText(base);
}

} // namespace orvia

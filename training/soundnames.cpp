/*
 * Builds the container and file names for recordings from an owner id and a word.
 */
#include "training/soundnames.h"

#include "common/checkvalue.h"

namespace orvia {

QString soundContainerName(int ownerId)
{
    const QString base = QStringLiteral("ljud%1").arg(ownerId);
    return base + checkValueText(base);
}

QString soundFileName(const QString &word)
{
    QString name = word;
    for (QChar &c : name) {
        // Each forbidden character becomes one underscore, so "a/b" gives "a_b.wav", the same name
        // as the word "a_b".
        if (c.unicode() <= 0x1F || QStringView(u"\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".wav");
}

} // namespace orvia

/*
 * Turns a word into its recording's file name, and a file name into its public address.
 */
#include "training/recordings/soundnames.h"

#include "common/checkvalue.h"
#include "platform/blob/blobclient.h"

namespace orvia::recordings {

// Replacement is one for one, so "a:b" and "a?b" both become "a_b.wav" and share a recording name.
QString soundFileName(const QString &word)
{
    static const QString replaced = QStringLiteral("\"*/:<>?\\|");
    QString name = word;
    for (QChar &c : name) {
        if (c.unicode() <= 0x1F || replaced.contains(c))
            c = QLatin1Char('_');
    }
    return name + QStringLiteral(".wav");
}

QUrl recordingUrl(const QString &baseUrl, const QString &container, const QString &fileName)
{
    return blob::publicBlobUrl(baseUrl, container, fileName);
}

} // namespace orvia::recordings

#include "server/blob/soundstoregrants.h"

#include "common/blob/blobsigning.h"

namespace orvia::server {

QString BlobSoundStoreGrants::grantForContainer(const QString &container)
{
    if (!m_admin.configured())
        return QString();
    m_admin.ensureContainer(container);
    const BlobSettings &s = m_admin.settings();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A little slack at the start for clocks that run behind the store's.
    return blob::containerSas(s.account, s.accountKey.toLatin1(), container, QStringLiteral("rwd"),
                              now.addSecs(-300), now.addSecs(60 * s.sasLifetimeMinutes));
}

} // namespace orvia::server

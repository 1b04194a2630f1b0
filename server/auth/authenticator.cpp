#include "server/auth/authenticator.h"

#include "common/checkvalue.h"
#include "common/wire/remoteerror.h"

namespace orvia::server {
namespace {

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

[[noreturn]] void rejected()
{
    throw wire::RemoteError(wire::ErrorKind::Authentication,
                            wire::messages::authenticationRejected);
}

} // namespace

QString Authenticator::login(const QString &loginId, const QString &password)
{
    const QString id = loginId.trimmed();
    if (id.isEmpty() || password.isEmpty())
        rejected();
    Sql q(m_database.connection(),
          QStringLiteral(
              "SELECT inloggningid, loginguid, anvid FROM inloggning WHERE inloggid = :i"));
    q.bind(QStringLiteral(":i"), id).exec();
    if (!q.next() || q.value(2).isNull())
        rejected();
    const QString expected = derivedPasswordText(q.value(1).toString());
    if (!equalInConstantTime(expected.toUtf8(), password.trimmed().toUtf8()))
        rejected();
    return m_sessions.create(q.value(2).toInt(), q.value(0).toInt());
}

} // namespace orvia::server

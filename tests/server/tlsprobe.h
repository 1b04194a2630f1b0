#pragma once
// What a TLS endpoint on loopback offers, asked with OpenSSL's own client one suite at a time.

#include <QProcess>
#include <QStringList>

namespace orvia::testing {

// Whether a client held to these s_client settings completes a handshake.
inline bool tlsHandshakes(quint16 port, const QStringList &settings)
{
    QProcess client;
    // A pre-shared key at hand, so that PSK suites are offered too.
    client.start(QStringLiteral("openssl"),
                 QStringList{QStringLiteral("s_client"), QStringLiteral("-connect"),
                             QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-psk"),
                             QStringLiteral("1a2b3c4d")} +
                     settings);
    client.closeWriteChannel();
    client.waitForFinished(10000);
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

// The TLS 1.2 suites, of all this OpenSSL knows, that the endpoint accepts; sorted and
// space-separated.
inline std::string acceptedTls12Suites(quint16 port)
{
    QProcess list;
    list.start(QStringLiteral("openssl"),
               {QStringLiteral("ciphers"), QStringLiteral("ALL:COMPLEMENTOFALL:@SECLEVEL=0")});
    list.waitForFinished(10000);
    QStringList taken;
    for (const QString &suite :
         QString::fromLatin1(list.readAllStandardOutput()).trimmed().split(u':')) {
        if (!suite.startsWith(QLatin1String("TLS_")) &&
            tlsHandshakes(port, {QStringLiteral("-tls1_2"), QStringLiteral("-cipher"),
                                 suite + QStringLiteral(":@SECLEVEL=0")}))
            taken << suite;
    }
    taken.sort();
    return taken.join(u' ').toStdString();
}

// The TLS 1.3 suites OpenSSL has that the endpoint accepts, in OpenSSL's order.
inline std::string acceptedTls13Suites(quint16 port)
{
    QStringList taken;
    for (const char *suite :
         {"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256",
          "TLS_AES_128_CCM_SHA256", "TLS_AES_128_CCM_8_SHA256"}) {
        if (tlsHandshakes(port, {QStringLiteral("-tls1_3"), QStringLiteral("-ciphersuites"),
                                 QLatin1String(suite)}))
            taken << QLatin1String(suite);
    }
    return taken.join(u' ').toStdString();
}

// Forward-secret AEAD suites only, for an RSA certificate.
inline constexpr const char *kExpectedTls12Suites =
    "ECDHE-RSA-AES128-GCM-SHA256 ECDHE-RSA-AES256-GCM-SHA384 ECDHE-RSA-CHACHA20-POLY1305";
inline constexpr const char *kExpectedTls13Suites =
    "TLS_AES_128_GCM_SHA256 TLS_AES_256_GCM_SHA384 TLS_CHACHA20_POLY1305_SHA256";

} // namespace orvia::testing

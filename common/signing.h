#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of published files. The operator signs with a private key that
// never leaves the publishing machine; programs trust the public key in their own settings.
namespace orvia::signing {

struct KeyPair {
    QByteArray privatePem; // PKCS #8, for the operator's key file
    QByteArray publicKey;  // the raw 32 bytes
};

KeyPair generateKeyPair();

// The 64-byte signature of `data`; throws orvia::Error for a key file that is no Ed25519 key.
QByteArray sign(const QByteArray &privatePem, const QByteArray &data);
bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature);

// Keys and signatures travel as Base64 text (settings lines, ".sig" files).
QString toText(const QByteArray &bytes);
// Empty when the text is not Base64 of the expected length.
QByteArray publicKeyFromText(const QString &text);
QByteArray signatureFromText(const QByteArray &text);

// The name of a file's signature beside it in the store.
inline QString signatureName(const QString &name)
{
    return name + QStringLiteral(".sig");
}

} // namespace orvia::signing

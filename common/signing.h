#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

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

// A point whose order divides 8 (the identity among them): every forged signature of the right
// shape verifies with it, so it is no key at all.
bool isSmallOrderKey(const QByteArray &publicKey);

// Keys and signatures travel as Base64 text (settings lines, ".sig" files).
QString toText(const QByteArray &bytes);
// Empty when the text is not Base64 of the expected length.
QByteArray publicKeyFromText(const QString &text);
QByteArray signatureFromText(const QByteArray &text);

// A published file's signature file ("<name>.sig"), lines of key=value:
//   published=2026-03-02T08:00:00Z   when the file was published (UTC, whole seconds)
//   expires=2026-09-01T00:00:00Z     optional: after this the file no longer counts
//   signature=<Base64 of the 64-byte signature>
// The signature covers both times and the file's bytes, so an old file served again keeps its
// old publication time and a program that has used a newer one can refuse it.
struct SignatureFile {
    QString published; // the texts as signed
    QString expires;   // empty: no end
    QByteArray signature;

    QDateTime publishedTime() const;
    QDateTime expiryTime() const; // invalid: no end
};

// Throws orvia::Error for a key file that is no Ed25519 key.
QByteArray makeSignatureFile(const QByteArray &privatePem, const QByteArray &data,
                             const QDateTime &published, const QDateTime &expires = {});
// Nothing when the text is not a signature file of this form.
std::optional<SignatureFile> readSignatureFile(const QByteArray &text);
bool verifyPublished(const QByteArray &publicKey, const QByteArray &data,
                     const SignatureFile &file);

// The name of a file's signature beside it in the store.
inline QString signatureName(const QString &name)
{
    return name + QStringLiteral(".sig");
}

} // namespace orvia::signing

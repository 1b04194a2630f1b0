/*
 * Makes Ed25519 key pairs, signs and checks byte strings through OpenSSL, and writes and reads the
 * small text that carries a signature with its times. makeSignatureFile turns the times into text
 * once and puts the same text into the file and into the signed statement. readSignatureFile keeps
 * those texts as they came, so verifyPublished can rebuild the statement byte for byte.
 * Verification compares no time with the clock; that is left to the caller.
 */
#include "common/signing.h"

#include "common/error.h"

#include <QRegularExpression>

#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace orvia::signing {
namespace {

// Ed25519 fixes both sizes, so any other length can be refused before OpenSSL sees the bytes.
constexpr int kKeyBytes = 32;
constexpr int kSignatureBytes = 64;

// The deleters let unique_ptr release OpenSSL objects on every path, including the throws.
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// Publication times are UTC to the second, written one way only.
QString timeText(const QDateTime &time)
{
    const QDateTime utc = time.toUTC();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 10:00:00.750 at
    // UTC+2 becomes 2026-03-02T08:00:00Z.
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()),
                     Qt::UTC)
        .toString(Qt::ISODate);
}

QDateTime timeOf(const QString &text)
{
    // Qt::ISODate accepts more spellings than this one, so the pattern fixes the form first.
    // fromString then checks the calendar: month 13 fits the pattern but gives an invalid time.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!form.match(text).hasMatch())
        return {};
    return QDateTime::fromString(text, Qt::ISODate);
}

// What is signed: a heading that no bare file signature starts with, both times, the bytes.
QByteArray statementOf(const QByteArray &data, const QString &published, const QString &expires)
{
    // The expires line is there even when there is no end, with nothing after the "=". Adding or
    // removing an expiry in the signature file therefore changes the statement and the signature
    // no longer fits.
    return QByteArrayLiteral("orvia published file\npublished=") + published.toLatin1() +
           QByteArrayLiteral("\nexpires=") + expires.toLatin1() + '\n' + data;
}

} // namespace

KeyPair generateKeyPair()
{
    EVP_PKEY *raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw Error(QStringLiteral("Cannot make an Ed25519 key"));
    // Takes ownership at once, so the throws below do not leak the key.
    const Key key(raw);
    KeyPair pair;
    Bio bio(BIO_new(BIO_s_mem()));
    // The null cipher and passphrase leave the PEM unencrypted, and sign can read it back without
    // asking for one.
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw Error(QStringLiteral("Cannot write the Ed25519 key"));
    char *data = nullptr;
    // The pointer refers to memory owned by the BIO, so the bytes are copied while bio still
    // lives.
    const long size = BIO_get_mem_data(bio.get(), &data);
    pair.privatePem = QByteArray(data, int(size));
    pair.publicKey.resize(kKeyBytes);
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    size_t length = kKeyBytes;
    if (EVP_PKEY_get_raw_public_key(
            key.get(), reinterpret_cast<unsigned char *>(pair.publicKey.data()), &length) != 1 ||
        length != kKeyBytes)
        throw Error(QStringLiteral("Cannot read the Ed25519 public key"));
    return pair;
}

QByteArray sign(const QByteArray &privatePem, const QByteArray &data)
{
    // This BIO reads the caller's bytes in place without copying them; privatePem has to outlive
    // it.
    Bio bio(BIO_new_mem_buf(privatePem.constData(), int(privatePem.size())));
    const Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // PEM can hold other kinds of private key, such as RSA, which would load without an error.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw Error(QStringLiteral("The signing key is no Ed25519 private key"));
    const Context ctx(EVP_MD_CTX_new());
    QByteArray signature(kSignatureBytes, Qt::Uninitialized);
    size_t length = kSignatureBytes;
    // No digest is named because Ed25519 does its own hashing. For the same reason the data goes
    // through the one-shot EVP_DigestSign, not through update calls.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size())) != 1 ||
        length != kSignatureBytes)
        throw Error(QStringLiteral("Cannot sign"));
    return signature;
}

// Wrong lengths, a small-order key, an OpenSSL failure and a signature that does not fit all give
// false.
bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature)
{
    // The lengths must be checked first: the calls below are told the fixed sizes and read that
    // many bytes whatever the arrays hold.
    if (publicKey.size() != kKeyBytes || signature.size() != kSignatureBytes ||
        isSmallOrderKey(publicKey))
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        kKeyBytes));
    const Context ctx(EVP_MD_CTX_new());
    // Compared with 1 because OpenSSL may return a negative value for an error, which would count
    // as true in a plain test.
    return key && ctx &&
           EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(
               ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               kSignatureBytes, reinterpret_cast<const unsigned char *>(data.constData()),
               size_t(data.size())) == 1;
}

bool isSmallOrderKey(const QByteArray &publicKey)
{
    // False means only "not a small-order key" here; verify checks the length itself.
    if (publicKey.size() != kKeyBytes)
        return false;
    // The key is the y coordinate (little-endian, the top bit holding x's sign). Doubling on
    // this curve (-x² + y² = 1 + d·x²·y²) needs only x² = (y² - 1) / (d·y² + 1), so three
    // doublings reach 8·P from y alone; 8·P is the identity exactly when its y is 1.
    const std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), &BN_CTX_free);
    const auto number = [] {
        return std::unique_ptr<BIGNUM, decltype(&BN_free)>(BN_new(), &BN_free);
    };
    auto p = number(), d = number(), y = number(), y2 = number(), x2 = number(), t = number(),
         u = number(), one = number();
    if (!ctx || !p || !d || !y || !y2 || !x2 || !t || !u || !one)
        throw Error(QStringLiteral("Out of memory"));
    BN_one(one.get());
    // BN_new gives 0, so setting bit 255 and subtracting 19 makes the field prime 2^255 - 19.
    BN_set_bit(p.get(), 255);
    BN_sub_word(p.get(), 19);
    // d = -121665 / 121666
    BN_set_word(t.get(), 121666);
    BN_mod_inverse(t.get(), t.get(), p.get(), ctx.get());
    BN_set_word(u.get(), 121665);
    BN_mod_mul(d.get(), u.get(), t.get(), p.get(), ctx.get());
    // Negation modulo p: p minus the quotient stands for the minus sign in d.
    BN_sub(d.get(), p.get(), d.get());

    // BN_bin2bn wants the most significant byte first, so key byte 31 moves to index 0.
    QByteArray bigEndian(kKeyBytes, '\0');
    for (int i = 0; i < kKeyBytes; ++i)
        bigEndian[i] = publicKey[kKeyBytes - 1 - i];
    // Drops the sign of x, which does not matter because only x² is used.
    bigEndian[0] = char(bigEndian[0] & 0x7f);
    BN_bin2bn(reinterpret_cast<const unsigned char *>(bigEndian.constData()), kKeyBytes, y.get());
    // The 255 bits can hold values from p up to p + 18. Reduced, p + 1 becomes 1 and is recognised
    // as the identity too.
    BN_nnmod(y.get(), y.get(), p.get(), ctx.get());
    // Example: y = 0 has y² = 0 and x² = -1, so y' = -1. The next round has y² = 1 and x² = 0, so
    // y' = 1, and the third leaves it at 1. A point of order 8 needs all three rounds.
    for (int doubling = 0; doubling < 3; ++doubling) {
        BN_mod_sqr(y2.get(), y.get(), p.get(), ctx.get());
        // x² = (y² - 1) / (d·y² + 1)
        BN_mod_mul(t.get(), d.get(), y2.get(), p.get(), ctx.get());
        BN_mod_add(t.get(), t.get(), one.get(), p.get(), ctx.get());
        // A denominator that is 0 modulo p has no inverse, and the key is then not reported as
        // small-order.
        if (!BN_mod_inverse(t.get(), t.get(), p.get(), ctx.get()))
            return false;
        BN_mod_sub(x2.get(), y2.get(), one.get(), p.get(), ctx.get());
        BN_mod_mul(x2.get(), x2.get(), t.get(), p.get(), ctx.get());
        // y' = (y² + x²) / (1 - d·x²·y²)
        BN_mod_mul(t.get(), d.get(), x2.get(), p.get(), ctx.get());
        BN_mod_mul(t.get(), t.get(), y2.get(), p.get(), ctx.get());
        BN_mod_sub(t.get(), one.get(), t.get(), p.get(), ctx.get());
        if (!BN_mod_inverse(t.get(), t.get(), p.get(), ctx.get()))
            return false;
        BN_mod_add(u.get(), y2.get(), x2.get(), p.get(), ctx.get());
        BN_mod_mul(y.get(), u.get(), t.get(), p.get(), ctx.get());
    }
    return BN_is_one(y.get());
}

QDateTime SignatureFile::publishedTime() const
{
    return timeOf(published);
}

// Both an empty and a malformed text give an invalid time. readSignatureFile refuses the malformed
// one, so after reading, invalid means no end.
QDateTime SignatureFile::expiryTime() const
{
    return expires.isEmpty() ? QDateTime() : timeOf(expires);
}

QByteArray makeSignatureFile(const QByteArray &privatePem, const QByteArray &data,
                             const QDateTime &published, const QDateTime &expires)
{
    const QString publishedText = timeText(published);
    // An invalid time, the default argument, means no end: the file gets no expires line, but the
    // statement still has its empty one.
    const QString expiresText = expires.isValid() ? timeText(expires) : QString();
    QByteArray text = QByteArrayLiteral("published=") + publishedText.toLatin1() + '\n';
    if (!expiresText.isEmpty())
        text += QByteArrayLiteral("expires=") + expiresText.toLatin1() + '\n';
    text += QByteArrayLiteral("signature=") +
            toText(sign(privatePem, statementOf(data, publishedText, expiresText))).toLatin1() +
            '\n';
    return text;
}

// The keys may come in any order, but each at most once, and an unknown key refuses the whole
// text.
std::optional<SignatureFile> readSignatureFile(const QByteArray &text)
{
    SignatureFile file;
    bool hasSignature = false;
    for (QByteArray line : text.split('\n')) {
        // Accepts files whose lines end in CRLF.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first "=" separates, so Base64 padding stays in the value. A line without "="
        // or with nothing before it is refused.
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        // The isEmpty test sends a second "published" line to the final else, where it is refused;
        // the other two keys work the same way.
        if (key == "published" && file.published.isEmpty()) {
            file.published = QString::fromLatin1(value);
            if (!file.publishedTime().isValid())
                return std::nullopt;
        } else if (key == "expires" && file.expires.isEmpty()) {
            file.expires = QString::fromLatin1(value);
            // An "expires=" line with no value is refused here as well; no end is expressed by
            // leaving the line out.
            if (!file.expiryTime().isValid())
                return std::nullopt;
        } else if (key == "signature" && !hasSignature) {
            file.signature = signatureFromText(value);
            hasSignature = true;
            if (file.signature.isEmpty())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (file.published.isEmpty() || !hasSignature)
        return std::nullopt;
    return file;
}

// Uses the time texts exactly as read, since reformatting them could alter the signed bytes.
bool verifyPublished(const QByteArray &publicKey, const QByteArray &data, const SignatureFile &file)
{
    return verify(publicKey, statementOf(data, file.published, file.expires), file.signature);
}

QString toText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray publicKeyFromText(const QString &text)
{
    // Without the abort option Qt skips characters outside the Base64 alphabet, and a damaged key
    // could still decode. White space around the text is allowed.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == kKeyBytes ? decoded.decoded : QByteArray();
}

QByteArray signatureFromText(const QByteArray &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == kSignatureBytes ? decoded.decoded : QByteArray();
}

} // namespace orvia::signing

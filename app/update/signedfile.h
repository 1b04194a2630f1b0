#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

namespace orvia {

namespace net {
class HttpClient;
}
class PublicationRecord;

// A published file that counts only with the publisher's signature beside it ("<name>.sig"):
// whoever can write to the store must not thereby be able to steer the program. The signature
// dates the file; one published before a file of the same name that this program already took,
// or past its expiry, is refused, so old files cannot be served again.
struct SignedFile {
    enum class Outcome {
        Absent,   // not published
        Verified, // published, signed by the key the program trusts, current
        Refused,  // published, but too large, unsigned, signed by another key, older than one
                  // already taken, expired, or no key is trusted
    };
    Outcome outcome = Outcome::Absent;
    QByteArray body;
    QDateTime published;
    QString problem; // why it was refused, for the log and the notice

    static constexpr qint64 kMaxSignatureBytes = 1024;

    // Throws orvia::Error for a store that answers neither the file nor "not there". A file it
    // takes moves `record` forward.
    static SignedFile fetch(net::HttpClient &http, const QUrl &url, const QByteArray &publisherKey,
                            qint64 maxBytes, PublicationRecord &record);
    static QUrl signatureUrl(const QUrl &url);
};

} // namespace orvia

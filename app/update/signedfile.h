#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvia {

namespace net {
class HttpClient;
}

// A published file that counts only with the publisher's signature beside it ("<name>.sig"):
// whoever can write to the store must not thereby be able to steer the program.
struct SignedFile {
    enum class Outcome {
        Absent,   // not published
        Verified, // published and signed by the key the program trusts
        Refused,  // published, but unsigned, signed by another key, or no key is trusted
    };
    Outcome outcome = Outcome::Absent;
    QByteArray body;
    QString problem; // why it was refused, for the log and the notice

    // Throws orvia::Error for a store that answers neither the file nor "not there".
    static SignedFile fetch(net::HttpClient &http, const QUrl &url, const QByteArray &publisherKey,
                            qint64 maxBytes);
    static QUrl signatureUrl(const QUrl &url);
};

} // namespace orvia

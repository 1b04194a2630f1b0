#pragma once

#include "common/error.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>

namespace orvia::net {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// An answer larger than the caller allowed: refused before it was all in memory.
class AnswerTooLarge : public Error {
public:
    using Error::Error;
};

// The user gave up a request while waiting for it. Its text begins "Avbrutet", which the
// program's error handler takes for no failure.
class RequestCancelled : public Error {
public:
    using Error::Error;
};

// What the user sees of a request that takes long: how much of the answer has come, and a way
// to give the request up. The display keeps input away from the rest of the program while it
// is up (the wait itself holds input back until then).
class WaitIndicator {
public:
    virtual ~WaitIndicator() = default;
    // The request has taken a while; `cancel` gives it up.
    virtual void begin(std::function<void()> cancel) = 0;
    // Bytes of the answer received, of `total` (-1 while unknown).
    virtual void progress(qint64 received, qint64 total) = 0;
    virtual void end() = 0;
};

struct HttpResponse {
    int status = 0;
    QByteArray reason;
    QByteArray body;
    Headers headers;

    QByteArray header(const QByteArray &name) const;
};

// HTTP(S) for the program: synchronous for its caller, while user input is held back (no
// re-entrant clicks) and timers and painting go on. An answer with any HTTP status is returned;
// a transport failure throws orvia::Error with the texts the error handler knows:
// "Socket Error # …", "Error sending data: …", "Error receiving data: …",
// "Server Certificate not accepted".
class HttpClient {
public:
    struct Options {
        int timeoutMs = 30000;
        // PEM file of extra trusted certificates (a school's own authority, a local server).
        QString caFile;
        // While this answers true, a certificate the platform refused is accepted all the same.
        std::function<bool()> certificateOverride;
    };

    explicit HttpClient(Options options);
    virtual ~HttpClient() = default;

    HttpResponse head(const QUrl &url, const Headers &headers = {});
    HttpResponse get(const QUrl &url, const Headers &headers = {});
    // A GET whose body is written to `sink` as it arrives (the answer's body stays empty),
    // refused past `maxBytes`; `progress` gets (received, total), total -1 while unknown. Its
    // time-out counts from the last byte received: a slow line is no failure, a stalled one is.
    HttpResponse downloadTo(const QUrl &url, QIODevice &sink, qint64 maxBytes,
                            const std::function<void(qint64, qint64)> &progress);
    // A GET whose answer is refused past `maxBytes` before it is all in memory.
    HttpResponse getLimited(const QUrl &url, qint64 maxBytes, const Headers &headers = {});
    HttpResponse post(const QUrl &url, const QByteArray &body, const Headers &headers = {});
    HttpResponse put(const QUrl &url, const QByteArray &body, const Headers &headers = {});
    HttpResponse deleteResource(const QUrl &url, const Headers &headers = {});

    // Every request goes through here (the blob store's too), so that every one counts as
    // in flight while it waits.
    HttpResponse send(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                      const Headers &headers);

    // Shown for every request still unanswered after `afterMs`; not owned, may be null.
    void setWaitIndicator(WaitIndicator *indicator, int afterMs = 1000)
    {
        m_waitIndicator = indicator;
        m_waitAfterMs = afterMs;
    }

    // The wait for an answer lets timers run, so a timer's work could start in the middle of a
    // request (and reconnect or close what the request stands on). Such work asks here first.
    bool requestInFlight() const { return m_depth > 0; }
    // Runs `step` now when no request is in flight, else once the outermost one has returned
    // (posted, so that its caller has finished with the answer first).
    void whenIdle(std::function<void()> step);

protected:
    // The exchange itself; tests put a slow or scripted network here.
    virtual HttpResponse doSend(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                                const Headers &headers);

private:
    struct Transfer {
        std::function<void(qint64, qint64)> progress;
        QIODevice *sink = nullptr;
        qint64 maxBytes = -1;
        bool stallTimeout = false;
    };
    HttpResponse exchange(const QByteArray &verb, const QUrl &url, const QByteArray &body,
                          const Headers &headers, const Transfer &transfer);
    template <typename F> HttpResponse inFlight(F &&request);

    Options m_options;
    WaitIndicator *m_waitIndicator = nullptr;
    int m_waitAfterMs = 1000;
    int m_depth = 0;
    QList<std::function<void()>> m_idleSteps;
    QNetworkAccessManager m_network;
    QSslConfiguration m_ssl;
};

} // namespace orvia::net

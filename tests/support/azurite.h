#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvia::testing {

// A private Azure-Blob-compatible store on loopback for one test, with telemetry off.
class Azurite {
public:
    Azurite();
    ~Azurite();

    bool started() const { return m_started; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // Path-style account endpoint: http://127.0.0.1:PORT/devstoreaccount1
    QString endpoint() const;

    static QString account() { return QStringLiteral("devstoreaccount1"); }

    // Puts a blob into a container (created with public read access if missing); false when
    // the store refused.
    bool publish(const QString &container, const QString &name, const QByteArray &bytes,
                 const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"));
    // Takes an endless lease on a blob, so that the store refuses to delete or overwrite it
    // without the lease; false when the store refused.
    bool lease(const QString &container, const QString &name);
    // The emulator's well-known development key (public, not a secret).
    static QByteArray key()
    {
        return QByteArrayLiteral("Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/"
                                 "K1SZFPTOtr/KBHBeksoGMGw==");
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_started = false;
    QString m_error;
};

} // namespace orvia::testing

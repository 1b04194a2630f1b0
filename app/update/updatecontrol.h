#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvia {

// The published update control file (JSON):
//   {"product": "<signature>", "version": "1.3.65.0", "package": "<url, may be relative>",
//    "sha256": "<hex of the package>", "size": <bytes of the package, optional>,
//    "notes": "<what is new>"}
struct UpdateControl {
    QString product;
    QString version;
    QUrl package;
    QByteArray sha256; // lower-case hex
    QString notes;
    qint64 size = -1; // -1: not given

    static constexpr qint64 kMaxFileBytes = 1 << 20;
    static constexpr int kMaxNotes = 20000;

    // Nothing when the file is not a control file of this form.
    static std::optional<UpdateControl> parse(const QByteArray &json, const QUrl &base);

    // A newer version of this product than `installed` ("1.3.64.10").
    bool isNewerFor(const QString &installed, const QString &productSignature) const;
};

// -1, 0 or 1 for dotted version numbers compared part by part.
int compareVersions(const QString &a, const QString &b);

} // namespace orvia

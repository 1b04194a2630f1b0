/*
 * Turns the published control file into a checked UpdateControl and decides whether it offers a
 * newer version. Parsing is all or nothing: a bad required field or size discards the file,
 * whereas overlong notes are merely cut.
 */
#include "app/update/updatecontrol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace orvia {

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = pa.value(i).toInt();
        const int y = pb.value(i).toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateControl> UpdateControl::parse(const QByteArray &json, const QUrl &base)
{
    // Malformed JSON becomes an empty object, which the check for an empty product rejects further
    // down.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    UpdateControl c;
    c.product = o.value(QStringLiteral("product")).toString();
    c.version = o.value(QStringLiteral("version")).toString();
    c.package = base.resolved(QUrl(o.value(QStringLiteral("package")).toString()));
    c.sha256 = o.value(QStringLiteral("sha256")).toString().toLower().toLatin1();
    // Bounded before any of it reaches a widget.
    c.notes = o.value(QStringLiteral("notes")).toString().left(kMaxNotes);
    // At most nine digits a part, so each value fits the int that compareVersions() uses.
    static const QRegularExpression version(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    const QJsonValue size = o.value(QStringLiteral("size"));
    if (!size.isUndefined()) {
        const double bytes = size.toDouble(-1);
        // JSON numbers arrive as doubles. The range is tested before the cast to keep it defined;
        // a fraction such as 10.5, or a size given as text (read as -1), is rejected.
        if (bytes <= 0 || bytes > double(qint64(1) << 40) || bytes != double(qint64(bytes)))
            return std::nullopt;
        c.size = qint64(bytes);
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (c.product.isEmpty() || c.product.size() > 200 || !version.match(c.version).hasMatch() ||
        !c.package.isValid() || c.package.toString().size() > 2000 ||
        !hex.match(QString::fromLatin1(c.sha256)).hasMatch())
        return std::nullopt;
    return c;
}

bool UpdateControl::isNewerFor(const QString &installed, const QString &productSignature) const
{
    return product == productSignature && compareVersions(version, installed) > 0;
}

} // namespace orvia

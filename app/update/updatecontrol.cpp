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
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    UpdateControl c;
    c.product = o.value(QStringLiteral("product")).toString();
    c.version = o.value(QStringLiteral("version")).toString();
    c.package = base.resolved(QUrl(o.value(QStringLiteral("package")).toString()));
    c.sha256 = o.value(QStringLiteral("sha256")).toString().toLower().toLatin1();
    c.notes = o.value(QStringLiteral("notes")).toString();
    static const QRegularExpression version(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (c.product.isEmpty() || !version.match(c.version).hasMatch() || !c.package.isValid() ||
        !hex.match(QString::fromLatin1(c.sha256)).hasMatch())
        return std::nullopt;
    return c;
}

bool UpdateControl::isNewerFor(const QString &installed, const QString &productSignature) const
{
    return product == productSignature && compareVersions(version, installed) > 0;
}

} // namespace orvia

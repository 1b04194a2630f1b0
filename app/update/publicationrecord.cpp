/*
 * Keeps a map from file name to time in memory and mirrors it in a small JSON object on disk. The
 * constructor loads what an earlier run saved, lookups read only the map, and a time that moves an
 * entry forward rewrites the complete file.
 */
#include "app/update/publicationrecord.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace orvia {
namespace {

// A handful of names and times; anything larger is not a record this program wrote.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

} // namespace

PublicationRecord::PublicationRecord(QString path) : m_path(std::move(path))
{
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return; // nothing taken yet
    // Text that is damaged or cut off at the limit fails to parse and gives an empty object, so
    // the record starts empty.
    const QJsonObject record = QJsonDocument::fromJson(file.read(kMaxRecordBytes)).object();
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QDateTime time = QDateTime::fromString(it.value().toString(), Qt::ISODate);
        if (time.isValid())
            m_newest.insert(it.key(), time);
    }
}

QString PublicationRecord::pathIn(const QString &appdata)
{
    return QDir(appdata).filePath(QStringLiteral("published.json"));
}

QDateTime PublicationRecord::newest(const QString &name) const
{
    return m_newest.value(name);
}

void PublicationRecord::remember(const QString &name, const QDateTime &published)
{
    const QDateTime known = m_newest.value(name);
    if (known.isValid() && known >= published)
        return;
    m_newest.insert(name, published);
    if (m_path.isEmpty())
        return;
    QJsonObject record;
    // Written in UTC, so a reload after a change of time zone still gives the same instant.
    for (auto it = m_newest.cbegin(); it != m_newest.cend(); ++it)
        record.insert(it.key(), it.value().toUTC().toString(Qt::ISODate));
    const QByteArray bytes = QJsonDocument(record).toJson();
    // QSaveFile replaces the old file only on commit, so a failed write leaves that one whole; the
    // new time still holds in memory.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning("the record of published files %s cannot be written: %s", qPrintable(m_path),
                 qPrintable(file.errorString()));
}

} // namespace orvia

#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

namespace orvia {

// The newest publication time of each signed file this user's program has taken, kept in the
// application data folder, so that an older file served again is refused instead of taken for
// the current one. Times only move forward.
class PublicationRecord {
public:
    // An empty path keeps the record for this object's life only.
    explicit PublicationRecord(QString path);

    static QString pathIn(const QString &appdata);

    // Invalid when no file of that name was taken yet.
    QDateTime newest(const QString &name) const;
    // Remembers `published` for `name` unless a later time is already there.
    void remember(const QString &name, const QDateTime &published);

private:
    QString m_path;
    QHash<QString, QDateTime> m_newest;
};

} // namespace orvia

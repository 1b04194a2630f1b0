#pragma once

#include "common/catalogue/catalogue.h"
#include "common/dataset/table.h"
#include "server/auth/sessionstore.h"
#include "server/db/database.h"

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

namespace orvia::server {

// A change the account may not make; apply reports it as the refused row with this message.
struct Refusal {
    QString message;
};

using Binds = std::initializer_list<std::pair<const char *, QVariant>>;

// The catalogue's entry of a dataset the server provides (it is always there).
const catalogue::DatasetDef &datasetDef(const char *dataset);

// One dataset provider. Opening fills the account's scope from the session, whatever the client
// sent. Applying runs the whole change log in one transaction: the first refused change rolls
// everything back and is reported with its index and message.
class Provider {
public:
    Provider(const catalogue::DatasetDef &definition, Database &database)
        : m_def(definition), m_database(database)
    {}
    virtual ~Provider() = default;

    const catalogue::DatasetDef &definition() const { return m_def; }

    virtual dataset::Table open(const SessionContext &session, const dataset::Params &params) = 0;
    dataset::ApplyResult apply(const SessionContext &session, const dataset::Delta &delta);
    static QString noRoleRefusal();

    // Removes a blob of the store; called after a commit that made the blob worthless.
    using BlobRemoval = std::function<void(const QString &container, const QString &name)>;
    void setBlobRemoval(BlobRemoval removal) { m_blobRemoval = std::move(removal); }

protected:
    // Writes one change and returns the row as stored (empty for a deletion). Throws Refusal.
    virtual dataset::RowValues applyChange(const SessionContext &session,
                                           const dataset::Record &change);

    QSqlDatabase db() { return m_database.connection(); }
    // This apply ends or changes sessions: once it is committed, what was read of sessions
    // is read again.
    static void sessionsChangedByThisApply();
    // This apply makes a stored file worthless: it is removed once the apply is committed.
    static void blobRetiredByThisApply(const QString &container, const QString &name);
    // The dataset's field names for a SELECT list, without `except`.
    QString columns(const QStringList &except = {}) const;
    Dialect dialect() const { return m_database.dialect(); }

    // Runs a query whose result columns carry the dataset's field names; missing columns stay
    // null, so one query can serve a dataset with fields it does not store.
    dataset::Table select(const QString &sql, Binds binds);
    // The rows of an executed query, mapped onto the dataset's fields by column name; `keep`
    // may drop rows the SQL could not.
    dataset::Table rowsOf(Sql &query,
                          const std::function<bool(const QSqlQuery &)> &keep = {}) const;
    dataset::RowValues selectOne(const QString &sql, Binds binds); // Refusal when no row

    // Column values of a change, by field name, converted for the database.
    QVariant value(const dataset::Record &change, const char *field) const;
    QVariant original(const dataset::Record &change, const char *field) const;
    // The fields whose value the change alters (for an insertion, every non-null field).
    QStringList changedFields(const dataset::Record &change) const;
    // Refuses a change that alters any field outside `allowed`.
    void allowOnly(const dataset::Record &change, const QStringList &allowed) const;

    // INSERT of the named fields of the change plus `extra` columns; returns the new key.
    int insert(const QString &table, const QString &keyColumn, const dataset::Record &change,
               const QStringList &fields, const QList<std::pair<QString, QVariant>> &extra = {});
    // UPDATE of the changed fields among `fields`, on the row with that key; Refusal if none.
    void update(const QString &table, const QString &keyColumn, int key,
                const dataset::Record &change, const QStringList &fields);
    void remove(const QString &table, const QString &keyColumn, int key);

    static QVariant paramValue(const dataset::Params &params, const char *name);
    QVariant toDatabaseValue(const dataset::FieldDef &field, const QVariant &value) const;

private:
    const catalogue::DatasetDef &m_def;
    Database &m_database;
    BlobRemoval m_blobRemoval;
};

} // namespace orvia::server

// The account's own record and teacher, speech, presentation and font settings, subjects.
#include "common/catalogue/catalogue.h"
#include "common/wire/remoteerror.h"
#include "server/providers/registry.h"

namespace orvia::server {
namespace {

using dataset::Record;
using dataset::RowState;
using dataset::RowValues;

// A provider whose rows are read by everyone and changed by nobody.
class ReadOnlyProvider : public Provider {
public:
    // The table and order texts are spliced into the SQL because identifiers can't be bound as
    // values, so they have to be fixed names from code and never text from a client.
    ReadOnlyProvider(const char *dataset, Database &database, QString table, QString order)
        : Provider(datasetDef(dataset), database), m_table(std::move(table)),
          m_order(std::move(order))
    {}
    // Session and parameters are both ignored, so every session gets the same rows.
    dataset::Table open(const SessionContext &, const dataset::Params &) override
    {
        // The three texts are filled in by one arg() call, so a percent mark inside one of them
        // isn't taken for a placeholder by a later call.
        return select(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns(), m_table, m_order), {});
    }

private:
    QString m_table;
    QString m_order;
};

// Both the read and the write are pinned to the session's anvid, so no parameter or key from the
// client can select another account.
class MinaAnvUppgProvider : public Provider {
public:
    explicit MinaAnvUppgProvider(Database &d) : Provider(datasetDef("MinaAnvUppgCDS"), d) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        return select(QStringLiteral("SELECT %1 FROM anvandare WHERE anvid = :me").arg(columns()),
                      {{":me", s.anvid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        // An insert or a delete gets the same refusal as a change to someone else's row. A null
        // key converts to 0 and is compared like any other id.
        if (change.state != RowState::Modified || original(change, "anvid").toInt() != s.anvid)
            throw Refusal{QStringLiteral("Du kan bara ändra dina egna uppgifter.")};
        // The same list goes to the check and to the update, so a column made editable here is
        // both accepted and written. Leaving it out of either call would let the two drift apart.
        static const QStringList own{QStringLiteral("namn"),           QStringLiteral("fodelsear"),
                                     QStringLiteral("epost"),          QStringLiteral("orgavd"),
                                     QStringLiteral("senastinloggad"), QStringLiteral("tabortovn")};
        allowOnly(change, own);
        // The row is addressed by the session's id; the check above has already made the client's
        // key equal to it.
        update(QStringLiteral("anvandare"), QStringLiteral("anvid"), s.anvid, change, own);
        // The row is read back through open(), so the caller gets what the database now holds.
        // value(0) yields a default record if no row comes back.
        return open(s, {}).records.value(0).values;
    }
};

class MinLarareProvider : public Provider {
public:
    explicit MinLarareProvider(Database &d) : Provider(datasetDef("MinLarareCDS"), d) {}

    // Always the student's own teacher, whatever id the client sends.
    dataset::Table open(const SessionContext &s, const dataset::Params &) override
    {
        // Only a student (role 0) has a teacher to look up; other roles bind -1 and so still get a
        // table with the usual columns. The roll condition also leaves out a teacherId that points
        // to an account which isn't a teacher.
        return select(
            QStringLiteral("SELECT anvid, namn FROM anvandare WHERE anvid = :t AND roll = 1"),
            {{":t", s.role == 0 ? s.teacherId : -1}});
    }
};

// Speech settings are shared within a licence: rows are found by clientident and licid, while
// anvid is stored at insert and never compared here. A colleague on the same computer therefore
// reads and edits the same row.
class LjudIniProvider : public Provider {
public:
    explicit LjudIniProvider(Database &d) : Provider(datasetDef("LjudIniCDS"), d) {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        // A missing KLIENTID is bound as 0, so the query then looks for a row with clientident 0.
        const QVariant client = paramValue(params, "KLIENTID");
        // The computer's row, whichever account of the organisation made it.
        return select(
            QStringLiteral("SELECT %1 FROM ljudini WHERE clientident = :k AND licid = :lic")
                .arg(columns()),
            {{":k", client.isNull() ? QVariant(0) : client}, {":lic", s.licid}});
    }

protected:
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        // These columns can be written both at insert and later. clientident is added for inserts
        // only, so an existing row can't be moved to another computer.
        static const QStringList settings{QStringLiteral("usesynt"), QStringLiteral("ttsvoice"),
                                          QStringLiteral("ttshast"), QStringLiteral("ttsvolym"),
                                          QStringLiteral("ttsdigiprio")};
        const QString table = QStringLiteral("ljudini");
        const QString keyColumn = QStringLiteral("ljudiniid");
        if (change.state == RowState::Inserted) {
            // A key sent with the new row is accepted here but left out of the list given to
            // insert() below, so the client's key isn't one of the fields to be written.
            allowOnly(change, settings + QStringList{QStringLiteral("clientident"), keyColumn});
            // This has to come before the duplicate query: in SQL a comparison with NULL is never
            // true, so a null clientident would always seem to be new.
            if (value(change, "clientident").isNull())
                throw Refusal{QStringLiteral("clientident saknas.")};
            // Keeps one row per computer and organisation. The same clientident under another
            // licid doesn't count as a duplicate.
            const QVariant existing =
                Sql(db(),
                    QStringLiteral(
                        "SELECT ljudiniid FROM ljudini WHERE clientident = :k AND licid = :lic"))
                    .bind(QStringLiteral(":k"), value(change, "clientident"))
                    .bind(QStringLiteral(":lic"), s.licid)
                    .scalar();
            // Validity tells whether a row was found; the key itself isn't used.
            if (existing.isValid())
                throw Refusal{QStringLiteral("Talinställningar för denna dator finns redan.")};
            // anvid and licid come from the session rather than from the change, so the new row
            // lands in the caller's own organisation whatever the client sent.
            const int key = insert(
                table, keyColumn, change, settings + QStringList{QStringLiteral("clientident")},
                {{QStringLiteral("anvid"), s.anvid}, {QStringLiteral("licid"), s.licid}});
            return ownRow(s, key);
        }
        // Updates and deletes share this path and are addressed by the original key, so a changed
        // key field can't redirect them.
        const int key = original(change, "ljudiniid").toInt();
        ownRow(s, key); // refuses a row of another organisation
        if (change.state == RowState::Deleted) {
            // Only the key matters for a delete, so the field check is skipped, and the empty
            // result reflects that there is no row left to read back.
            remove(table, keyColumn, key);
            return {};
        }
        allowOnly(change, settings);
        update(table, keyColumn, key, change, settings);
        return ownRow(s, key);
    }

private:
    // Works both as the ownership check before a write and as the read-back after it. The licid
    // condition makes a row of another organisation look the same as one that doesn't exist.
    RowValues ownRow(const SessionContext &s, int key)
    {
        return selectOne(
            QStringLiteral("SELECT %1 FROM ljudini WHERE ljudiniid = :k AND licid = :lic")
                .arg(columns()),
            {{":k", key}, {":lic", s.licid}});
    }
};

// Settings rows that belong to one account and program: presentation (with an account chosen
// by the USER parameter) and fonts (always the own account).
class AccountSettingsProvider : public Provider {
public:
    // The table and key names become part of the SQL text, so they must be constants from code.
    // chooseAccount widens reading and writing alike: open() and mayWrite() both depend on it.
    AccountSettingsProvider(const char *dataset, Database &d, QString table, QString keyColumn,
                            QStringList settings, bool chooseAccount)
        : Provider(datasetDef(dataset), d), m_table(std::move(table)), m_key(std::move(keyColumn)),
          m_settings(std::move(settings)), m_chooseAccount(chooseAccount)
    {}

    dataset::Table open(const SessionContext &s, const dataset::Params &params) override
    {
        // Without m_chooseAccount the USER parameter isn't even looked at, so sending one neither
        // changes the result nor causes a refusal.
        const int account = m_chooseAccount ? scopeAccount(s, paramValue(params, "USER")) : s.anvid;
        return select(
            QStringLiteral("SELECT %1 FROM %2 WHERE anvid = :a ORDER BY program, plattform")
                .arg(columns(), m_table),
            {{":a", account}});
    }

protected:
    // The owner is settled before anything is written. For a new row it comes from the change or
    // the session, for an existing row from the database, so a client can't claim a row by sending
    // its own anvid.
    RowValues applyChange(const SessionContext &s, const Record &change) override
    {
        // Datasets may lack an anvid field. This is tested first so that value() is asked for it
        // only where it is defined.
        const bool hasAccountField = definition().fieldIndex(u"anvid") >= 0;
        if (change.state == RowState::Inserted) {
            // If teacher 7 inserts a row with anvid 12, the account is 12 and must pass
            // mayWrite(); with a null anvid, or no such field, it is 7.
            const int account = hasAccountField && !value(change, "anvid").isNull()
                                    ? value(change, "anvid").toInt()
                                    : s.anvid;
            if (!mayWrite(s, account))
                throw Refusal{QStringLiteral("Inställningarna tillhör ett annat konto.")};
            QStringList fields =
                m_settings + QStringList{QStringLiteral("program"), QStringLiteral("plattform")};
            // The key and anvid may be present in the change but aren't in the fields to write.
            // The owner is passed to insert() separately, as the account that was just checked.
            allowOnly(change, fields + QStringList{m_key, QStringLiteral("anvid")});
            const int key =
                insert(m_table, m_key, change, fields, {{QStringLiteral("anvid"), account}});
            return row(key);
        }
        // original() takes a narrow string. The temporary from toLatin1() lives until the end of
        // the full expression, so the pointer is valid during the call; don't store it in a
        // variable first.
        const int key = original(change, m_key.toLatin1().constData()).toInt();
        const QVariant owner =
            Sql(db(), QStringLiteral("SELECT anvid FROM %1 WHERE %2 = :k").arg(m_table, m_key))
                .bind(QStringLiteral(":k"), key)
                .scalar();
        // A missing row and a foreign row get the same answer. Validity must be tested first,
        // since an invalid owner would convert to 0 and be compared as a real account.
        if (!owner.isValid() || !mayWrite(s, owner.toInt()))
            throw Refusal{QStringLiteral("Inställningarna tillhör ett annat konto.")};
        if (change.state == RowState::Deleted) {
            remove(m_table, m_key, key);
            return {};
        }
        // program and plattform may be changed, but anvid isn't listed, so an update can't hand
        // the settings to another account.
        const QStringList editable =
            m_settings + QStringList{QStringLiteral("program"), QStringLiteral("plattform")};
        allowOnly(change, editable);
        update(m_table, m_key, key, change, editable);
        return row(key);
    }

private:
    // There is no owner condition here, so call it only after mayWrite() has accepted the row's
    // account, as both uses in applyChange() do.
    RowValues row(int key)
    {
        return selectOne(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :k").arg(columns(), m_table, m_key),
            {{":k", key}});
    }

    // True when the caller is a teacher and the account is a student placed directly under that
    // teacher. The role is tested first, which spares other sessions the query.
    bool isOwnStudent(const SessionContext &s, int account)
    {
        return s.role == 1 &&
               Sql(db(), QStringLiteral("SELECT 1 FROM anvandare WHERE anvid = :a AND roll = 0 AND "
                                        "overordnadanv = :me"))
                   .bind(QStringLiteral(":a"), account)
                   .bind(QStringLiteral(":me"), s.anvid)
                   .scalar()
                   .isValid();
    }

    // The own account always passes. Students' accounts pass only with m_chooseAccount, so a
    // teacher can write a student's presentation settings but not their fonts.
    bool mayWrite(const SessionContext &s, int account)
    {
        return account == s.anvid || (m_chooseAccount && isOwnStudent(s, account));
    }

    // Resolves USER to the account to read. It doesn't test m_chooseAccount itself; open() calls
    // it only when that is set.
    int scopeAccount(const SessionContext &s, const QVariant &user)
    {
        // Null, kOwnUser and the caller's own id all mean the same account, and none of them needs
        // a query.
        if (user.isNull() || user.toInt() == catalogue::kOwnUser || user.toInt() == s.anvid)
            return s.anvid;
        if (isOwnStudent(s, user.toInt()))
            return user.toInt();
        throw wire::RemoteError(
            wire::ErrorKind::Refused,
            QStringLiteral("Remote error: Inställningarna tillhör inte dig eller din elev."));
    }

    QString m_table;
    QString m_key;
    QStringList m_settings;
    // Set for presentation settings and clear for fonts; it decides whether teachers reach their
    // students' rows.
    bool m_chooseAccount;
};

} // namespace

void addSessionProviders(Database &database, std::vector<std::unique_ptr<Provider>> &out)
{
    out.push_back(std::make_unique<MinaAnvUppgProvider>(database));
    out.push_back(std::make_unique<MinLarareProvider>(database));
    out.push_back(std::make_unique<LjudIniProvider>(database));
    out.push_back(std::make_unique<ReadOnlyProvider>("OberPlatDefCDS", database,
                                                     QStringLiteral("oberplatdef"),
                                                     QStringLiteral("program, plattform")));
    out.push_back(std::make_unique<ReadOnlyProvider>("PlatBerDefCDS", database,
                                                     QStringLiteral("platberdef"),
                                                     QStringLiteral("program, plattform")));
    out.push_back(std::make_unique<ReadOnlyProvider>(
        "BokamnenCDS", database, QStringLiteral("bokamnen"), QStringLiteral("amnesnamn")));
    // Columns that clients may write, besides program and plattform. A column missing here can
    // still be read if the dataset defines it, but isn't accepted in a change.
    const QStringList presentation{QStringLiteral("pres"),        QStringLiteral("slump"),
                                   QStringLiteral("pressfactor"), QStringLiteral("vistid"),
                                   QStringLiteral("mintid"),      QStringLiteral("maxtid"),
                                   QStringLiteral("antalrimeseg")};
    const QStringList fonts{
        QStringLiteral("ofname"),       QStringLiteral("ofcolor"),   QStringLiteral("ofsize"),
        QStringLiteral("ofstyle"),      QStringLiteral("backcolor"), QStringLiteral("efname"),
        QStringLiteral("efcolor"),      QStringLiteral("efsize"),    QStringLiteral("efstyle"),
        QStringLiteral("bokstavsavst"), QStringLiteral("radavst"),   QStringLiteral("kontrast")};
    // The final true lets a teacher choose a student's account; the false for the fonts below
    // keeps those to the account itself.
    out.push_back(std::make_unique<AccountSettingsProvider>(
        "OberPlatIniCDS", database, QStringLiteral("oberplatini"), QStringLiteral("useriniid"),
        presentation, true));
    out.push_back(std::make_unique<AccountSettingsProvider>(
        "PlatBerIniCDS", database, QStringLiteral("platberini"), QStringLiteral("platberiniid"),
        fonts, false));
}

} // namespace orvia::server

#pragma once

#include "common/credentials.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvia {

class TClientModule1;

namespace admin {

// Where the files behind login codes are kept: the issuing teacher's own sound container.
class CodeFileStore {
public:
    virtual ~CodeFileStore() = default;
    // False when the store could not be opened at the login (no store set up, refused).
    virtual bool isOpen() const = 0;
    virtual QString container() const = 0;
    virtual bool exists(const QString &name) = 0;
    // Uploads folder + "/" + name under `name`; false when it failed (the store has told why).
    virtual bool upload(const QString &folder, const QString &name) = 0;
    virtual bool remove(const QString &name) = 0;
};

// The account whose credentials are issued and the name of whoever holds it.
struct AccountHolder {
    QString loginid; // inloggid
    QString guid;    // loginguid
    QString name;    // the student's or teacher's name
};

// Issues the credentials of a login account, as a credential file or as a login code, for the
// teacher's and the administrator's pages alike. Which account may be issued is the server's
// decision; this only writes what the datasets hold.
class CredentialIssuer {
public:
    struct Context {
        TClientModule1 *module = nullptr;      // ExportIDCDS
        std::function<QString()> organisation; // markn
        std::function<QString()> issuedBy;     // the issuer's own anvid
        QString codeKey;                       // the code cipher key
        QString tempFolder;
    };

    explicit CredentialIssuer(Context context) : m_context(std::move(context)) {}

    // The record as issued now, also left as the one row of ExportIDCDS.
    Credential issue(const AccountHolder &holder);

    // Saves the holder's credential file at `path`; only then removes older files of the same
    // account in that folder ("…_" + inloggid + ".idf"). A failed write throws and leaves them.
    void saveFile(const AccountHolder &holder, const QString &path);

    // Saves the code's file, uploads it and returns the code; nothing when the upload failed.
    // The local file, which holds the secret, is gone however this ends.
    std::optional<QString> issueCode(const AccountHolder &holder, CodeFileStore &store);

    // A part of a file name made from database text: what a file name cannot hold becomes "_",
    // and it can name neither a folder nor a parent.
    static QString fileNamePart(const QString &text);
    // holder + "_" + organisation + "_" + inloggid + ".idf"
    static QString proposedFileName(const QString &name, const QString &organisation,
                                    const QString &inloggid);
    // "idf_" + inloggid + "_" + check value of loginguid + ".idf"
    static QString codeFileName(const QString &inloggid, const QString &guid);
    // Removes the account's code file of that secret from the store when it is there.
    static void removeCodeFile(CodeFileStore &store, const QString &inloggid, const QString &guid);

private:
    Context m_context;
};

} // namespace admin
} // namespace orvia

#pragma once

#include "common/dataset/table.h"

#include <QString>

namespace orvia {

// The six-field credential record of login files and issued credential files.
struct Credential {
    QString loginid;
    QString guid;
    QString skapad;
    QString skapadav;
    QString mittnamn;
    QString chkkod;

    // The check code of the other fields: check value of loginid + guid + mittnamn.
    static QString checkCodeOf(const QString &loginid, const QString &guid,
                               const QString &mittnamn);
    bool isValid() const { return chkkod == checkCodeOf(loginid, guid, mittnamn); }
    // "name@organisation", each part without surrounding blanks.
    static QString displayName(const QString &name, const QString &organisation);

    dataset::RowValues toRow() const;
    static Credential fromRow(const dataset::RowValues &row);
};

// loginid 20, guid 40, skapad 45, skapadav 50, mittnamn 50, chkkod 50: single-byte texts.
const dataset::FieldDefs &credentialFields();

// A credential file as issued: one row, stored as just inserted.
dataset::Table issuedCredentialTable(const Credential &credential);

// Written atomically (a crash leaves the old file whole) and readable by its owner only.
void saveCredentialFile(const QString &path, const dataset::Table &table);

} // namespace orvia

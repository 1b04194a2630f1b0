#include "common/credentials.h"

#include "common/checkvalue.h"
#include "common/dataset/datapacket.h"
#include "common/error.h"
#include "common/textcodec.h"

#include <QSaveFile>

namespace orvia {

QString Credential::checkCodeOf(const QString &loginid, const QString &guid,
                                const QString &mittnamn)
{
    // Over the text as the file keeps it: a letter outside the file's character set is stored
    // as "?", and a code over the original letter would never match what is read back.
    return checkValueText(fromWindows1252(toWindows1252(loginid + guid + mittnamn)));
}

QString Credential::displayName(const QString &name, const QString &organisation)
{
    // Cut to the stored width here, so the check code is computed over what the file keeps.
    return (name.trimmed() + QLatin1Char('@') + organisation.trimmed()).left(50);
}

dataset::RowValues Credential::toRow() const
{
    return {loginid, guid, skapad, skapadav, mittnamn, chkkod};
}

Credential Credential::fromRow(const dataset::RowValues &row)
{
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
            row.value(3).toString(), row.value(4).toString(), row.value(5).toString()};
}

const dataset::FieldDefs &credentialFields()
{
    using dataset::FieldDef;
    static const dataset::FieldDefs fields{FieldDef::text(QStringLiteral("loginid"), 20),
                                           FieldDef::text(QStringLiteral("guid"), 40),
                                           FieldDef::text(QStringLiteral("skapad"), 45),
                                           FieldDef::text(QStringLiteral("skapadav"), 50),
                                           FieldDef::text(QStringLiteral("mittnamn"), 50),
                                           FieldDef::text(QStringLiteral("chkkod"), 50)};
    return fields;
}

dataset::Table issuedCredentialTable(const Credential &credential)
{
    return {credentialFields(), {{dataset::RowState::Inserted, credential.toRow(), {}}}};
}

void saveCredentialFile(const QString &path, const dataset::Table &table)
{
    const QByteArray bytes = dataset::writeDataPacket(table);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()));
}

} // namespace orvia

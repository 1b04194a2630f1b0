/*
 * Turns a training result into a compact JSON file named by account and local time, and reads such
 * files back for one account. Dataset rows travel as maps from field name to value: rowAt makes
 * them, keep writes them, of reads them back as raw JSON values, and fillRow converts each one by
 * the type of the field it goes into. keep returns the path without changing the Result it was
 * given, so the caller must put that path in Result::file for a later keep to overwrite the same
 * file.
 */
#include "training/unsentresults.h"

#include "common/error.h"
#include "platform/dataset/dataset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace orvia {

namespace {

// A file with another number is skipped by of(), and so is one without a number, which reads as 0.
constexpr int kFormat = 1;
// A kept result is a few kilobytes; anything far larger is not one of ours.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Invalid and null variants both become JSON null, so an empty field still has its key in the file
// and fillRow can tell it from a field that was never kept.
QJsonValue toJson(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return QJsonValue::fromVariant(value);
}

QVariant fromJson(const QJsonValue &value, dataset::FieldType type)
{
    using dataset::FieldType;
    // Has to come before the switch, where null would turn into 0, false or an empty string
    // instead of staying empty.
    if (value.isNull() || value.isUndefined())
        return {};
    switch (type) {
    case FieldType::DateTime:
        return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    case FieldType::Bool:
        return value.toBool();
    case FieldType::Double:
        return value.toDouble();
    case FieldType::Text:
    case FieldType::Wide:
        return value.toString();
    // The remaining field types are read as whole numbers; a JSON value that is not one, such as
    // 2.5 or a string, gives 0.
    default:
        return value.toInteger();
    }
}

QJsonObject objectOf(const QVariantMap &row)
{
    QJsonObject o;
    for (auto it = row.begin(); it != row.end(); ++it)
        o.insert(it.key(), toJson(it.value()));
    return o;
}

} // namespace

QVariantMap UnsentResults::rowAt(const dataset::Dataset &dataset, int row)
{
    QVariantMap values;
    const dataset::FieldDefs &fields = dataset.fields();
    for (int c = 0; c < fields.size(); ++c) {
        if (!fields[c].isKey())
            values.insert(fields[c].name, dataset.valueAt(row, c));
    }
    return values;
}

// A value still in memory takes the same trip through JSON as one from a file, so both end up with
// the type the field asks for. Fields missing from the row keep what the dataset holds, while a
// field kept as null is set to an empty variant.
void UnsentResults::fillRow(dataset::Dataset &dataset, const QVariantMap &row)
{
    for (const dataset::FieldDef &f : dataset.fields()) {
        if (f.isKey() || !row.contains(f.name))
            continue;
        const QVariant stored = row.value(f.name);
        // Kept in memory (a Result built here) or read back from the file (JSON's forms).
        const QVariant value = stored.metaType().id() == QMetaType::QJsonValue
                                   ? fromJson(stored.toJsonValue(), f.type)
                                   : fromJson(toJson(stored), f.type);
        dataset.setValue(f.name, value);
    }
}

QString UnsentResults::keep(const Result &result)
{
    if (!QDir().mkpath(m_folder))
        throw Error(QStringLiteral("Kan inte skapa mappen %1.").arg(m_folder));
    QString path = result.file;
    // A new name is the account, a dash and a stamp that runs from year down to millisecond in
    // fixed widths, 14:07:09.045 ending it as 140709-045. Sorting by name therefore sorts by time,
    // which of() relies on.
    if (path.isEmpty()) {
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        path = QDir(m_folder).filePath(
            QStringLiteral("%1-%2.json").arg(result.account.toString(), stamp));
    }
    QJsonArray answers;
    for (const QVariantMap &a : result.answers)
        answers.append(objectOf(a));
    // correct, trainingRows and removalTime lie beside the exercise in Result but inside this
    // object in the file; of() looks for them here.
    const QJsonObject trained{{QStringLiteral("toDoKey"), toJson(result.trained.toDoKey)},
                              {QStringLiteral("ovnid"), result.trained.ovnid},
                              {QStringLiteral("program"), result.trained.program},
                              {QStringLiteral("rubrik"), result.trained.rubrik},
                              {QStringLiteral("correct"), result.correct},
                              {QStringLiteral("trainingRows"), result.trainingRows},
                              {QStringLiteral("removalTime"), result.removalTime}};
    const QJsonObject document{{QStringLiteral("format"), kFormat},
                               {QStringLiteral("account"), toJson(result.account)},
                               {QStringLiteral("answersDataset"), result.answersDataset},
                               {QStringLiteral("savedLogId"), result.savedLogId},
                               {QStringLiteral("trained"), trained},
                               {QStringLiteral("log"), objectOf(result.log)},
                               {QStringLiteral("answers"), answers}};
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(
            QStringLiteral("Kan inte spara resultatet i %1: %2").arg(path, file.errorString()));
    // Set before the contents are written, so that the answers are readable by the owner only from
    // the start.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The return value is not needed here: a failed write makes commit() return false, and the
    // error is thrown there.
    file.write(QJsonDocument(document).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw Error(
            QStringLiteral("Kan inte spara resultatet i %1: %2").arg(path, file.errorString()));
    return path;
}

void UnsentResults::forget(const QString &file)
{
    // An empty path belongs to a result that was never kept.
    if (!file.isEmpty())
        QFile::remove(file);
}

QList<UnsentResults::Result> UnsentResults::of(const QVariant &account) const
{
    QList<Result> results;
    // The dash ends the account number, so account 12 does not pick up the files of account 123.
    const QString prefix = account.toString() + QLatin1Char('-');
    QStringList names =
        QDir(m_folder).entryList({prefix + QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = QDir(m_folder).filePath(name);
        QFile file(path);
        if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        // Text that does not parse gives an empty object, whose format reads as 0, so the next
        // check skips the file.
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        if (o.value(QStringLiteral("format")).toInt() != kFormat ||
            o.value(QStringLiteral("account")).toVariant().toString() != account.toString())
            continue;
        Result r;
        r.file = path;
        r.account = account;
        r.answersDataset = o.value(QStringLiteral("answersDataset")).toString();
        // A result for any other dataset name is passed over, and its file stays on disk.
        if (r.answersDataset != QLatin1String("MinaVKSvarCDS") &&
            r.answersDataset != QLatin1String("MinaZeSvarCDS"))
            continue;
        r.savedLogId = o.value(QStringLiteral("savedLogId")).toInt();
        const QJsonObject t = o.value(QStringLiteral("trained")).toObject();
        r.trained.toDoKey = t.value(QStringLiteral("toDoKey")).toVariant();
        r.trained.ovnid = t.value(QStringLiteral("ovnid")).toInt();
        r.trained.program = t.value(QStringLiteral("program")).toInt();
        r.trained.rubrik = t.value(QStringLiteral("rubrik")).toString();
        r.correct = t.value(QStringLiteral("correct")).toInt();
        r.trainingRows = t.value(QStringLiteral("trainingRows")).toInt();
        r.removalTime = t.value(QStringLiteral("removalTime")).toInt();
        const QJsonObject log = o.value(QStringLiteral("log")).toObject();
        // The raw JSON value is kept because the field types are known only in fillRow, which
        // recognises such values by their QJsonValue metatype.
        for (auto it = log.begin(); it != log.end(); ++it)
            r.log.insert(it.key(), QVariant::fromValue(QJsonValue(it.value())));
        for (const QJsonValue &a : o.value(QStringLiteral("answers")).toArray()) {
            QVariantMap row;
            const QJsonObject ao = a.toObject();
            for (auto it = ao.begin(); it != ao.end(); ++it)
                row.insert(it.key(), QVariant::fromValue(QJsonValue(it.value())));
            r.answers.append(row);
        }
        results.append(r);
    }
    return results;
}

} // namespace orvia

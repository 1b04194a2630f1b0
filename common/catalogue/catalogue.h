#pragma once

#include "common/dataset/field.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvia::catalogue {

enum class ParamType { Int32, Text };

struct ParamDef {
    QString name;
    ParamType type = ParamType::Int32;
    QVariant initial; // invalid: travels without a value, the server fills it from the session
};

// One remote dataset: its provider, parameters, fields and options. The single description of
// the datasets that the client and the server both build on.
struct DatasetDef {
    QString dataset;  // "RedOvnCDS"
    QString provider; // "RedOvnDSP"
    QList<ParamDef> params;
    dataset::FieldDefs fields;
    bool readOnly = false;
    QString orderedBy; // field the client keeps the rows ordered by, if any

    int fieldIndex(QStringView name) const { return dataset::fieldIndex(fields, name); }
    // The field that identifies a row (the first key field), or -1.
    int keyIndex() const;
};

const QList<DatasetDef> &datasets();
const DatasetDef *findDataset(QStringView dataset);
const DatasetDef *findProvider(QStringView provider);

// The error-category flags of spelling answers, and the six more of reading answers.
const QStringList &spellingErrorFlags();
const QStringList &readingOnlyErrorFlags();

// The initial value of USER that asks for the logged-in account's own settings.
inline constexpr int kOwnUser = 3132;

} // namespace orvia::catalogue

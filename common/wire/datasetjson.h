#pragma once

#include "common/dataset/table.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace orvia::wire {

// The JSON form of dataset packets, parameters, change logs and apply results. Every reader
// throws RemoteError(BadRequest) on input of the wrong shape.
QJsonArray fieldsToJson(const dataset::FieldDefs &fields);
dataset::FieldDefs fieldsFromJson(const QJsonArray &json);

QJsonValue fieldValueToJson(const dataset::FieldDef &field, const QVariant &value);
QVariant fieldValueFromJson(const dataset::FieldDef &field, const QJsonValue &json);

QJsonArray rowToJson(const dataset::FieldDefs &fields, const dataset::RowValues &row);
dataset::RowValues rowFromJson(const dataset::FieldDefs &fields, const QJsonValue &json);

// {"fields": [...], "rows": [[...], ...]} — what opening a dataset answers.
QJsonObject tableToJson(const dataset::Table &table);
// The same as compact JSON text, written straight from the rows (a large open answers
// megabytes); `everyRows` is called between every thousand rows or so.
QByteArray tableToJsonText(const dataset::Table &table,
                           const std::function<void()> &everyRows = {});
dataset::Table tableFromJson(const QJsonObject &json);

// {"params": {"NAME": value-or-null, ...}}; texts are strings, the rest numbers.
QJsonObject paramsToJson(const dataset::Params &params);
dataset::Params paramsFromJson(const QJsonObject &json);

// {"fields": [...], "changes": [{"state": "inserted"|"modified"|"deleted", "values": [...],
//  "original": [...]}]}
QJsonObject deltaToJson(const dataset::Delta &delta);
dataset::Delta deltaFromJson(const QJsonObject &json);

// {"saved": [[...] or null, ...], "refused": null | {"index": n, "message": "..."}}
QJsonObject applyResultToJson(const dataset::FieldDefs &fields, const dataset::ApplyResult &r);
dataset::ApplyResult applyResultFromJson(const dataset::FieldDefs &fields, const QJsonObject &json);

} // namespace orvia::wire

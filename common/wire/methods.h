#pragma once

#include "common/wire/typedvalue.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvia::wire {

enum class Direction { In, Out };

struct MethodParameter {
    QString name;
    Direction direction;
    ValueType type;
};

// One remote method: its parameters in ordinal order and its result type, if any.
struct MethodSignature {
    QString name;
    QList<MethodParameter> parameters;
    std::optional<ValueType> result;

    // Ordinal of the result: it travels after the parameters.
    int resultOrdinal() const { return static_cast<int>(parameters.size()); }
};

// The methods of the server class, shared by client and server.
const QList<MethodSignature> &serverMethods();
const MethodSignature *findServerMethod(const QString &name);

} // namespace orvia::wire

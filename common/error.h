#pragma once

#include <QString>

#include <stdexcept>

namespace orvia {

// The program's exception: a message that the application-wide handler classifies by its
// beginning, so transports and layers keep the exact texts they are given.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace orvia

#pragma once

#include <QString>

namespace orvia {

// "OrviaProgUppdat.log" beside the program: one dated line for each search for an update (the
// one at start as well as the update window's), each download and each installation.
class UpdateLog {
public:
    explicit UpdateLog(QString path) : m_path(std::move(path)) {}
    // Appends "yyyy-MM-dd hh:mm  <text>"; a log that cannot be written is only warned about.
    void write(const QString &text) const;

private:
    QString m_path; // empty: nothing is written
};

} // namespace orvia

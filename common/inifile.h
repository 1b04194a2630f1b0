#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orvia {

// A setting that is missing or malformed; the message names the file and the key.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Reads an INI file once into memory and hands out typed values by "section/key".
// Comments start with ';' or '#'; values are taken literally (no quoting, no escapes), so a
// key or a URL with odd characters survives as written.
class IniFile {
public:
    static IniFile load(const QString &path); // throws SettingsError when unreadable
    static IniFile fromText(const QString &text, const QString &origin = QStringLiteral("<text>"));
    // As INI readers take a file written elsewhere: a line that is no key=value is skipped, and
    // section names match without regard to letter case.
    static IniFile fromForeignText(const QString &text, const QString &origin);

    // Whether any key lies in the section.
    bool hasSection(const QString &section) const;

    const QString &origin() const { return m_origin; }
    bool contains(const QString &key) const { return m_values.contains(lookupKey(key)); }

    std::optional<QString> value(const QString &key) const;
    QString text(const QString &key) const;                          // required
    QString text(const QString &key, const QString &fallback) const; // optional
    int integer(const QString &key) const;                           // required
    int integer(const QString &key, int fallback) const;             // optional, but must parse
    bool boolean(const QString &key, bool fallback) const;

    [[noreturn]] void fail(const QString &key, const QString &problem) const;

private:
    static IniFile parse(const QString &text, const QString &origin, bool foreign);
    QString lookupKey(const QString &key) const;

    QString m_origin;
    bool m_foldSections = false;
    QHash<QString, QString> m_values;
};

} // namespace orvia

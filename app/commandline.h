#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvia {

// The program's command line as the start-up sequence reads it: all arguments joined.
class CommandLine {
public:
    explicit CommandLine(const QStringList &arguments) : m_text(arguments.join(QLatin1Char(' '))) {}

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // True when the text's check value is the installation's override value.
    bool requestsCertificateOverride(std::optional<std::int32_t> overrideValue) const;

    // A credential file: the text ends in "idf" exactly (upper case does not count).
    bool namesCredentialFile() const { return m_text.endsWith(QLatin1String("idf")); }

    // The text without its folder part.
    QString fileName() const;

private:
    QString m_text;
};

} // namespace orvia

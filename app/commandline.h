#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvia {

// The program's command line as the start-up sequence reads it: all arguments joined.
class CommandLine {
public:
    // `startFolder` is where the program was started: a relative file name means a file there,
    // whatever the working folder is later.
    explicit CommandLine(const QStringList &arguments, QString startFolder = QDir::currentPath())
        : m_text(arguments.join(QLatin1Char(' '))), m_startFolder(std::move(startFolder))
    {}

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // True when the text's check value is the installation's override value.
    bool requestsCertificateOverride(std::optional<std::int32_t> overrideValue) const;

    // A credential file: the text ends in "idf" exactly (upper case does not count).
    bool namesCredentialFile() const { return m_text.endsWith(QLatin1String("idf")); }

    // The text without its folder part.
    QString fileName() const;
    // The text as a file path, resolved against the start folder.
    QString filePath() const;

private:
    QString m_text;
    QString m_startFolder;
};

} // namespace orvia

/*
 * Parses INI text into one flat hash keyed "section/key" and answers typed lookups from it. The
 * public factories all end in parse, which fixes for the object's lifetime whether section names
 * are folded to lower case. Lookups pass through lookupKey, so they fold the same way the stored
 * keys were folded. Problems surface as SettingsError, either while parsing or when a getter meets
 * a missing or malformed value.
 */
#include "common/inifile.h"

#include <QFile>
#include <QStringList>

namespace orvia {

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsError(
            QStringLiteral("Cannot read settings file %1: %2").arg(path, file.errorString()));
    return fromText(QString::fromUtf8(file.readAll()), path);
}

IniFile IniFile::fromText(const QString &text, const QString &origin)
{
    return parse(text, origin, false);
}

IniFile IniFile::fromForeignText(const QString &text, const QString &origin)
{
    return parse(text, origin, true);
}

IniFile IniFile::parse(const QString &text, const QString &origin, bool foreign)
{
    IniFile ini;
    ini.m_origin = origin;
    ini.m_foldSections = foreign;
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Trimming also removes the carriage return that splitting on '\n' leaves behind in files
        // with CRLF line ends.
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (foreign)
                section = section.toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Covers both no '=' at all (-1) and an empty key (0).
        if (eq <= 0 && foreign)
            continue;
        if (eq <= 0)
            throw SettingsError(QStringLiteral("%1, line %2: expected key=value, found \"%3\"")
                                    .arg(origin)
                                    .arg(n + 1)
                                    .arg(line));
        // Only the first '=' splits the line, so "url=a?b=c" gives key "url" and value "a?b=c".
        // Keys above the first section header are stored without a slash.
        const QString key = line.left(eq).trimmed();
        const QString full = section.isEmpty() ? key : section + QLatin1Char('/') + key;
        // A repeated key overwrites the earlier one, and sections that appear twice are merged.
        ini.m_values.insert(full, line.mid(eq + 1).trimmed());
    }
    return ini;
}

// Splits at the last slash because section names may contain slashes themselves: with folding on,
// "Server/Main/Port" becomes "server/main/Port". The key part keeps its case.
QString IniFile::lookupKey(const QString &key) const
{
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    if (!m_foldSections || slash < 0)
        return key;
    return key.left(slash).toLower() + key.mid(slash);
}

bool IniFile::hasSection(const QString &section) const
{
    // The dummy key "x" lets lookupKey fold the section, and is then chopped off. The slash that
    // remains stops "Log" from matching "Logs/level". A header without keys leaves no trace in the
    // hash and is not found.
    const QString prefix = lookupKey(section + QStringLiteral("/x")).chopped(1);
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            return true;
    }
    return false;
}

std::optional<QString> IniFile::value(const QString &key) const
{
    const auto it = m_values.constFind(lookupKey(key));
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void IniFile::fail(const QString &key, const QString &problem) const
{
    throw SettingsError(QStringLiteral("Setting %1 in %2: %3").arg(key, m_origin, problem));
}

// An empty value counts as missing here, whereas the overload with a fallback returns it as it
// stands and falls back only when the key is absent.
QString IniFile::text(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->isEmpty())
        fail(key, QStringLiteral("missing"));
    return *v;
}

QString IniFile::text(const QString &key, const QString &fallback) const
{
    return value(key).value_or(fallback);
}

int IniFile::integer(const QString &key) const
{
    bool ok = false;
    const int result = text(key).toInt(&ok);
    // text() has already thrown for an absent key, so value(key) holds something to quote.
    if (!ok)
        fail(key, QStringLiteral("\"%1\" is not a whole number").arg(*value(key)));
    return result;
}

int IniFile::integer(const QString &key, int fallback) const
{
    const auto v = value(key);
    if (!v || v->isEmpty())
        return fallback;
    // The fallback covers absent or empty values only; a malformed number still throws.
    return integer(key);
}

bool IniFile::boolean(const QString &key, bool fallback) const
{
    const auto v = value(key);
    if (!v || v->isEmpty())
        return fallback;
    const QString lower = v->toLower();
    if (lower == u"true" || lower == u"1" || lower == u"yes")
        return true;
    if (lower == u"false" || lower == u"0" || lower == u"no")
        return false;
    // fail never returns, so no path leaves without a result.
    fail(key, QStringLiteral("\"%1\" is not true or false").arg(*v));
}

} // namespace orvia

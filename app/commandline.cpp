/*
 * Interprets the joined argument text as an override request or as a file name.
 */
#include "app/commandline.h"

#include "common/checkvalue.h"

namespace orvia {

bool CommandLine::requestsCertificateOverride(std::optional<std::int32_t> overrideValue) const
{
    return !m_text.isEmpty() && overrideValue && checkValue(m_text) == *overrideValue;
}

QString CommandLine::fileName() const
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return m_text.mid(m_text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CommandLine::filePath() const
{
    return QDir(m_startFolder).absoluteFilePath(m_text);
}

} // namespace orvia

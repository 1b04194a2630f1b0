/*
 * Translates a program number into headings, error code and grid changes, and brings typed levels
 * and joined words within their limits.
 */
#include "teacher/editor/programlayout.h"

#include "common/columnheadings.h"
#include "common/programnames.h"
#include "training/errortypes.h"

namespace orvia::editor {

ProgramLayout layoutOf(int program)
{
    ProgramLayout l;
    // Program 0 and unknown numbers keep the defaults: no headings, no error code, grid untouched.
    if (program < 1 || program > 6) {
        l.changesGrid = false;
        return l;
    }
    l.headings = defaultColumnHeadings(program);
    // Program 1 marks column 1, program 2 none, programs 3 to 6 column 2.
    l.correctColumn = program == 1 ? 1 : (program == 2 ? 0 : 2);
    l.hidesColumns7to9 = program >= 2;
    l.column1ReadOnly = l.clearsWholeWords = program == 2 || program == 3;
    l.errorCode = errortypes::codeForProgram(program);
    return l;
}

const QStringList &programEntries()
{
    static const QStringList entries = programs::numberedEntries(programs::names[0]);
    return entries;
}

QString joinedWholeWord(const QStringList &parts, int maxLength)
{
    QString word = parts.join(QString());
    if (maxLength > 0 && word.size() > maxLength)
        word.truncate(maxLength);
    return word;
}

QString clampedLevel(const QString &typed)
{
    bool ok = false;
    // Going through a number also normalises the text: "07" gives "7".
    const int level = typed.trimmed().toInt(&ok);
    if (!ok || level <= 0)
        return QStringLiteral("1");
    if (level > 9)
        return QStringLiteral("9");
    return QString::number(level);
}

} // namespace orvia::editor

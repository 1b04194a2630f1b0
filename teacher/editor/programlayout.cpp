#include "teacher/editor/programlayout.h"

#include "training/errortypes.h"
#include "training/programnames.h"

namespace orvia::editor {

ProgramLayout layoutOf(int program)
{
    ProgramLayout l;
    const auto reading = [&](const QString &first, const QString &second, const QString &wrong) {
        l.headings = {first, second, wrong, wrong, wrong, wrong, {}, {}, {}};
        l.hidesColumns7to9 = true;
        l.correctColumn = 2;
    };
    switch (program) {
    case 1:
        l.headings = {
            QStringLiteral("Rätt svar"), QStringLiteral("Del 1"), QStringLiteral("Del 2"),
            QStringLiteral("Del 3"),     QStringLiteral("Del 4"), QStringLiteral("Del 5"),
            QStringLiteral("Del 6"),     QStringLiteral("Del 7"), QStringLiteral("Del 8")};
        l.correctColumn = 1;
        break;
    case 2:
        l.headings = {QStringLiteral("-"),
                      QStringLiteral("Ord 1"),
                      QStringLiteral("Ord 2"),
                      QStringLiteral("Ord 3"),
                      QStringLiteral("Ord 4"),
                      QStringLiteral("Ord 5"),
                      {},
                      {},
                      {}};
        l.hidesColumns7to9 = true;
        l.column1ReadOnly = true;
        l.clearsWholeWords = true;
        break;
    case 3:
        reading(QStringLiteral("-"), QStringLiteral("Rätt svar"), QStringLiteral("Fel ord"));
        l.column1ReadOnly = true;
        l.clearsWholeWords = true;
        break;
    case 4:
        reading(QStringLiteral("Fras som visas"), QStringLiteral("Rätt svar"),
                QStringLiteral("Fel alt."));
        break;
    case 5:
        reading(QStringLiteral("Ord som visas"), QStringLiteral("Rätt svar"),
                QStringLiteral("Fel alt."));
        break;
    case 6:
        reading(QStringLiteral("Uppgift som visas"), QStringLiteral("Rätt svar"),
                QStringLiteral("Fel alt."));
        break;
    default:
        l.changesGrid = false;
        return l;
    }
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
    const int level = typed.trimmed().toInt(&ok);
    if (!ok || level <= 0)
        return QStringLiteral("1");
    if (level > 9)
        return QStringLiteral("9");
    return QString::number(level);
}

} // namespace orvia::editor

#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

// What the people of one school day agree on before it starts, and the folder through which one
// hands the next what a person would hand over (a credential file, a login code, an ID).
namespace orvia::schoolday {

inline const QString kTeacher = QStringLiteral("Lena Lärare");
inline const QString kSecondTeacher = QStringLiteral("Per Pedagog");
inline const QStringList kStudents{QStringLiteral("Tove Test"), QStringLiteral("Ture Test")};
// The student who misreads and misspells one word of each exercise; the other makes no mistake.
inline const QString kStruggling = kStudents[0];

inline const QString kSpellingHeading = QStringLiteral("Dagens stavning");
inline const QString kReadingHeading = QStringLiteral("Dagens läsning");
// Program 1: each word in its parts.
inline const QList<QStringList> kSpellingWords{{"sko", "la"}, {"hu", "set"}, {"kat", "ten"},
                                               {"bi", "len"}, {"so", "len"}, {"bo", "ken"}};
// Program 3: the correct word first, then its wrong alternatives.
inline const QList<QStringList> kReadingItems{{"ko", "kå", "kol"},    {"get", "jet", "ged"},
                                              {"mus", "mos", "mu"},   {"hav", "haf", "ha"},
                                              {"sol", "sål", "sool"}, {"lek", "läk", "leek"}};
// The first two words of a session are practice and are not counted.
constexpr int kPracticeWords = 2;
// The counted word the struggling student gets wrong, counted from 1.
constexpr int kMistakeAt = 2;

inline const QString kRecordedWord = QStringLiteral("skola");
inline const QString kMessage = QStringLiteral("God morgon! Två övningar väntar på dig.");
inline const QString kLockCode = QStringLiteral("orvlas");
inline const QString kCodeKey = QStringLiteral("DagensKodNyckel");
constexpr int kDisplayTimeMs = 100;

class Exchange {
public:
    explicit Exchange(QString folder) : m_dir(std::move(folder)) {}

    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool put(const QString &name, const QString &text) const
    {
        QSaveFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit();
    }
    // Empty when nobody left it.
    QString get(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QDir m_dir;
};

// What the struggling student answers her teacher.
inline QString answerOf(const QString &student)
{
    return QStringLiteral("Tack! Jag börjar med stavningen nu. /") + student.section(u' ', 0, 0);
}

inline QString codeKey(const QString &student)
{
    return QStringLiteral("code-") + QString(student).replace(u' ', u'-');
}

} // namespace orvia::schoolday

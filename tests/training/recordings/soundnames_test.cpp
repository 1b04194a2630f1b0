/*
 * Pins down how a word becomes a file name, a student number becomes a container name, and both
 * become a URL. The expected values are written out by hand in tables, since stored recordings are
 * found again only if the same word gives the same address each time.
 */
#include "common/checkvalue.h"
#include "common/soundcontainer.h"
#include "training/recordings/soundnames.h"

#include <gtest/gtest.h>

using orvia::soundContainerOf;
using namespace orvia::recordings;

TEST(SoundNames, FileNameReplacesOnlyTheForbiddenCharacters)
{
    // The nine punctuation characters and the control characters up to 0x1f each become one
    // underscore, while 0x7f stays. The control character literal is split because a hex escape
    // swallows every hex digit after it: \x01 followed by c would be read as one character.
    const struct {
        QString word;
        QString file;
    } cases[] = {
        {QStringLiteral("hus"), QStringLiteral("hus.wav")},
        {QStringLiteral("a/b"), QStringLiteral("a_b.wav")},
        {QStringLiteral("vad?"), QStringLiteral("vad_.wav")},
        {QStringLiteral("gå"), QStringLiteral("gå.wav")},
        {QStringLiteral("Stor Båt"), QStringLiteral("Stor Båt.wav")},
        {QStringLiteral("\"*/:<>?\\|"), QStringLiteral("_________.wav")},
        {QStringLiteral("a\tb\x01"
                        "c\x1f"
                        "d\x7f"),
         QStringLiteral("a_b_c_d\x7f.wav")},
        {QStringLiteral("x.y-z'!"), QStringLiteral("x.y-z'!.wav")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(soundFileName(c.word), c.file) << c.word.toStdString();
    // Words that clean to the same name share one recording.
    EXPECT_EQ(soundFileName(QStringLiteral("a:b")), soundFileName(QStringLiteral("a|b")));
}

TEST(SoundNames, ContainerIsLjudAnvidAndItsCheckValue)
{
    EXPECT_EQ(soundContainerOf(42), QStringLiteral("ljud42") + orvia::checkValueText(u"ljud42"));
    EXPECT_NE(soundContainerOf(42), soundContainerOf(43));
    // Usable as a container name: lower-case letters, digits and at most a leading-minus hyphen.
    for (int anvid : {1, 42, 123456, 2147483647}) {
        // The largest int gives the longest number, ten digits after "ljud", before the check
        // value is added.
        const QString name = soundContainerOf(anvid);
        EXPECT_EQ(name, name.toLower());
        EXPECT_LE(name.size(), 63);
        EXPECT_FALSE(name.contains(QStringLiteral("--")));
    }
}

TEST(SoundNames, RecordingUrlIsPercentEncodedUtf8)
{
    // A base with or without its final slash gives the same path. An unescaped # would start a
    // fragment and a bare % would read as an escape, hence %23 and %25.
    const struct {
        QString base;
        QString file;
        QByteArray url;
    } cases[] = {
        {QStringLiteral("https://store.example/"), QStringLiteral("hus.wav"),
         "https://store.example/ljud7/hus.wav"},
        {QStringLiteral("https://store.example"), QStringLiteral("gå.wav"),
         "https://store.example/ljud7/g%C3%A5.wav"},
        {QStringLiteral("http://127.0.0.1:10000/devstoreaccount1"),
         QStringLiteral("Stor båt #1%.wav"),
         "http://127.0.0.1:10000/devstoreaccount1/ljud7/Stor%20b%C3%A5t%20%231%25.wav"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(recordingUrl(c.base, QStringLiteral("ljud7"), c.file).toEncoded(), c.url);
}

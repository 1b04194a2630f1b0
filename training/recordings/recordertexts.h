/*
 * Supplies the recorder dialog's Swedish texts from inline functions, so several sources can
 * include the header and each call returns its own QString. Fixed texts come back as they are,
 * while the measured values of a recording are formatted into theirs. The mode names are a plain
 * array whose order is their meaning, so an index must stay within 0 to 6.
 */
#pragma once

#include <QString>

// The recorder dialog's own texts, kept in one place.
namespace orvia::recordings::texts {

inline QString title()
{
    return QStringLiteral("Ordinspelaren");
}
inline QString save()
{
    return QStringLiteral("Spara");
}
inline QString quit()
{
    return QStringLiteral("Avsluta");
}
inline QString deleteRecording()
{
    return QStringLiteral("Radera inspelning");
}
inline QString deleteFailed()
{
    return QStringLiteral("MCI DELETE fungerar ej!");
}
inline QString deleteRefused()
{
    return QStringLiteral("Inspelningen kunde inte raderas.");
}
inline QString length(qint64 ms)
{
    return QStringLiteral("Ljudlängd: %1 msek").arg(ms);
}
inline QString size(qint64 kb)
{
    return QStringLiteral("%1 Kb").arg(kb);
}
// Whole-number division drops the rest: 44100 gives "44 kHz" and 22050 gives "22 kHz".
inline QString kiloHertz(int hz)
{
    return QStringLiteral("%1 kHz").arg(hz / 1000);
}
inline QString bits(int bits)
{
    return QStringLiteral("%1 Bitar").arg(bits);
}
// A count other than 1 or 2 gives an empty text, not a number.
inline QString channels(int n)
{
    return n == 1 ? QStringLiteral("Mono") : n == 2 ? QStringLiteral("Stereo") : QString();
}
// Our words: the level meter, and what is said when a recording heard nothing.
inline QString level()
{
    return QStringLiteral("Ljudnivå");
}
inline QString nothingHeard()
{
    return QStringLiteral("Inget ljud hördes. Kontrollera att mikrofonen är ansluten, påslagen och "
                          "inte avstängd i datorns ljudinställningar.");
}
inline QString saveSilentQuestion()
{
    return QStringLiteral("Inspelningen är tyst: ingenting hördes. Eleverna skulle bara höra "
                          "tystnad. Vill du ändå spara den?");
}

// Not ready, stopped, playing, recording, seeking, paused, open.
inline const char16_t *const modes[] = {u"Ej klar", u"Avstannad", u"Uppspelning", u"Inspelning",
                                        u"Söker",   u"Paus",      u"Klar"};

} // namespace orvia::recordings::texts

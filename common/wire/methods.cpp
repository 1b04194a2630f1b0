/*
 * Holds the signatures of the remote methods in one table, built on first use, and finds them by
 * name. Small helpers turn each parameter into a name, a direction and a type.
 */
#include "common/wire/methods.h"

namespace orvia::wire {
namespace {

MethodParameter in(const char *name, ValueType type)
{
    return {QString::fromLatin1(name), Direction::In, type};
}

MethodParameter out(const char *name, ValueType type)
{
    return {QString::fromLatin1(name), Direction::Out, type};
}

// Three methods share this parameter list, so an edit here changes the signature of each of them.
QList<MethodParameter> selectionParameters()
{
    return {in("uelevid", ValueType::Int32), in("uprogram", ValueType::Int32),
            in("ugenomford", ValueType::Int32)};
}

} // namespace

const QList<MethodSignature> &serverMethods()
{
    using T = ValueType;
    // Parameter order is part of the contract, because positions serve as ordinals. EchoString has
    // Value at 0 and servertid at 1, so its result travels at 2; inserting a parameter shifts
    // everything after it. std::nullopt marks a method without a result.
    static const QList<MethodSignature> methods{
        {QStringLiteral("EchoString"),
         {in("Value", T::Text), out("servertid", T::DateTime)},
         T::Text},
        {QStringLiteral("GetLoginUppg"),
         {in("scrw", T::Int32), in("scrh", T::Int32), in("plattform", T::Int32),
          in("winver", T::Text), in("appdata", T::Text), in("compname", T::Text),
          in("klientver", T::Text), out("markn", T::Text), out("markort", T::Text),
          out("azukonfigkey", T::Text), out("azuljudkey", T::Text), out("egencontainer", T::Text),
          out("upptstr", T::Text), out("larare", T::Int32), out("ekpr", T::Int32),
          out("lkpr", T::Int32), out("upptagen", T::Bool), out("giltigtom", T::DateTime)},
         std::nullopt},
        {QStringLiteral("StangDubbConn"), {}, std::nullopt},
        {QStringLiteral("GetUrvalOvningar"),
         {in("uprogram", T::Int32), in("uamne", T::Int32), in("uskapadnar", T::Int32),
          in("ustadie", T::Text), in("urubrik", T::Text), in("uforfattare", T::Text)},
         std::nullopt},
        {QStringLiteral("UrvalElevResloggar"), selectionParameters(), std::nullopt},
        {QStringLiteral("UrvalFelstavade"), selectionParameters(), std::nullopt},
        {QStringLiteral("UrvalFelZervaSvar"), selectionParameters(), std::nullopt},
        // Everything the server holds about one student of the administrator's organisation,
        // as the JSON of the operator's export-student.
        {QStringLiteral("ElevExport"), {in("elevid", T::Int32)}, T::Text},
    };
    return methods;
}

// Matches the exact name, including case, and gives nullptr for an unknown one. The pointer leads
// into the static list, so callers may keep it and must not delete it.
const MethodSignature *findServerMethod(const QString &name)
{
    for (const MethodSignature &m : serverMethods()) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

} // namespace orvia::wire

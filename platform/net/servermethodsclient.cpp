/*
 * Calls the server's methods by name over the connection, with arguments and outputs matched by
 * position. Each proxy method fetches its command from a cache, fills the input ordinals, executes
 * and then reads outputs or the result from the same object. Because commands are reused, their
 * values persist between calls: inputs have to be set again each time, and outputs have to be read
 * before the same method is called again.
 */
#include "platform/net/servermethodsclient.h"

#include "common/wire/remoteerror.h"

#include <QJsonArray>

namespace orvia::net {

using wire::TypedValue;

// Each parameter, input or output, gets a typed null in signature order, so ordinals index this
// list directly and an input left unset travels as a null of the right type.
ServerMethodCommand::ServerMethodCommand(ServerConnection &connection,
                                         const wire::MethodSignature &signature)
    : m_connection(connection), m_signature(signature)
{
    for (const wire::MethodParameter &p : signature.parameters)
        m_params.append(TypedValue::null(p.type));
}

void ServerMethodCommand::setInput(int ordinal, const TypedValue &value)
{
    // The ordinal must lie within the signature's parameter list; this indexing does not extend
    // it.
    m_params[ordinal] = value;
}

void ServerMethodCommand::execute()
{
    QJsonArray params;
    // Output slots are sent along with the inputs, which keeps positions equal to the signature's
    // ordinals.
    for (const TypedValue &v : m_params)
        params.append(wire::toJson(v));
    const QJsonObject answer = m_connection.post(QStringLiteral("method/") + m_signature.name,
                                                 {{QStringLiteral("params"), params}});
    const QJsonArray out = answer.value(QStringLiteral("params")).toArray();
    // A missing or non-array "params" reads as an empty list, so it is rejected here for a method
    // that has parameters. The check also keeps the index below valid for both lists.
    if (out.size() != m_params.size())
        throw wire::RemoteError(
            wire::ErrorKind::Internal,
            QStringLiteral("Remote error: unexpected answer to %1").arg(text()));
    for (int i = 0; i < out.size(); ++i) {
        // Parameters with another direction keep the value that was sent, whatever the answer
        // holds in their place.
        if (m_signature.parameters[i].direction == wire::Direction::Out)
            m_params[i] = wire::typedValueFromJson(out[i]);
    }
    const QJsonValue result = answer.value(QStringLiteral("result"));
    // A result that is not an object resets m_result, so the result of an earlier call does not
    // linger.
    m_result = result.isObject() ? wire::typedValueFromJson(result) : TypedValue();
}

TypedValue ServerMethodCommand::output(int ordinal) const
{
    // An ordinal outside the list gives a default value here, unlike in setInput.
    return m_params.value(ordinal);
}

// Creates the command on the first use of a name and returns the same one afterwards. The hash
// holds shared pointers, so a returned reference stays valid when later insertions rearrange the
// table.
ServerMethodCommand &TServerMethods1Client::command(const QString &name)
{
    auto it = m_commands.find(name);
    if (it == m_commands.end()) {
        const wire::MethodSignature *signature = wire::findServerMethod(name);
        // The name must exist in the table of server methods. The assertion checks this in debug
        // builds, and the signature is dereferenced just below.
        Q_ASSERT(signature);
        it = m_commands.insert(name,
                               std::make_shared<ServerMethodCommand>(m_connection, *signature));
    }
    return **it;
}

QString TServerMethods1Client::EchoString(const QString &value, QDateTime *servertid)
{
    ServerMethodCommand &c = command(QStringLiteral("EchoString"));
    c.setInput(0, TypedValue::text(value));
    c.execute();
    // The server's time comes back in output 1 and is skipped when the caller passes no pointer.
    if (servertid)
        *servertid = c.output(1).value.toDateTime();
    return c.result().value.toString();
}

QString TServerMethods1Client::ElevExport(int elevid)
{
    ServerMethodCommand &c = command(QStringLiteral("ElevExport"));
    c.setInput(0, TypedValue::int32(elevid));
    c.execute();
    return c.result().value.toString();
}

// Ordinals 0 to 6 carry the environment in and 7 to 17 bring the facts back, so a change in the
// signature's order must be mirrored here.
LoginFacts TServerMethods1Client::GetLoginUppg(const LoginEnvironment &e)
{
    ServerMethodCommand &c = command(QStringLiteral("GetLoginUppg"));
    c.setInput(0, TypedValue::int32(e.scrw));
    c.setInput(1, TypedValue::int32(e.scrh));
    c.setInput(2, TypedValue::int32(e.plattform));
    c.setInput(3, TypedValue::text(e.winver));
    c.setInput(4, TypedValue::text(e.appdata));
    c.setInput(5, TypedValue::text(e.compname));
    c.setInput(6, TypedValue::text(e.klientver));
    c.execute();
    LoginFacts f;
    f.markn = c.output(7).value.toString();
    f.markort = c.output(8).value.toString();
    f.azukonfigkey = c.output(9).value.toString();
    f.azuljudkey = c.output(10).value.toString();
    f.egencontainer = c.output(11).value.toString();
    f.upptstr = c.output(12).value.toString();
    // A null becomes -1, which keeps it apart from a real 0.
    f.larare = c.output(13).isNull() ? -1 : c.output(13).value.toInt();
    f.ekpr = c.output(14).value.toInt();
    f.lkpr = c.output(15).value.toInt();
    f.upptagen = c.output(16).value.toBool();
    f.giltigtom = c.output(17).value.toDateTime();
    return f;
}

void TServerMethods1Client::StangDubbConn()
{
    command(QStringLiteral("StangDubbConn")).execute();
}

// Nothing is read back: the call returns once the server has answered, and a failure arrives as an
// exception from execute.
void TServerMethods1Client::GetUrvalOvningar(int uprogram, int uamne, int uskapadnar,
                                             const QString &ustadie, const QString &urubrik,
                                             const QString &uforfattare)
{
    ServerMethodCommand &c = command(QStringLiteral("GetUrvalOvningar"));
    c.setInput(0, TypedValue::int32(uprogram));
    c.setInput(1, TypedValue::int32(uamne));
    c.setInput(2, TypedValue::int32(uskapadnar));
    c.setInput(3, TypedValue::text(ustadie));
    c.setInput(4, TypedValue::text(urubrik));
    c.setInput(5, TypedValue::text(uforfattare));
    c.execute();
}

// Shared by the three methods below, which differ in name but take the same three integers in the
// same order. Each name still gets its own cached command.
void TServerMethods1Client::selection(const QString &method, int uelevid, int uprogram,
                                      int ugenomford)
{
    ServerMethodCommand &c = command(method);
    c.setInput(0, TypedValue::int32(uelevid));
    c.setInput(1, TypedValue::int32(uprogram));
    c.setInput(2, TypedValue::int32(ugenomford));
    c.execute();
}

void TServerMethods1Client::UrvalElevResloggar(int uelevid, int uprogram, int ugenomford)
{
    selection(QStringLiteral("UrvalElevResloggar"), uelevid, uprogram, ugenomford);
}

void TServerMethods1Client::UrvalFelstavade(int uelevid, int uprogram, int ugenomford)
{
    selection(QStringLiteral("UrvalFelstavade"), uelevid, uprogram, ugenomford);
}

void TServerMethods1Client::UrvalFelZervaSvar(int uelevid, int uprogram, int ugenomford)
{
    selection(QStringLiteral("UrvalFelZervaSvar"), uelevid, uprogram, ugenomford);
}

} // namespace orvia::net

#pragma once

#include "common/wire/methods.h"
#include "platform/net/serverconnection.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace orvia::net {

// One remote method, prepared on its first call and reused: parameters by ordinal, inputs set
// before execution, outputs and the result read after it.
class ServerMethodCommand {
public:
    ServerMethodCommand(ServerConnection &connection, const wire::MethodSignature &signature);

    // Used in error texts, for example "TServerMethods1.EchoString"; the request path uses the
    // bare name.
    QString text() const { return QStringLiteral("TServerMethods1.") + m_signature.name; }
    void setInput(int ordinal, const wire::TypedValue &value);
    void execute();
    // Holds what the last successful execute() stored, so read it before the same method is called
    // again.
    wire::TypedValue output(int ordinal) const;
    wire::TypedValue result() const { return m_result; }

private:
    ServerConnection &m_connection;
    // Kept by reference, so the signature must live as long as the command.
    const wire::MethodSignature &m_signature;
    // One value for each parameter of the signature, in its order, inputs and outputs mixed.
    QList<wire::TypedValue> m_params;
    wire::TypedValue m_result;
};

struct LoginFacts {
    QString markn, markort, azukonfigkey, azuljudkey, egencontainer, upptstr;
    // -1 means that the server sent null.
    int larare = -1;
    int ekpr = 0;
    int lkpr = 0;
    bool upptagen = false;
    QDateTime giltigtom;
};

struct LoginEnvironment {
    int scrw = 0, scrh = 0, plattform = 1;
    QString winver, appdata, compname, klientver;
};

// The client proxy of the server's methods.
class TServerMethods1Client {
public:
    explicit TServerMethods1Client(ServerConnection &connection) : m_connection(connection) {}

    QString EchoString(const QString &value, QDateTime *servertid = nullptr);
    LoginFacts GetLoginUppg(const LoginEnvironment &environment);
    void StangDubbConn();
    void GetUrvalOvningar(int uprogram, int uamne, int uskapadnar, const QString &ustadie,
                          const QString &urubrik, const QString &uforfattare);
    void UrvalElevResloggar(int uelevid, int uprogram, int ugenomford);
    void UrvalFelstavade(int uelevid, int uprogram, int ugenomford);
    void UrvalFelZervaSvar(int uelevid, int uprogram, int ugenomford);
    // The JSON of everything the server holds about the student.
    QString ElevExport(int elevid);

    int preparedCommands() const { return int(m_commands.size()); }

private:
    ServerMethodCommand &command(const QString &name);
    void selection(const QString &method, int uelevid, int uprogram, int ugenomford);

    ServerConnection &m_connection;
    // Shared pointers keep each command at a fixed address, so a reference from command() stays
    // good when the hash grows.
    QHash<QString, std::shared_ptr<ServerMethodCommand>> m_commands;
};

} // namespace orvia::net

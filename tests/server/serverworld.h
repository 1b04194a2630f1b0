/*
 * Runs the whole server inside the test process on its own database and demonstration data. A
 * request built by post goes through the handler to the authenticator, methods and providers,
 * which share one database and one session store. A login therefore yields a token that session()
 * can turn into the context the registry expects.
 */
#pragma once

#include "common/checkvalue.h"
#include "server/auth/authenticator.h"
#include "server/db/schema.h"
#include "server/http/requesthandler.h"
#include "server/methods/servermethods.h"
#include "server/ops/demodata.h"
#include "server/providers/registry.h"
#include "testdatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvia::server::testing {

// The demonstration school on a fresh database, served in-process through the protocol's
// handler (no sockets), with a clock the test moves by hand.
class ServerWorld {
public:
    // The session store and the registry get a clock that reads now through this, so moving now
    // moves time for both.
    explicit ServerWorld(Backend backend, int idleSeconds = 90, int expirySeconds = 12 * 3600)
        : db(backend), database(db.settings()),
          sessions(database, idleSeconds, expirySeconds, [this] { return now; }),
          authenticator(database, sessions), methods(database, sessions, nullptr),
          registry(database, [this] { return now; }),
          handler(QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/"), authenticator, sessions,
                  methods, &registry)
    {
        // The tables must exist before the demonstration school can be written into them.
        Schema::migrate(database);
        demo = createDemoSchool(database, db.folder() + QStringLiteral("/idf"));
    }

    // Members are built in this order and destroyed in reverse: now exists before the clocks that
    // read it, and database is gone before the db that supplied its settings.
    QDateTime now = QDateTime::currentDateTime();
    TestDatabase db;
    Database database;
    SessionStore sessions;
    Authenticator authenticator;
    ServerMethods methods;
    ProviderRegistry registry;
    RequestHandler handler;
    DemoResult demo;

    // The prefix must equal the one given to the handler. An empty token leaves the authorization
    // header out.
    HttpResponse post(const QString &path, const QJsonObject &body, const QString &token = {})
    {
        HttpRequest r;
        r.method = "POST";
        r.path = QStringLiteral("/datasnap/D10RestISAPI.dll/datasnap/") + path;
        r.body = QJsonDocument(body).toJson();
        if (!token.isEmpty())
            r.authorization = "Bearer " + token.toLatin1();
        return handler.handle(r);
    }

    // A body that is not a JSON object gives an empty object.
    static QJsonObject json(const HttpResponse &r)
    {
        return QJsonDocument::fromJson(r.body).object();
    }

    QString secretOf(const QString &loginId)
    {
        return Sql(database.connection(),
                   QStringLiteral("SELECT loginguid FROM inloggning WHERE inloggid = :i"))
            .bind(QStringLiteral(":i"), loginId)
            .scalar()
            .toString();
    }

    HttpResponse loginResponse(const QString &loginId, const QString &password)
    {
        return post(QStringLiteral("session"),
                    {{QStringLiteral("user"), loginId}, {QStringLiteral("password"), password}});
    }

    // Logs in with the password derived from the account's secret; returns the token.
    QString login(const QString &loginId)
    {
        // A refused login has no token in its reply, so the caller gets an empty string.
        const HttpResponse r = loginResponse(loginId, derivedPasswordText(secretOf(loginId)));
        return json(r).value(QStringLiteral("token")).toString();
    }

    int accountOf(const QString &loginId)
    {
        return Sql(database.connection(),
                   QStringLiteral("SELECT anvid FROM inloggning WHERE inloggid = :i"))
            .bind(QStringLiteral(":i"), loginId)
            .scalar()
            .toInt();
    }

    SessionContext session(const QString &token) { return sessions.authenticate(token); }
};

} // namespace orvia::server::testing

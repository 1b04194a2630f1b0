// The floor the server is measured against: Qt's HTTP server answering every POST with a fixed
// small JSON body, with no database and no authentication.
//   http_floor PORT
#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QHttpServer server;
    const auto answer = [] {
        return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                   QByteArrayLiteral("{\"params\":[],\"result\":null}"));
    };
    server.route(QStringLiteral("/"), answer);
    server.route(QStringLiteral("/<arg>"), [answer](const QUrl &) { return answer(); });
    const quint16 port = server.listen(QHostAddress::LocalHost,
                                       quint16(QCoreApplication::arguments().value(1).toUInt()));
    if (port == 0)
        return 1;
    std::printf("listening on %u\n", port);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

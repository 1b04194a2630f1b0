#pragma once

#include "common/clientsettings.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/temporarykeys.h"
#include "platform/net/httpclient.h"
#include "platform/net/remoteprovider.h"
#include "platform/net/serverconnection.h"
#include "platform/net/servermethodsclient.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvia {

namespace ui {
class ReconcileDialog;
class WaitCursor;
} // namespace ui

// The data module: owner of every dataset, the provider connection and the server-method proxy
// for the whole run, and of the rules that run on the datasets' events. Datasets are children
// named as in the catalogue ("RedOvnCDS"), so pages and tests find them by name.
//
// Rules that only switch a page's controls are left to the pages, which connect to the
// datasets' own signals; rules about data live here.
class TClientModule1 : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        ClientSettings settings;
        std::function<bool()> certificateOverride;
        ui::ReconcileDialog *reconcileDialog = nullptr; // for RedMinaEleverCDS; not owned
        std::unique_ptr<net::HttpClient> http;          // default: a real HttpClient
    };

    explicit TClientModule1(Dependencies dependencies, QObject *parent = nullptr);
    ~TClientModule1() override;

    // The connection parameters, replaceable as a whole while the connection is closed.
    const net::ConnectionParams &connectionParams() const { return m_connection->params(); }
    void setConnectionParams(const net::ConnectionParams &params);
    void setAuthentication(const QString &user, const QString &password);

    net::HttpClient &http() { return *m_http; }
    net::ServerConnection &connection() { return *m_connection; }
    bool connectionOpen() const { return m_connection->isOpen(); }
    void closeConnection() { m_connection->close(); }

    // The proxy; the first request opens and authenticates the connection and creates it.
    net::TServerMethods1Client &serverMethods();
    bool hasProxy() const { return m_proxy != nullptr; }
    void destroyProxy() { m_proxy.reset(); }

    dataset::Dataset *dataset(QStringView name) const;
    // The temporary-key counter of a dataset that receives new rows from the client.
    dataset::TemporaryKeys *keys(QStringView datasetName) const;

    // An exercise load that failed between its header and its words gives the cursor back.
    void abandonExerciseLoad();

    // The computer's client identifier, written into a new speech settings row.
    void setClientIdentifier(int id) { m_clientIdentifier = id; }
    bool toDoListReady() const { return m_toDoListReady; }

    // The order in which a session's end closes the datasets; then every other open one.
    static const QStringList &endOfSessionOrder();
    void closeForEndOfSession();

    static const QStringList &localTables();

Q_SIGNALS:
    // A to-do row became current while the list is ready: the page loads the program's display
    // settings when both settings rows exist, otherwise restores the program's defaults.
    void toDoProgramChosen(int program, bool settingsRowsExist);

private:
    dataset::Dataset *makeDataset(const QString &name);
    void addRules();
    void patternC(dataset::Dataset *ds, bool resetCounterWhenApplied = false);
    void patternR(dataset::Dataset *ds);
    void refreshIfOpen(const char *name);
    void onToDoScrolled();

    ClientSettings m_settings;
    ui::ReconcileDialog *m_reconcileDialog;
    std::unique_ptr<net::HttpClient> m_http;
    std::unique_ptr<net::ServerConnection> m_connection;
    std::unique_ptr<net::TServerMethods1Client> m_proxy;
    QHash<QString, dataset::Dataset *> m_datasets;
    QHash<QString, dataset::TemporaryKeys *> m_keys;
    std::vector<std::unique_ptr<net::RemoteProvider>> m_providers;
    std::unique_ptr<ui::WaitCursor> m_exerciseLoadCursor;
    int m_clientIdentifier = 0;
    bool m_toDoListReady = false;
};

} // namespace orvia

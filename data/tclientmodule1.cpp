/*
 * Creates the datasets of the client, ties the catalogue's ones to the server and connects the
 * rules that run on their events. The constructor builds connection, datasets and key counters
 * first and the rules last, since the rules look datasets up by name. From then on much of the
 * work happens inside open, close, scroll and apply: closing a dataset may save it, and applying
 * one may refresh others. Server methods go through a proxy created on first use and dropped when
 * the account or the parameters change.
 */
#include "data/tclientmodule1.h"

#include "common/catalogue/catalogue.h"
#include "common/credentials.h"
#include "data/localtables.h"
#include "platform/ui/reconciledialog.h"
#include "platform/ui/waitcursor.h"

#include <QDateTime>

namespace orvia {

using dataset::Dataset;
using dataset::ReconcileAction;
using dataset::ReconcileError;

namespace {

// Datasets that receive new rows from the client, with their key field.
const QList<QPair<const char *, const char *>> kTemporaryKeys{
    {"RedOvnCDS", "ovnid"},        {"RedOrdlistaCDS", "ordid"},
    {"ElevToDoCDS", "elevtodoid"}, {"RelOvnPaketCDS", "idpaketovningar"},
    {"MinResLogCDS", "reslogid"},  {"MinaVKSvarCDS", "vksvarid"},
    {"MinaZeSvarCDS", "zesvarid"}};

} // namespace

// m_settings is declared before m_http and so is filled first; the certificate file has to come
// from the member, because d.settings has already been moved from.
TClientModule1::TClientModule1(Dependencies d, QObject *parent)
    : QObject(parent), m_settings(std::move(d.settings)), m_reconcileDialog(d.reconcileDialog),
      m_http(d.http ? std::move(d.http)
                    : std::make_unique<net::HttpClient>(net::HttpClient::Options{
                          30000, m_settings.caFile, d.certificateOverride}))
{
    setObjectName(QStringLiteral("TClientModule1"));
    m_connection = std::make_unique<net::ServerConnection>(*m_http);
    m_connection->setParams({m_settings.server, {}, {}});

    for (const catalogue::DatasetDef &def : catalogue::datasets()) {
        Dataset *ds = makeDataset(def.dataset);
        auto provider = std::make_unique<net::RemoteProvider>(*m_connection, def.provider);
        // The dataset receives a plain pointer; m_providers owns the provider and keeps it alive.
        ds->setProvider(provider.get());
        m_providers.push_back(std::move(provider));
        ds->setFields(def.fields);
        for (const catalogue::ParamDef &p : def.params)
            ds->setParam(p.name, p.initial);
        if (def.readOnly) {
            for (const auto &f : def.fields)
                ds->setFieldReadOnly(f.name, true);
        }
        if (!def.orderedBy.isEmpty())
            ds->setIndexField(def.orderedBy);
    }
    // These tables get no provider: their rows stay in the client.
    for (const char *name : {"LoginCDS", "ImportIDFCDS", "ExportIDCDS"}) {
        Dataset *ds = makeDataset(QString::fromLatin1(name));
        ds->setFields(credentialFields());
    }
    Dataset *training = makeDataset(QStringLiteral("TraningTable"));
    training->setFields(trainingTableFields());
    // Without a provider there is nowhere to apply changes to, so none are logged.
    training->setLogChanges(false);

    // Runs after the catalogue loop because the datasets are fetched by name, and a name not yet
    // created would give null.
    for (const auto &[name, key] : kTemporaryKeys) {
        Dataset *ds = dataset(QString::fromLatin1(name));
        m_keys.insert(QString::fromLatin1(name),
                      new dataset::TemporaryKeys(ds, QString::fromLatin1(key)));
    }
    addRules();
}

// Defined here, where WaitCursor is a complete type; the header only declares it, and destroying
// the unique_ptr needs the full definition.
TClientModule1::~TClientModule1() = default;

const QStringList &TClientModule1::localTables()
{
    static const QStringList names{QStringLiteral("LoginCDS"), QStringLiteral("ImportIDFCDS"),
                                   QStringLiteral("ExportIDCDS"), QStringLiteral("TraningTable")};
    return names;
}

// The module is the QObject parent and deletes the dataset; the hash only refers to it. The object
// name equals the hash key, which patternC relies on to find the counter of a dataset.
Dataset *TClientModule1::makeDataset(const QString &name)
{
    auto *ds = new Dataset(this);
    ds->setObjectName(name);
    m_datasets.insert(name, ds);
    return ds;
}

// Returns null for an unknown name. The rules below use the result unchecked, so a dataset they
// name must exist in the catalogue.
Dataset *TClientModule1::dataset(QStringView name) const
{
    return m_datasets.value(name.toString());
}

// Returns null for a dataset that is not listed in kTemporaryKeys.
dataset::TemporaryKeys *TClientModule1::keys(QStringView datasetName) const
{
    return m_keys.value(datasetName.toString());
}

// Does nothing when no load is under way, so it can be called after any failure.
void TClientModule1::abandonExerciseLoad()
{
    m_exerciseLoadCursor.reset();
}

// The connection closes before its parameters change, and the proxy made for it goes too; the next
// serverMethods() call opens a connection with the new ones.
void TClientModule1::setConnectionParams(const net::ConnectionParams &params)
{
    m_connection->close();
    m_proxy.reset();
    m_connection->setParams(params);
}

void TClientModule1::setAuthentication(const QString &user, const QString &password)
{
    // Works on a copy, so that the parameters other than user and password, such as the server,
    // are kept.
    net::ConnectionParams params = m_connection->params();
    if (params.dsAuthenticationUser != user || params.dsAuthenticationPassword != password) {
        // Another account: its requests must not travel on the previous login's session.
        m_connection->close();
        m_proxy.reset();
    }
    params.dsAuthenticationUser = user;
    params.dsAuthenticationPassword = password;
    m_connection->setParams(params);
}

net::TServerMethods1Client &TClientModule1::serverMethods()
{
    // The proxy is stored only after open() has returned. If opening throws, m_proxy stays empty
    // and the next call tries again.
    if (!m_proxy) {
        m_connection->open();
        m_proxy = std::make_unique<net::TServerMethods1Client>(*m_connection);
    }
    return *m_proxy;
}

// Saves a dataset when it closes. An edit in progress is posted first so that it is in the change
// count tested next. Set resetCounterWhenApplied only for a dataset in kTemporaryKeys, since
// keys() gives null for others.
void TClientModule1::patternC(Dataset *ds, bool resetCounterWhenApplied)
{
    connect(ds, &Dataset::beforeClose, this, [this, ds, resetCounterWhenApplied] {
        if (ds->state() == Dataset::State::Edit)
            ds->post();
        if (ds->changeCount() > 0) {
            ds->applyUpdates(0);
            if (resetCounterWhenApplied)
                keys(ds->objectName())->reset();
        }
    });
}

// Answers a refused change with Refresh, without asking the user.
void TClientModule1::patternR(Dataset *ds)
{
    connect(ds, &Dataset::reconcileError, this,
            [](ReconcileError *error) { error->action = ReconcileAction::Refresh; });
}

// A closed dataset is left closed, so a rule never loads a list that no page has opened.
void TClientModule1::refreshIfOpen(const char *name)
{
    Dataset *ds = dataset(QString::fromLatin1(name));
    if (ds->isOpen())
        ds->refresh();
}

void TClientModule1::addRules()
{
    // The helper captures nothing but the module, so the connections below can hold copies of it
    // after addRules() has returned.
    auto ds = [this](const char *name) { return dataset(QString::fromLatin1(name)); };

    for (const char *name :
         {"AttGoraCDS", "ElevToDoCDS", "RelOvnPaketCDS", "OvnPaketCDS", "GetAllOvnCDS",
          "UpplaggElevCDS", "RedOvnCDS", "RedOrdlistaCDS", "GetOvnOrdCDS", "MinaAnvUppgCDS",
          "OberPlatIniCDS", "PlatBerIniCDS", "LjudIniCDS", "MinaElevInloggCDS", "GetLoginEleverCDS",
          "AdmElevInloggCDS"})
        patternR(ds(name));

    patternC(ds("ElevToDoCDS"), true);
    patternC(ds("RelOvnPaketCDS"), true);
    for (const char *name : {"OvnPaketCDS", "RedOvnCDS", "RedOrdlistaCDS", "OberPlatIniCDS",
                             "PlatBerIniCDS", "RedMinaEleverCDS"})
        patternC(ds(name));

    for (const char *name :
         {"ElevToDoCDS", "RelOvnPaketCDS", "MinResLogCDS", "MinaVKSvarCDS", "MinaZeSvarCDS"}) {
        // Resets the counter after any apply, not only one made while closing. The captured name
        // points to a string literal, which outlives the connection.
        connect(ds(name), &Dataset::afterApply, this,
                [this, name] { keys(QString::fromLatin1(name))->reset(); });
    }

    // Parameters taken from another dataset just before opening.
    connect(ds("RedOrdlistaCDS"), &Dataset::beforeOpen, this, [this, ds] {
        // Read at each opening, so the word list belongs to the exercise that is current at that
        // moment.
        ds("RedOrdlistaCDS")->setParam(QStringLiteral("OVNID"), ds("RedOvnCDS")->value(u"ovnid"));
    });
    connect(ds("MinLarareCDS"), &Dataset::beforeOpen, this, [this, ds] {
        ds("MinLarareCDS")
            ->setParam(QStringLiteral("MINLARAREID"),
                       ds("MinaAnvUppgCDS")->value(u"overordnadanv"));
    });

    // The editor works on the current exercise's own words: another exercise closes them (saving
    // them on the way) and the new row is ready to be edited.
    connect(ds("RedOvnCDS"), &Dataset::afterScroll, this, [ds] {
        Dataset *exercises = ds("RedOvnCDS");
        // With no row, or an id of zero or less, the open word list and the state of the exercise
        // are left alone.
        if (!exercises->isOpen() || exercises->isEmpty() || exercises->integer(u"ovnid") <= 0)
            return;
        // Closing triggers the patternC rule, which posts and applies the words before the new
        // exercise goes into edit.
        if (ds("RedOrdlistaCDS")->isOpen())
            ds("RedOrdlistaCDS")->close();
        // A row that is already being edited or inserted is not put into edit again.
        if (exercises->state() == Dataset::State::Browse)
            exercises->edit();
    });

    // Loading one exercise spans two datasets: the wait cursor from the header to the words.
    connect(ds("VisaEnOvnCDS"), &Dataset::beforeOpen, this,
            [this] { m_exerciseLoadCursor = std::make_unique<ui::WaitCursor>(); });
    // The normal end of the wait cursor; abandonExerciseLoad() is the other, for a load that never
    // gets this far.
    connect(ds("GetOvnOrdCDS"), &Dataset::afterOpen, this,
            [this] { m_exerciseLoadCursor.reset(); });

    // Closing the own record records the time of the session.
    connect(ds("MinaAnvUppgCDS"), &Dataset::beforeClose, this, [ds] {
        Dataset *me = ds("MinaAnvUppgCDS");
        if (me->isEmpty())
            return;
        // The time can only be set in an editing state. An edit already in progress is kept and
        // saved together with it.
        if (me->state() == Dataset::State::Browse)
            me->edit();
        me->setDateTime(u"senastinloggad", QDateTime::currentDateTime());
        me->post();
        me->applyUpdates(0);
    });

    connect(ds("MinResLogCDS"), &Dataset::beforeClose, this,
            [ds] { ds("MinResLogCDS")->setFiltered(false); });

    // The student may appear in these three lists as well, so the open ones are read again after a
    // saved change.
    connect(ds("RedMinaEleverCDS"), &Dataset::afterApply, this, [this] {
        refreshIfOpen("MinaElevInloggCDS");
        refreshIfOpen("UpplaggElevCDS");
        refreshIfOpen("GetLoginEleverCDS");
    });
    connect(ds("MinaElevInloggCDS"), &Dataset::afterApply, this,
            [this] { refreshIfOpen("UpplaggElevCDS"); });

    // The user decides about a refused change of a student; closing the dialog aborts.
    connect(ds("RedMinaEleverCDS"), &Dataset::reconcileError, this, [this](ReconcileError *error) {
        // A module without a dialog gets no choice and aborts too. This dataset is kept out of the
        // patternR list, because a second handler would set the same action.
        const auto choice = m_reconcileDialog ? m_reconcileDialog->choose(*error) : std::nullopt;
        error->action = choice.value_or(ReconcileAction::Abort);
    });
    // A refused hand-over stays in the change log as sent, to be sent again.
    connect(ds("OverlamnaCDS"), &Dataset::reconcileError, this,
            [](ReconcileError *error) { error->action = ReconcileAction::Correct; });

    // The teacher's own record follows the login account; a teacher without one leaves the
    // record where it was, and the page refuses to work on it.
    connect(ds("AdmLararInloggCDS"), &Dataset::afterScroll, this, [ds] {
        Dataset *logins = ds("AdmLararInloggCDS");
        Dataset *teachers = ds("AdmLicLarareCDS");
        // Both datasets must be open and the login row must carry an id; otherwise the teacher's
        // record stays where it is.
        if (teachers->isOpen() && logins->isOpen() && logins->currentRow() >= 0 &&
            !logins->isNull(u"anvid"))
            teachers->locate(u"anvid", logins->value(u"anvid"));
    });

    // The flag is false from here until afterOpen, so scroll events raised during opening do not
    // reach the work in onToDoScrolled(). It becomes true only for a list with rows.
    connect(ds("AttGoraCDS"), &Dataset::beforeOpen, this, [this] { m_toDoListReady = false; });
    connect(ds("AttGoraCDS"), &Dataset::afterOpen, this,
            [this, ds] { m_toDoListReady = !ds("AttGoraCDS")->isEmpty(); });
    connect(ds("AttGoraCDS"), &Dataset::afterScroll, this, &TClientModule1::onToDoScrolled);
}

// Reacts to a newly current to-do row: finds the settings rows of its program, tells the page
// whether both exist, then makes sure that a speech settings row exists.
void TClientModule1::onToDoScrolled()
{
    if (!m_toDoListReady)
        return;
    ui::WaitCursor wait;
    Dataset *toDo = dataset(u"AttGoraCDS");
    if (toDo->isEmpty())
        return;
    const int program = toDo->integer(u"program");
    Dataset *presentation = dataset(u"OberPlatIniCDS");
    Dataset *display = dataset(u"PlatBerIniCDS");
    presentation->setIndexField(QStringLiteral("program"));
    display->setIndexField(QStringLiteral("program"));
    // The order matters: the open tests come first, so locate() never runs on a closed dataset. If
    // the first row is missing, the second dataset is not moved.
    const bool found = presentation->isOpen() && display->isOpen() &&
                       presentation->locate(u"program", program) &&
                       display->locate(u"program", program);
    Q_EMIT toDoProgramChosen(program, found);

    Dataset *speech = dataset(u"LjudIniCDS");
    // An open but empty dataset means that this computer has no row yet. The new one is applied
    // and then read back, and only the row read back is put into edit. setClientIdentifier() has
    // to run earlier, or the row gets 0.
    if (speech->isOpen() && speech->isEmpty()) {
        speech->append();
        speech->setInteger(u"clientident", m_clientIdentifier);
        speech->post();
        speech->applyUpdates(0);
        speech->refresh();
        if (!speech->isEmpty())
            speech->edit();
    }
}

// Closing saves pending changes through the patternC rules, so this is also the order in which
// those saves are sent.
const QStringList &TClientModule1::endOfSessionOrder()
{
    static const QStringList order{
        QStringLiteral("RelOvnPaketCDS"),    QStringLiteral("OvnPaketCDS"),
        QStringLiteral("ElevToDoCDS"),       QStringLiteral("AttGoraCDS"),
        QStringLiteral("MinaVKSvarCDS"),     QStringLiteral("MinaZeSvarCDS"),
        QStringLiteral("MinResLogCDS"),      QStringLiteral("OberPlatIniCDS"),
        QStringLiteral("PlatBerIniCDS"),     QStringLiteral("LjudIniCDS"),
        QStringLiteral("ElevMeddCDS"),       QStringLiteral("RedMinaEleverCDS"),
        QStringLiteral("MinaElevInloggCDS"), QStringLiteral("RedOvnCDS"),
        QStringLiteral("RedOrdlistaCDS"),    QStringLiteral("ElevLoggarCDS"),
        QStringLiteral("FelstavadeCDS"),     QStringLiteral("AdmLicLarareCDS"),
        QStringLiteral("AdmLararInloggCDS"), QStringLiteral("AdmElevInloggCDS")};
    return order;
}

void TClientModule1::closeForEndOfSession()
{
    for (const QString &name : endOfSessionOrder()) {
        if (dataset(name)->isOpen())
            dataset(name)->close();
    }
    // Second pass for catalogue datasets not listed above. MinaAnvUppgCDS is one of them, so the
    // session time it writes on closing comes after the listed saves. The local tables are in
    // neither pass and keep their state.
    for (const catalogue::DatasetDef &def : catalogue::datasets()) {
        if (dataset(def.dataset)->isOpen())
            dataset(def.dataset)->close();
    }
}

} // namespace orvia

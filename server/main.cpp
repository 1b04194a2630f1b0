/*
 * The server's command line: a table maps each command's name to its help text, a function that
 * declares its options and one that runs it. main() picks the entry by the first argument, parses
 * the rest and turns an exception into one line on stderr and exit code 1; wrong usage of the
 * program itself gives 2. Commands that work on the database open it from the settings file, and
 * apart from init, demo, backup and restore they refuse a schema that is not current. Only serve
 * stays in the event loop; the others do their work and return.
 */
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "common/error.h"
#include "common/signing.h"
#include "exports/studentexport.h"
#include "server/blob/blobadmin.h"
#include "server/db/schema.h"
#include "server/http/httpfront.h"
#include "server/http/operationsfront.h"
#include "server/ops/accounts.h"
#include "server/ops/backup.h"
#include "server/ops/blobcopy.h"
#include "server/ops/demodata.h"
#include "server/ops/retention.h"
#include "server/ops/studentrecords.h"
#include "server/servercontext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <functional>
#include <map>

using namespace orvia;
using namespace orvia::server;

namespace {

// One buffered stream for all commands. Its text may not appear until the stream is flushed or
// destroyed at the program's end, which is why a command that keeps running has to flush it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// addOptions runs before the command line is parsed and run after it, so only run may ask for
// values. What run returns becomes the program's exit code.
struct Command {
    QString summary;
    std::function<void(QCommandLineParser &)> addOptions;
    std::function<int(QCommandLineParser &)> run;
};

// Shared by main(), which adds it to every parser, and configOf(), which looks it up, so the
// option's name stands in one place.
const QCommandLineOption kConfig(QStringLiteral("config"),
                                 QStringLiteral("The server's settings file."),
                                 QStringLiteral("FILE"));

// Called by the commands and not by main(), because signing-key and make-login-file work without a
// settings file.
ServerConfig configOf(QCommandLineParser &p)
{
    if (!p.isSet(kConfig))
        throw Error(QStringLiteral("--config FILE is required"));
    return ServerConfig::load(p.value(kConfig));
}

// Also serves as the check that a required option was given: one left out reads as an empty
// string, which is no number, so it ends in the same error as "12a".
int requireInt(QCommandLineParser &p, const QString &name)
{
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("--%1 must be a whole number").arg(name));
    return v;
}

// Empty when the account does not exist or its licence number matches no organisation, since the
// join then gives no row.
QString organisationOf(Database &db, int account)
{
    Sql q(db.connection(), QStringLiteral("SELECT l.markn FROM anvandare a JOIN licens l ON "
                                          "l.licid = a.licid WHERE a.anvid = :a"));
    q.bind(QStringLiteral(":a"), account).exec();
    return q.next() ? q.value(0).toString() : QString();
}

// Compares for equality, so a database migrated by a newer program is refused too and not only an
// older one.
void requireCurrentSchema(Database &db)
{
    if (Schema::currentVersion(db) != Schema::latestVersion())
        throw Error(
            QStringLiteral("The database schema is not current: run orvia-server init first"));
}

// The map is ordered by name, and so is the list that printUsage() prints. The functions are only
// stored here; nothing opens a file or a database until main() calls the chosen one.
std::map<QString, Command> commands()
{
    std::map<QString, Command> c;
    c[QStringLiteral("init")] = {
        QStringLiteral("Create or migrate the database schema (harmless to repeat)."),
        [](QCommandLineParser &) {},
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            // Gives the number of migrations applied by this run, so a repeat on a current
            // database reports 0.
            const int applied = Schema::migrate(db);
            out() << "schema at version " << Schema::latestVersion() << " (" << applied
                  << " migrations applied)\n";
            return 0;
        }};
    c[QStringLiteral("serve")] = {
        QStringLiteral("Serve the protocol over HTTPS on the configured address."),
        [](QCommandLineParser &) {},
        [](QCommandLineParser &p) {
            // The order of these objects matters: they are destroyed in reverse. The operations
            // front goes first, because it refers to the metrics and asks the HTTP front for its
            // connections; the context, which the others use, goes last.
            ServerContext context(configOf(p));
            requireCurrentSchema(context.database());
            ServerMetrics metrics;
            HttpFront front(context.config(), context.handler(), metrics);
            // Throws when the port is taken, which ends the command before it has announced
            // anything.
            const quint16 port = front.listen();
            OperationsFront operations(context.config(), metrics, context.database(),
                                       [&front] { return front.openConnections(); });
            // Port 0 switches the metrics off and does not mean "any free port": the object is
            // built, but never listens.
            if (context.config().metricsPort != 0)
                out() << "metrics and health on " << context.config().metricsAddress.toString()
                      << ":" << operations.listen() << "\n";
            out() << "listening on " << context.config().listenAddress.toString() << ":" << port
                  << (context.config().plainHttp ? " (plain HTTP)" : "") << "\n";
            // Without this the lines could stay in the buffer for as long as the server runs, and
            // whoever started it would not see that it is ready or on which port.
            out().flush();
            return QCoreApplication::exec();
        }};
    c[QStringLiteral("backup")] = {
        QStringLiteral("Write the whole database, as of one moment, to a backup file; the server "
                       "may go on serving meanwhile."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("out"), QStringLiteral("The backup file to write."),
                         QStringLiteral("FILE")});
        },
        [](QCommandLineParser &p) {
            if (!p.isSet(QStringLiteral("out")))
                throw Error(QStringLiteral("--out FILE is required"));
            Database db(configOf(p).database);
            const BackupSummary s = DatabaseBackup(db).write(p.value(QStringLiteral("out")));
            out() << "wrote " << p.value(QStringLiteral("out")) << ": " << s.totalRows()
                  << " rows of " << s.rows.size() << " tables, schema version " << s.schemaVersion
                  << "\n";
            return 0;
        }};
    c[QStringLiteral("restore")] = {
        QStringLiteral("Fill an empty database from a backup file."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("from"), QStringLiteral("The backup file to read."),
                         QStringLiteral("FILE")});
        },
        [](QCommandLineParser &p) {
            if (!p.isSet(QStringLiteral("from")))
                throw Error(QStringLiteral("--from FILE is required"));
            Database db(configOf(p).database);
            const BackupSummary s = DatabaseBackup(db).restore(p.value(QStringLiteral("from")));
            out() << "restored " << s.totalRows() << " rows of " << s.rows.size() << " tables\n";
            return 0;
        }};
    c[QStringLiteral("backup-blobs")] = {
        QStringLiteral("Copy every container of the blob store (recordings, login codes, "
                       "published files) into a folder."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("out"), QStringLiteral("The folder to write."),
                         QStringLiteral("DIR")});
        },
        [](QCommandLineParser &p) {
            if (!p.isSet(QStringLiteral("out")))
                throw Error(QStringLiteral("--out DIR is required"));
            BlobAdmin store(configOf(p).blob);
            // Asked before the copy begins, so that missing settings give a clear message instead
            // of a failed request. The same test stands in restore-blobs and publish.
            if (!store.configured())
                throw Error(QStringLiteral("The settings file has no [blob] store"));
            const BlobCopy c = copyBlobsToFolder(store, p.value(QStringLiteral("out")));
            out() << "copied " << c.blobs << " files (" << c.bytes << " bytes) of " << c.containers
                  << " containers\n";
            return 0;
        }};
    c[QStringLiteral("restore-blobs")] = {
        QStringLiteral("Put a folder written by backup-blobs back into the blob store."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("from"), QStringLiteral("The folder to read."),
                         QStringLiteral("DIR")});
        },
        [](QCommandLineParser &p) {
            if (!p.isSet(QStringLiteral("from")))
                throw Error(QStringLiteral("--from DIR is required"));
            BlobAdmin store(configOf(p).blob);
            if (!store.configured())
                throw Error(QStringLiteral("The settings file has no [blob] store"));
            const BlobCopy c = copyFolderToBlobs(p.value(QStringLiteral("from")), store);
            out() << "put back " << c.blobs << " files (" << c.bytes << " bytes) into "
                  << c.containers << " containers\n";
            return 0;
        }};
    c[QStringLiteral("export-student")] = {
        QStringLiteral("Write everything the server holds about one student into a folder: "
                       "student.json, README.md and results.pdf."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("student"), QStringLiteral("The student's account id."),
                         QStringLiteral("ID")});
            p.addOption({QStringLiteral("out"),
                         QStringLiteral("The folder to write (made if "
                                        "missing)."),
                         QStringLiteral("DIR")});
        },
        [](QCommandLineParser &p) {
            if (!p.isSet(QStringLiteral("out")))
                throw Error(QStringLiteral("--out DIR is required"));
            Database db(configOf(p).database);
            requireCurrentSchema(db);
            // Everything below goes through this one object, which ties the export to a single
            // account id.
            StudentRecords records(db, requireInt(p, QStringLiteral("student")));
            const exports::StudentExportFiles e =
                exports::writeStudentExport(records.collect(), p.value(QStringLiteral("out")),
                                            organisationOf(db, records.id()));
            out() << "wrote " << e.json << ", " << e.readme << " and " << e.pdf << "\n";
            return 0;
        }};
    c[QStringLiteral("erase-student")] = {
        QStringLiteral("Remove a student and everything about them, and the files behind their "
                       "login codes; the login accounts they held get new secrets."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("student"), QStringLiteral("The student's account id."),
                         QStringLiteral("ID")});
        },
        [](QCommandLineParser &p) {
            const ServerConfig config = configOf(p);
            Database db(config.database);
            requireCurrentSchema(db);
            StudentRecords records(db, requireInt(p, QStringLiteral("student")));
            // Read before the erasure, since the record that holds the name is removed by it; the
            // line printed below still needs it.
            const QString name = records.name();
            // The database goes first, and its result lists the files to remove from the store. A
            // store that fails later does not bring the records back, so what is left over is
            // collected and reported instead.
            const StudentRecords::Erased erased = records.erase();
            out() << "erased " << name << ": " << erased.rows << " rows, " << erased.loginAccounts
                  << " login accounts freed\n";
            // Without a store the server granted no uploads, so no code file can be there.
            BlobAdmin blobs(config.blob);
            QStringList left;
            // The first part of each path is the container and the rest is the blob's name:
            // "codes/ab/1.png" gives "codes" and "ab/1.png". One failed removal does not stop the
            // others.
            for (const QString &file : erased.codeFiles) {
                if (blobs.configured() &&
                    !blobs.removeBlob(file.section(u'/', 0, 0), file.section(u'/', 1)))
                    left << file;
            }
            if (!left.isEmpty()) {
                // The codes no longer log in (the secrets changed), but the files name the student.
                fprintf(stderr,
                        "orvia-server erase-student: the blob store kept these login code files; "
                        "remove them by hand: %s\n",
                        qPrintable(left.join(QStringLiteral(", "))));
                // The records are gone, but the exit code still says failure, so that a script
                // notices the files that need removing by hand.
                return 1;
            }
            return 0;
        }};
    c[QStringLiteral("audit")] = {
        QStringLiteral("Print who read a student's results, messages or details, and when."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("student"), QStringLiteral("The student's account id."),
                         QStringLiteral("ID")});
        },
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            requireCurrentSchema(db);
            const int student = requireInt(p, QStringLiteral("student"));
            // The left join keeps reads whose reader's account no longer exists; an inner join
            // would drop them from the report. Reads with the same time are put in order by their
            // id, so the output is the same each time.
            Sql q(db.connection(),
                  QStringLiteral(
                      "SELECT g.tid, g.lasare, a.namn, g.lasarroll, g.dataset, g.antal FROM "
                      "granskning g LEFT JOIN anvandare a ON a.anvid = g.lasare "
                      "WHERE g.elev = :s ORDER BY g.tid, g.granskningid"));
            q.bind(QStringLiteral(":s"), student).exec();
            int n = 0;
            while (q.next()) {
                // Without a name, because the account is missing or has none, the reader is shown
                // by number, such as "account 17".
                const QString who = q.value(2).isNull()
                                        ? QStringLiteral("account %1").arg(q.value(1).toInt())
                                        : q.value(2).toString();
                out() << dateTimeFromDatabase(q.value(0))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                      << "  " << who << " ("
                      << (q.value(3).toInt() == 2 ? "administrator" : "teacher") << ")  "
                      << q.value(4).toString();
                // One row may stand for several reads and carries their number, which is shown
                // only above one.
                if (q.value(5).toInt() > 1)
                    out() << " (" << q.value(5).toInt() << " times)";
                out() << "\n";
                // Adds up the reads and not the rows: rows with 1 and 3 make "4 reads".
                n += q.value(5).toInt();
            }
            out() << n << " reads\n";
            return 0;
        }};
    c[QStringLiteral("purge")] = {
        QStringLiteral("Remove result logs and their answers older than a limit (by default "
                       "[retention] ResultsOlderThan of the settings)."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("results-older-than"),
                         QStringLiteral("The limit: days (400d), weeks (60w), months (13m) or "
                                        "years (2y)."),
                         QStringLiteral("DURATION")});
            p.addOption({QStringLiteral("dry-run"),
                         QStringLiteral("Count what would go, remove nothing.")});
        },
        [](QCommandLineParser &p) {
            const ServerConfig config = configOf(p);
            // The option wins over the settings file, even when it is given as an empty text,
            // which then ends in the branch below.
            const QString limit = p.isSet(QStringLiteral("results-older-than"))
                                      ? p.value(QStringLiteral("results-older-than"))
                                      : config.resultsKeptFor;
            // No limit means that results are kept, so this is a normal end with exit code 0, and
            // a scheduled purge does not fail where none is set. It is decided before the database
            // is opened.
            if (limit.isEmpty()) {
                out() << "no retention limit is set ([retention] ResultsOlderThan): nothing "
                         "removed\n";
                return 0;
            }
            Database db(config.database);
            requireCurrentSchema(db);
            // Computed once, so the moment printed at the end is exactly the one the purge used.
            const QDateTime before = retentionLimit(limit, QDateTime::currentDateTime());
            const bool dry = p.isSet(QStringLiteral("dry-run"));
            // A dry run goes through the same function with the same limit, so its counts come
            // from the same place as those of a real purge.
            const Purged purged = purgeResults(db, before, dry);
            out() << (dry ? "would remove " : "removed ") << purged.logs << " result logs and "
                  << purged.answers << " answers from before "
                  << before.toString(QStringLiteral("yyyy-MM-dd HH:mm")) << "\n";
            return 0;
        }};
    c[QStringLiteral("add-org")] = {
        QStringLiteral("Add an organisation (a school) with its licence number."),
        [](QCommandLineParser &p) {
            p.addOption(
                {QStringLiteral("licid"), QStringLiteral("Licence number."), QStringLiteral("N")});
            p.addOption(
                {QStringLiteral("name"), QStringLiteral("Name (markn)."), QStringLiteral("TEXT")});
            p.addOption({QStringLiteral("town"), QStringLiteral("Town (markort)."),
                         QStringLiteral("TEXT")});
            p.addOption({QStringLiteral("valid-until"), QStringLiteral("Last day of the licence."),
                         QStringLiteral("YYYY-MM-DD")});
            p.addOption({QStringLiteral("teachers"),
                         QStringLiteral("How many teachers the licence is for (no limit when "
                                        "left out)."),
                         QStringLiteral("N")});
        },
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            requireCurrentSchema(db);
            // Stays without a value when the option is left out, which is different from a date
            // that cannot be read: "2023-02-30" gives an invalid date and stops the command.
            std::optional<QDate> until;
            if (p.isSet(QStringLiteral("valid-until"))) {
                until = QDate::fromString(p.value(QStringLiteral("valid-until")), Qt::ISODate);
                if (!until->isValid())
                    throw Error(QStringLiteral("--valid-until must be YYYY-MM-DD"));
            }
            // Left out means no limit. Zero and negative numbers are refused, so nobody can write
            // 0 in the belief that it means unlimited.
            std::optional<int> teachers;
            if (p.isSet(QStringLiteral("teachers"))) {
                teachers = requireInt(p, QStringLiteral("teachers"));
                if (*teachers < 1)
                    throw Error(QStringLiteral("--teachers must be at least 1"));
            }
            // The licence number is required, because requireInt() throws without it. A name or
            // town left out is passed on as an empty string.
            Accounts(db).addOrganisation(requireInt(p, QStringLiteral("licid")),
                                         p.value(QStringLiteral("name")),
                                         p.value(QStringLiteral("town")), until, teachers);
            out() << "organisation " << p.value(QStringLiteral("licid")) << " added\n";
            return 0;
        }};
    c[QStringLiteral("add-account")] = {
        QStringLiteral(
            "Add an account: role 0 student, 1 teacher, 2 administrator. Prints its id."),
        [](QCommandLineParser &p) {
            p.addOption(
                {QStringLiteral("licid"), QStringLiteral("Organisation."), QStringLiteral("N")});
            p.addOption(
                {QStringLiteral("role"), QStringLiteral("0, 1 or 2."), QStringLiteral("N")});
            p.addOption({QStringLiteral("name"), QStringLiteral("Name."), QStringLiteral("TEXT")});
            p.addOption({QStringLiteral("teacher"),
                         QStringLiteral("A student's teacher (account id)."),
                         QStringLiteral("ID")});
        },
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            requireCurrentSchema(db);
            const int role = requireInt(p, QStringLiteral("role"));
            // Checked before anything is added, so a number outside the three roles never gets as
            // far as the accounts.
            if (role < 0 || role > 2)
                throw Error(QStringLiteral("--role must be 0, 1 or 2"));
            std::optional<int> teacher;
            if (p.isSet(QStringLiteral("teacher")))
                teacher = requireInt(p, QStringLiteral("teacher"));
            const int id = Accounts(db).addAccount(requireInt(p, QStringLiteral("licid")), role,
                                                   p.value(QStringLiteral("name")), teacher);
            // The id stands alone on its line, so a script can take it as it is, for instance for
            // --holder of add-login.
            out() << id << "\n";
            return 0;
        }};
    c[QStringLiteral("add-login")] = {
        QStringLiteral("Add a login account, given to --holder or free. Prints its login id."),
        [](QCommandLineParser &p) {
            p.addOption(
                {QStringLiteral("licid"), QStringLiteral("Organisation."), QStringLiteral("N")});
            p.addOption({QStringLiteral("holder"), QStringLiteral("Account that logs in with it."),
                         QStringLiteral("ID")});
            p.addOption({QStringLiteral("teacher"), QStringLiteral("Teacher who manages it."),
                         QStringLiteral("ID")});
            p.addOption({QStringLiteral("description"), QStringLiteral("Description."),
                         QStringLiteral("TEXT")});
        },
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            requireCurrentSchema(db);
            // Both may stay without a value. Without a holder the login account is free, and it
            // can be given to someone later.
            std::optional<int> holder, teacher;
            if (p.isSet(QStringLiteral("holder")))
                holder = requireInt(p, QStringLiteral("holder"));
            if (p.isSet(QStringLiteral("teacher")))
                teacher = requireInt(p, QStringLiteral("teacher"));
            const LoginAccount a =
                Accounts(db).addLoginAccount(requireInt(p, QStringLiteral("licid")), holder,
                                             teacher, p.value(QStringLiteral("description")));
            // The login id alone, in the form that issue-login takes as --login.
            out() << a.loginId << "\n";
            return 0;
        }};
    c[QStringLiteral("issue-login")] = {
        QStringLiteral(
            "Write the credential file (.idf) of a login account that is given to someone."),
        [](QCommandLineParser &p) {
            p.addOption(
                {QStringLiteral("login"), QStringLiteral("Login id."), QStringLiteral("ID")});
            p.addOption(
                {QStringLiteral("out"), QStringLiteral("File to write."), QStringLiteral("FILE")});
            p.addOption({QStringLiteral("issued-by"), QStringLiteral("Account id of the issuer."),
                         QStringLiteral("ID")});
        },
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            requireCurrentSchema(db);
            if (!p.isSet(QStringLiteral("out")))
                throw Error(QStringLiteral("--out FILE is required"));
            // 0 is passed as the issuer when the option is left out.
            const int issuer = p.isSet(QStringLiteral("issued-by"))
                                   ? requireInt(p, QStringLiteral("issued-by"))
                                   : 0;
            // Fetched before the file is written, so an exception here leaves no credential file
            // behind.
            const Credential credential =
                Accounts(db).credentialFor(p.value(QStringLiteral("login")), issuer);
            saveCredentialFile(p.value(QStringLiteral("out")), issuedCredentialTable(credential));
            out() << "wrote " << p.value(QStringLiteral("out")) << " for " << credential.mittnamn
                  << "\n";
            return 0;
        }};
    c[QStringLiteral("demo")] = {
        QStringLiteral("Fill an empty database with a demonstration school; write its credential "
                       "files to --out."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("out"), QStringLiteral("Folder for the credential files."),
                         QStringLiteral("DIR")});
        },
        [](QCommandLineParser &p) {
            Database db(configOf(p).database);
            // Brings the schema up to date itself, so that a demonstration can start on a new
            // database without running init first.
            Schema::migrate(db);
            if (!p.isSet(QStringLiteral("out")))
                throw Error(QStringLiteral("--out DIR is required"));
            const DemoResult r = createDemoSchool(db, p.value(QStringLiteral("out")));
            out() << "demonstration school created\n  " << r.administratorFile << "\n  "
                  << r.teacherFile << "\n  " << r.studentFile << "\n";
            return 0;
        }};
    c[QStringLiteral("publish")] = {
        QStringLiteral(
            "Put a file into the blob store (information document, settings, update files)."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("container"),
                         QStringLiteral("Container (created if missing)."),
                         QStringLiteral("NAME")});
            p.addOption(
                {QStringLiteral("name"), QStringLiteral("Blob name."), QStringLiteral("NAME")});
            p.addOption({QStringLiteral("file"), QStringLiteral("File to publish."),
                         QStringLiteral("FILE")});
            p.addOption({QStringLiteral("content-type"), QStringLiteral("Content type."),
                         QStringLiteral("TYPE")});
            p.addOption({QStringLiteral("sign-key"),
                         QStringLiteral("Private key file of signing-key: the file's signature, "
                                        "dated now, is published beside it as NAME.sig."),
                         QStringLiteral("FILE")});
            p.addOption({QStringLiteral("valid-days"),
                         QStringLiteral("With --sign-key: the programs take the file for this "
                                        "many days only."),
                         QStringLiteral("DAYS")});
        },
        [](QCommandLineParser &p) {
            BlobAdmin admin(configOf(p).blob);
            if (!admin.configured())
                throw Error(QStringLiteral("The settings file has no [blob] store"));
            // Reading the file and making the signature come before the first call that writes to
            // the store, so a mistake in the options or a missing key file publishes nothing.
            QFile f(p.value(QStringLiteral("file")));
            if (!f.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("Cannot read %1").arg(f.fileName()));
            const QString container = p.value(QStringLiteral("container"));
            // Without --name the blob takes the last part of the path: "build/settings.ini" is
            // published as "settings.ini".
            const QString name = p.isSet(QStringLiteral("name"))
                                     ? p.value(QStringLiteral("name"))
                                     : QFileInfo(f.fileName()).fileName();
            // Read once and kept, because the signature holds only for exactly the bytes that are
            // uploaded.
            const QByteArray bytes = f.readAll();
            QByteArray signature;
            if (p.isSet(QStringLiteral("sign-key"))) {
                QFile key(p.value(QStringLiteral("sign-key")));
                if (!key.open(QIODevice::ReadOnly))
                    throw Error(QStringLiteral("Cannot read %1").arg(key.fileName()));
                // Taken once and in UTC, so the signing time and the end of the validity start
                // from the same moment whatever the machine's time zone is.
                const QDateTime now = QDateTime::currentDateTimeUtc();
                // Stays a null date when --valid-days is left out, and is passed to the signature
                // like that. With 30 days it lies exactly 30 days after the signing time.
                QDateTime expires;
                if (p.isSet(QStringLiteral("valid-days"))) {
                    bool ok = false;
                    const int days = p.value(QStringLiteral("valid-days")).toInt(&ok);
                    if (!ok || days <= 0)
                        throw Error(QStringLiteral("--valid-days must be a number of days"));
                    expires = now.addDays(days);
                }
                signature = signing::makeSignatureFile(key.readAll(), bytes, now, expires);
            } else if (p.isSet(QStringLiteral("valid-days"))) {
                // Refused instead of ignored: without a signature there is nothing to carry the
                // limit, and the publisher would believe that the file expires.
                throw Error(QStringLiteral("--valid-days goes with --sign-key"));
            }
            // The container has to exist before a blob can be put into it.
            admin.ensureContainer(container);
            admin.putBlob(container, name, bytes,
                          p.isSet(QStringLiteral("content-type"))
                              ? p.value(QStringLiteral("content-type")).toLatin1()
                              : QByteArrayLiteral("application/octet-stream"));
            out() << "published " << container << "/" << name << "\n";
            // Empty unless a key was given. The signature goes into the same container, under a
            // name made from the file's own, so it can be found from the file's name alone.
            if (!signature.isEmpty()) {
                admin.putBlob(container, signing::signatureName(name), signature,
                              QByteArrayLiteral("text/plain"));
                out() << "published " << container << "/" << signing::signatureName(name) << "\n";
            }
            return 0;
        }};
    c[QStringLiteral("signing-key")] = {
        QStringLiteral("Make the key pair that signs published settings and updates; print the "
                       "public key for the programs' settings."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("out"),
                         QStringLiteral("Where the private key is written (readable by you "
                                        "only). An existing file is not replaced."),
                         QStringLiteral("FILE")});
        },
        [](QCommandLineParser &p) {
            if (!p.isSet(QStringLiteral("out")))
                throw Error(QStringLiteral("--out FILE is required"));
            const signing::KeyPair pair = signing::generateKeyPair();
            QFile file(p.value(QStringLiteral("out")));
            // NewOnly makes opening fail when the file exists, so an earlier private key is not
            // overwritten. The permissions are given with the opening, so the file does not start
            // out readable by others. The write is tried only after a successful open, and one
            // that takes fewer bytes than the key has counts as a failure.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
                file.write(pair.privatePem) != pair.privatePem.size())
                throw Error(
                    QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
            // Printed only after the private key was written, so nobody copies a public key whose
            // other half was lost. The line has the form of a setting and can be pasted as it is.
            out() << "PublisherKey=" << signing::toText(pair.publicKey) << "\n";
            return 0;
        }};
    c[QStringLiteral("make-login-file")] = {
        QStringLiteral(
            "Merge credential files into a login file, as activating them one by one would."),
        [](QCommandLineParser &p) {
            p.addOption({QStringLiteral("out"), QStringLiteral("The login file to write."),
                         QStringLiteral("FILE")});
            p.addPositionalArgument(QStringLiteral("files"),
                                    QStringLiteral("Credential files (.idf)."));
        },
        [](QCommandLineParser &p) {
            // Starts with the credential fields and no records, so without any input files the
            // result is a login file with 0 accounts.
            dataset::Table login{credentialFields(), {}};
            // The order of the files matters, since a later one replaces what an earlier one said
            // about the same login.
            for (const QString &path : p.positionalArguments()) {
                const dataset::Table t = dataset::loadDataPacketFile(path);
                for (const dataset::Record &r : t.records) {
                    const Credential c = Credential::fromRow(r.values);
                    // One wrong credential stops the whole merge. The login file is written after
                    // the loop, so nothing has been saved by then.
                    if (!c.isValid())
                        throw Error(QStringLiteral("%1 has a wrong check code").arg(path));
                    // The first field is the login id. An older record with the same id is removed
                    // and the new one goes to the end: logins A, B and then A again leave B
                    // followed by the second A.
                    login.records.removeIf(
                        [&](const dataset::Record &x) { return x.values.value(0) == c.loginid; });
                    login.records.append({dataset::RowState::Unchanged, c.toRow(), {}});
                }
            }
            saveCredentialFile(p.value(QStringLiteral("out")), login);
            out() << "wrote " << p.value(QStringLiteral("out")) << " with " << login.records.size()
                  << " accounts\n";
            return 0;
        }};
    return c;
}

void printUsage(const std::map<QString, Command> &all)
{
    out() << "usage: orvia-server COMMAND [options]   (orvia-server COMMAND --help for its "
             "options)\n\n";
    // The longest name sets the column. With "make-login-file", 15 characters, every name is
    // padded to 17, so the summaries start below each other.
    qsizetype width = 0;
    for (const auto &entry : all)
        width = std::max(width, entry.first.size());
    for (const auto &[name, command] : all)
        out() << "  " << name.leftJustified(width + 2) << command.summary << "\n";
}

} // namespace

int main(int argc, char *argv[])
{
    // Without TZ the C library looks at /etc/localtime again at every local-time conversion;
    // a server does thousands a second. The same zone, named once.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    // Only an export paints (its PDF), on no screen.
    const bool paints = argc > 1 && qstrcmp(argv[1], "export-student") == 0;
    // Has to be set before the application object is built, because Qt chooses its platform then.
    // A value the user has set is left alone.
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The export needs the GUI application for fonts and painting; the other commands run without
    // loading a platform plugin. The object has to exist before the arguments are read and before
    // serve enters the event loop.
    std::unique_ptr<QCoreApplication> app = paints ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvia-server"));
    const auto all = commands();
    const QStringList args = QCoreApplication::arguments();
    // Calling the program without a command is wrong usage and gives 2, while asking for help
    // gives 0; both print the same list.
    if (args.size() < 2 || args[1] == u"--help" || args[1] == u"-h") {
        printUsage(all);
        return args.size() < 2 ? 2 : 0;
    }
    const auto it = all.find(args[1]);
    // The complaint goes to stderr, apart from the list of commands on stdout.
    if (it == all.end()) {
        fprintf(stderr, "orvia-server: unknown command %s\n", qPrintable(args[1]));
        printUsage(all);
        return 2;
    }
    // A new parser with only the chosen command's options, so an option of another command is
    // reported as unknown instead of being silently accepted.
    QCommandLineParser parser;
    parser.setApplicationDescription(it->second.summary);
    parser.addHelpOption();
    parser.addOption(kConfig);
    it->second.addOptions(parser);
    // The command's name is taken out, or it would count as a positional argument: make-login-file
    // would then try to read a file called "make-login-file". The program's name stays first,
    // where the parser expects it.
    QStringList commandArgs = args;
    commandArgs.removeAt(1);
    // Handles --help and unknown options by itself, printing and ending the program, so the
    // command runs only with a line that could be parsed. Whether required options are there is
    // left to each command.
    parser.process(commandArgs);
    try {
        // For serve this returns only when the event loop ends; for the others it returns when the
        // work is done.
        return it->second.run(parser);
    } catch (const std::exception &e) {
        // Names the command in front of the message, so that a line in a scheduled job's log shows
        // which one failed.
        fprintf(stderr, "orvia-server %s: %s\n", qPrintable(args[1]), e.what());
        return 1;
    }
}

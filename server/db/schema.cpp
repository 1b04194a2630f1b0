/*
 * Holds the database schema as an ordered list of SQL migrations and uses that list in two ways.
 * Schema::migrate() expands the placeholders for the dialect in use and runs the migrations a
 * database has not had yet, recording each in schema_version. Schema::tables() never asks a
 * database: it reads the same unexpanded text with regular expressions to learn each table's
 * identity column, date-time columns and references to itself. The SQL's layout is therefore part
 * of the contract, since the patterns rely on its spacing and line breaks.
 */
#include "server/db/schema.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

namespace orvia::server {
namespace {

// Written once for both databases: {ID} is an integer key the database assigns, {TS} a
// date-time, {BOOL} a 0/1 flag (SMALLINT on both, so binding integers works everywhere).
const char *const kMigration1 = R"SQL(
CREATE TABLE licens (
    licid INTEGER PRIMARY KEY,
    markn VARCHAR(75) NOT NULL,
    markort VARCHAR(50) NOT NULL DEFAULT '',
    giltigtom {TS}
);
CREATE TABLE anvandare (
    anvid {ID},
    licid INTEGER NOT NULL REFERENCES licens(licid),
    roll INTEGER NOT NULL,
    namn VARCHAR(50) NOT NULL DEFAULT '',
    fodelsear INTEGER,
    epost VARCHAR(100),
    orgavd VARCHAR(25),
    overordnadanv INTEGER REFERENCES anvandare(anvid),
    senastinloggad {TS},
    skapad {TS},
    tabortovn INTEGER NOT NULL DEFAULT 0,
    anvguid VARCHAR(40)
);
CREATE INDEX anvandare_licid ON anvandare(licid);
CREATE INDEX anvandare_overordnadanv ON anvandare(overordnadanv);
CREATE TABLE inloggning (
    inloggningid {ID},
    inloggid VARCHAR(20) NOT NULL UNIQUE,
    loginguid VARCHAR(40) NOT NULL,
    beskrivning VARCHAR(50),
    licid INTEGER NOT NULL REFERENCES licens(licid),
    anvid INTEGER REFERENCES anvandare(anvid),
    tillhorlarare INTEGER REFERENCES anvandare(anvid),
    andringstid {TS}
);
CREATE INDEX inloggning_anvid ON inloggning(anvid);
CREATE INDEX inloggning_licid ON inloggning(licid);
CREATE INDEX inloggning_tillhorlarare ON inloggning(tillhorlarare);
CREATE TABLE sessioner (
    sessionid {ID},
    tokenhash VARCHAR(64) NOT NULL UNIQUE,
    anvid INTEGER NOT NULL REFERENCES anvandare(anvid),
    inloggningid INTEGER NOT NULL REFERENCES inloggning(inloggningid),
    skapad {TS} NOT NULL,
    senast {TS} NOT NULL,
    avslutad {BOOL} NOT NULL DEFAULT 0,
    compname VARCHAR(100),
    winver VARCHAR(20),
    appdata VARCHAR(260),
    klientver VARCHAR(20),
    plattform INTEGER,
    scrw INTEGER,
    scrh INTEGER,
    urval_ovningar TEXT,
    urval_resloggar TEXT,
    urval_felstavade TEXT,
    urval_fellasta TEXT
);
CREATE INDEX sessioner_anvid ON sessioner(anvid, avslutad);
CREATE TABLE bokamnen (
    bokamneid {ID},
    amnesnamn VARCHAR(45) NOT NULL
);
CREATE TABLE ovningar (
    ovnid {ID},
    rubrik VARCHAR(55),
    niva INTEGER,
    bokid INTEGER,
    beskrivning VARCHAR(512),
    bokamneid INTEGER REFERENCES bokamnen(bokamneid),
    utdelad INTEGER NOT NULL DEFAULT 0,
    anvid INTEGER NOT NULL REFERENCES anvandare(anvid),
    stadgs13 {BOOL} NOT NULL DEFAULT 0,
    stadgs46 {BOOL} NOT NULL DEFAULT 0,
    stadgs79 {BOOL} NOT NULL DEFAULT 0,
    stadgyhf {BOOL} NOT NULL DEFAULT 0,
    stadgyyp {BOOL} NOT NULL DEFAULT 0,
    stadgysarsk {BOOL} NOT NULL DEFAULT 0,
    stadvuxutb {BOOL} NOT NULL DEFAULT 0,
    redrub1 VARCHAR(50), redrub2 VARCHAR(50), redrub3 VARCHAR(50),
    redrub4 VARCHAR(50), redrub5 VARCHAR(50), redrub6 VARCHAR(50),
    redrub7 VARCHAR(50), redrub8 VARCHAR(50), redrub9 VARCHAR(50),
    skapad {TS},
    zefeltyp1 INTEGER, zefeltyp2 INTEGER, zefeltyp3 INTEGER, zefeltyp4 INTEGER,
    orgmarkning VARCHAR(75),
    skapadav VARCHAR(50),
    licid INTEGER NOT NULL REFERENCES licens(licid),
    program INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ovningar_anvid ON ovningar(anvid);
CREATE INDEX ovningar_licid ON ovningar(licid, utdelad);
CREATE TABLE ordlista (
    ordid {ID},
    helord VARCHAR(160),
    frekvens INTEGER,
    ordtyp INTEGER,
    komplex INTEGER,
    od1_ratt VARCHAR(160),
    od2_alt1 VARCHAR(60), od3_alt2 VARCHAR(60), od4_alt3 VARCHAR(60), od5 VARCHAR(60),
    od6 VARCHAR(60), od7 VARCHAR(60), od8 VARCHAR(60),
    pgm INTEGER,
    ovnid INTEGER NOT NULL REFERENCES ovningar(ovnid) ON DELETE CASCADE
);
CREATE INDEX ordlista_ovnid ON ordlista(ovnid);
CREATE TABLE ovnpaket (
    idovnpaket {ID},
    paketnamn VARCHAR(50),
    beskrivning VARCHAR(255),
    paketagare INTEGER NOT NULL REFERENCES anvandare(anvid)
);
CREATE INDEX ovnpaket_agare ON ovnpaket(paketagare);
CREATE TABLE paketovningar (
    idpaketovningar {ID},
    ovnpaketid INTEGER NOT NULL REFERENCES ovnpaket(idovnpaket) ON DELETE CASCADE,
    ovnid INTEGER NOT NULL REFERENCES ovningar(ovnid) ON DELETE CASCADE,
    ordning INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX paketovningar_paket ON paketovningar(ovnpaketid, ordning);
CREATE TABLE elevtodo (
    elevtodoid {ID},
    elevid INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    ovnid INTEGER NOT NULL REFERENCES ovningar(ovnid) ON DELETE CASCADE,
    ordning INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX elevtodo_elev ON elevtodo(elevid, ordning);
CREATE TABLE resloggar (
    reslogid {ID},
    ovnid INTEGER,
    datum {TS} NOT NULL,
    point INTEGER,
    rattat INTEGER,
    anvid INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    pgm INTEGER NOT NULL,
    gjorda INTEGER,
    antratt INTEGER,
    medtid INTEGER,
    totbestid INTEGER,
    kommentar VARCHAR(255),
    f4 INTEGER, f5 INTEGER, f6 INTEGER,
    edited {TS},
    rubrik VARCHAR(55),
    presval VARCHAR(7)
);
CREATE INDEX resloggar_anvid ON resloggar(anvid, datum);
CREATE TABLE vksvar (
    vksvarid {ID},
    reslogid INTEGER NOT NULL REFERENCES resloggar(reslogid) ON DELETE CASCADE,
    ordlistid INTEGER,
    rattsvar VARCHAR(160),
    elevsvar VARCHAR(160),
    vistid INTEGER,
    feltypid INTEGER,
    f4 INTEGER, f5 INTEGER, f6 INTEGER,
    omkastning {BOOL} NOT NULL DEFAULT 0, forvaxling {BOOL} NOT NULL DEFAULT 0,
    utelamning {BOOL} NOT NULL DEFAULT 0, tillagg {BOOL} NOT NULL DEFAULT 0,
    slaktord {BOOL} NOT NULL DEFAULT 0, ovrigafeltyper {BOOL} NOT NULL DEFAULT 0,
    dubbelteckning {BOOL} NOT NULL DEFAULT 0, rdrtrnljudet {BOOL} NOT NULL DEFAULT 0,
    ngljudet {BOOL} NOT NULL DEFAULT 0, oaaljudet {BOOL} NOT NULL DEFAULT 0,
    xcsljudet {BOOL} NOT NULL DEFAULT 0, tjsjljudet {BOOL} NOT NULL DEFAULT 0,
    jljudet {BOOL} NOT NULL DEFAULT 0, eaeljudet {BOOL} NOT NULL DEFAULT 0,
    mregeln {BOOL} NOT NULL DEFAULT 0, nregeln {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX vksvar_reslogid ON vksvar(reslogid);
CREATE TABLE zesvar (
    zesvarid {ID},
    reslogid INTEGER NOT NULL REFERENCES resloggar(reslogid) ON DELETE CASCADE,
    ordid INTEGER,
    visat VARCHAR(160),
    rattpos INTEGER,
    rattsvar VARCHAR(160),
    svarpos INTEGER,
    elevsvar VARCHAR(160),
    feltypid INTEGER,
    vistid INTEGER,
    beslutstid INTEGER,
    f4 INTEGER, f5 INTEGER,
    omkastning {BOOL} NOT NULL DEFAULT 0, forvaxling {BOOL} NOT NULL DEFAULT 0,
    utelamning {BOOL} NOT NULL DEFAULT 0, tillagg {BOOL} NOT NULL DEFAULT 0,
    slaktord {BOOL} NOT NULL DEFAULT 0, ovrigafeltyper {BOOL} NOT NULL DEFAULT 0,
    dubbelteckning {BOOL} NOT NULL DEFAULT 0, rdrtrnljudet {BOOL} NOT NULL DEFAULT 0,
    ngljudet {BOOL} NOT NULL DEFAULT 0, oaaljudet {BOOL} NOT NULL DEFAULT 0,
    xcsljudet {BOOL} NOT NULL DEFAULT 0, tjsjljudet {BOOL} NOT NULL DEFAULT 0,
    jljudet {BOOL} NOT NULL DEFAULT 0, eaeljudet {BOOL} NOT NULL DEFAULT 0,
    mregeln {BOOL} NOT NULL DEFAULT 0, nregeln {BOOL} NOT NULL DEFAULT 0,
    felbokstav {BOOL} NOT NULL DEFAULT 0, ordforstaelse {BOOL} NOT NULL DEFAULT 0,
    felifras {BOOL} NOT NULL DEFAULT 0, felnonsens {BOOL} NOT NULL DEFAULT 0,
    felutrakning {BOOL} NOT NULL DEFAULT 0, minnesfel {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX zesvar_reslogid ON zesvar(reslogid);
CREATE TABLE meddelanden (
    meddid {ID},
    elevid INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    frananv INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    medtext VARCHAR(2000),
    skickatnar {TS},
    visat {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX meddelanden_elevid ON meddelanden(elevid);
CREATE TABLE ljudini (
    ljudiniid {ID},
    clientident INTEGER NOT NULL,
    anvid INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    usesynt INTEGER NOT NULL DEFAULT 1,
    ttsvoice INTEGER NOT NULL DEFAULT 0,
    ttshast INTEGER NOT NULL DEFAULT 0,
    ttsvolym INTEGER NOT NULL DEFAULT 100,
    ttsdigiprio INTEGER NOT NULL DEFAULT 1,
    UNIQUE (clientident, anvid)
);
CREATE TABLE oberplatdef (
    oberplatdefid {ID},
    pres INTEGER, slump INTEGER, pressfactor INTEGER, vistid INTEGER,
    mintid INTEGER, maxtid INTEGER, antalrimeseg INTEGER,
    program INTEGER NOT NULL,
    plattform INTEGER NOT NULL DEFAULT 1,
    UNIQUE (program, plattform)
);
CREATE TABLE oberplatini (
    useriniid {ID},
    pres INTEGER, slump INTEGER, pressfactor INTEGER, vistid INTEGER,
    mintid INTEGER, maxtid INTEGER, antalrimeseg INTEGER,
    anvid INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    program INTEGER NOT NULL,
    plattform INTEGER NOT NULL DEFAULT 1,
    UNIQUE (anvid, program, plattform)
);
CREATE TABLE platberdef (
    platberdefid {ID},
    ofname VARCHAR(50), ofcolor INTEGER, ofsize INTEGER, ofstyle INTEGER, backcolor INTEGER,
    efname VARCHAR(50), efcolor INTEGER, efsize INTEGER, efstyle INTEGER,
    program INTEGER NOT NULL,
    plattform INTEGER NOT NULL DEFAULT 1,
    UNIQUE (program, plattform)
);
CREATE TABLE platberini (
    platberiniid {ID},
    anvid INTEGER NOT NULL REFERENCES anvandare(anvid) ON DELETE CASCADE,
    ofname VARCHAR(50), ofcolor INTEGER, ofsize INTEGER, ofstyle INTEGER, backcolor INTEGER,
    efname VARCHAR(50), efcolor INTEGER, efsize INTEGER, efstyle INTEGER,
    program INTEGER NOT NULL,
    plattform INTEGER NOT NULL DEFAULT 1,
    UNIQUE (anvid, program, plattform)
)
)SQL";

// Who last handed a student over (so the handing teacher can read back the receipt), and the
// indexes that deleting an exercise or an account walks through.
const char *const kMigration2 = R"SQL(
ALTER TABLE anvandare ADD COLUMN overlamnadav INTEGER;
CREATE INDEX elevtodo_ovnid ON elevtodo(ovnid);
CREATE INDEX paketovningar_ovnid ON paketovningar(ovnid);
CREATE INDEX meddelanden_frananv ON meddelanden(frananv)
)SQL";

// Failed logins per login account, so its secret cannot be guessed at speed.
const char *const kMigration3 = R"SQL(
ALTER TABLE inloggning ADD COLUMN misslyckade INTEGER NOT NULL DEFAULT 0;
ALTER TABLE inloggning ADD COLUMN senastmisslyckad {TS}
)SQL";

// Speech settings belong to the computer within the organisation, not to an account on it: the
// organisation is kept beside the row, and of several rows of one computer the first stays.
const char *const kMigration4 = R"SQL(
ALTER TABLE ljudini ADD COLUMN licid INTEGER;
UPDATE ljudini SET licid = (SELECT a.licid FROM anvandare a WHERE a.anvid = ljudini.anvid);
DELETE FROM ljudini WHERE EXISTS (SELECT 1 FROM ljudini older WHERE older.clientident = ljudini.clientident AND older.licid = ljudini.licid AND older.ljudiniid < ljudini.ljudiniid);
CREATE UNIQUE INDEX ljudini_dator ON ljudini(clientident, licid)
)SQL";

// How the runners' word panel reads beyond font and colour: letter and line spacing in percent
// of the font's own, and a high contrast that sets the colours aside (null: as before).
const char *const kMigration5 = R"SQL(
ALTER TABLE platberini ADD COLUMN bokstavsavst INTEGER;
ALTER TABLE platberini ADD COLUMN radavst INTEGER;
ALTER TABLE platberini ADD COLUMN kontrast INTEGER;
ALTER TABLE platberdef ADD COLUMN bokstavsavst INTEGER;
ALTER TABLE platberdef ADD COLUMN radavst INTEGER;
ALTER TABLE platberdef ADD COLUMN kontrast INTEGER
)SQL";

// Teachers the administrator adds and retires, within the licence's number of teachers (null:
// no limit). A retired teacher keeps the exercises others may use, but counts no more.
const char *const kMigration6 = R"SQL(
ALTER TABLE licens ADD COLUMN maxlarare INTEGER;
ALTER TABLE anvandare ADD COLUMN avslutad {BOOL} NOT NULL DEFAULT 0
)SQL";

// Who read which student's data (the reader's account and role, the dataset, when, and how many
// times in a moment); kept without references, so that it outlives the readers' accounts.
const char *const kMigration7 = R"SQL(
CREATE TABLE granskning (
    granskningid {ID},
    tid {TS} NOT NULL,
    lasare INTEGER NOT NULL,
    lasarroll INTEGER NOT NULL,
    elev INTEGER NOT NULL,
    dataset VARCHAR(40) NOT NULL,
    antal INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX granskning_elev ON granskning(elev, tid)
)SQL";

// The position in the list is the version: kMigration1 is version 1, at index 0. New migrations go
// at the end. Reordering them, or changing one that has run, does not reach databases already past
// that version, while tables() would describe the changed text.
const QList<const char *> &migrations()
{
    static const QList<const char *> all{kMigration1, kMigration2, kMigration3, kMigration4,
                                         kMigration5, kMigration6, kMigration7};
    return all;
}

// Plain text replacement, so a placeholder is replaced wherever it stands in the SQL. On SQLite
// "anvid {ID}" becomes "anvid INTEGER PRIMARY KEY AUTOINCREMENT" and "skapad {TS} NOT NULL"
// becomes "skapad TEXT NOT NULL". A new placeholder needs a replacement for both dialects here, or
// it reaches the database as it stands.
QString expand(const QString &sql, Dialect dialect)
{
    QString s = sql;
    if (dialect == Dialect::Sqlite) {
        // AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new row, which matters
        // for columns that keep an id without a foreign key, such as granskning.elev.
        s.replace(QStringLiteral("{ID}"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
        // toDatabase() writes year first and with fixed widths, so comparing or indexing the text
        // gives the order of time.
        s.replace(QStringLiteral("{TS}"), QStringLiteral("TEXT"));
    } else {
        // BY DEFAULT lets an INSERT supply its own id, which GENERATED ALWAYS would refuse. An id
        // supplied that way does not advance the sequence behind the column.
        s.replace(QStringLiteral("{ID}"),
                  QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        // Three decimals hold the milliseconds that toDatabase() writes.
        s.replace(QStringLiteral("{TS}"), QStringLiteral("TIMESTAMP(3)"));
    }
    // The same on both databases. PostgreSQL's BOOLEAN would not take the DEFAULT 0 used
    // throughout the migrations.
    s.replace(QStringLiteral("{BOOL}"), QStringLiteral("SMALLINT"));
    return s;
}

// Gets one row per applied migration, and the highest is the current version. IF NOT EXISTS makes
// this harmless to repeat, as currentVersion() does on each call.
void ensureVersionTable(QSqlDatabase db)
{
    execDirect(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"));
}

} // namespace

// The shapes come in order of creation, so a table follows the tables it references. They describe
// the schema after all migrations, whatever version a particular database has reached. The list is
// built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QList<TableShape> &Schema::tables()
{
    static const QList<TableShape> all = [] {
        QList<TableShape> shapes;
        // Returns a reference into `shapes`, which holds only until the next append; the caller
        // below uses it at once.
        const auto shapeOf = [&](const QString &table) -> TableShape & {
            for (TableShape &t : shapes) {
                if (t.name == table)
                    return t;
            }
            // Reached only when a migration adds a column to a table that no CREATE TABLE up to
            // and including that migration has made. The assertion is compiled out of release
            // builds.
            Q_ASSERT_X(false, "Schema::tables", "a column added to a table never created");
            return shapes.first();
        };
        // The body ends at the first closing bracket that starts a line, so the brackets in
        // VARCHAR(75) or REFERENCES licens(licid) do not end it early. A table whose closing
        // bracket is indented or shares a line with its last column would be read wrongly. The dot
        // has to match line breaks because the body spans many lines.
        static const QRegularExpression create(QStringLiteral(R"(CREATE TABLE (\w+) \((.*?)\n\))"),
                                               QRegularExpression::DotMatchesEverythingOption);
        // The type runs to the semicolon or the end of the line, so an added column must be
        // written on one line. Other forms of ALTER TABLE, such as renaming or dropping a column,
        // do not match and would leave the shapes unchanged.
        static const QRegularExpression alter(
            QStringLiteral(R"(ALTER TABLE (\w+) ADD COLUMN (\w+) ([^;\n]*))"));
        // A column starts at the beginning of the body or after a comma and runs up to the next
        // comma, which is left for the following match. "redrub1 VARCHAR(50), redrub2 VARCHAR(50)"
        // thus gives two columns though they share a line.
        static const QRegularExpression column(QStringLiteral(R"((?:^|,)\s*(\w+) ([^,]*))"));
        // Notes only what the shape records; an ordinary column leaves no trace. It tests for the
        // unexpanded placeholders, so the result is the same for both dialects. licens.licid is a
        // plain INTEGER PRIMARY KEY rather than {ID}, so licens keeps an empty identity.
        const auto describe = [](TableShape &t, const QString &name, const QString &type) {
            if (type.startsWith(QLatin1String("{ID}")))
                t.identity = name;
            if (type.startsWith(QLatin1String("{TS}")))
                t.dateTimes.insert(name);
            // The table's own name is followed by a bracket in the search, so a longer name
            // beginning the same way does not match. anvandare.overordnadanv counts, as it
            // references anvandare(anvid); inloggning.anvid references the same table from another
            // one and does not.
            if (type.contains(QStringLiteral("REFERENCES %1(").arg(t.name)))
                t.selfReferences.insert(name);
        };
        for (const char *migration : migrations()) {
            const QString sql = QString::fromUtf8(migration);
            for (auto m = create.globalMatch(sql); m.hasNext();) {
                const auto table = m.next();
                shapes.append(TableShape{table.captured(1), {}, {}, {}});
                // Stays valid through the inner loop because nothing is appended to `shapes`
                // there.
                TableShape &t = shapes.last();
                for (auto c = column.globalMatch(table.captured(2)); c.hasNext();) {
                    const auto def = c.next();
                    // A table constraint looks like a column to the pattern: "UNIQUE (clientident,
                    // anvid)" yields the name UNIQUE with "(clientident" as its type. The rest,
                    // "anvid)", does not match because no space follows the word. Another kind of
                    // table constraint, such as CHECK or FOREIGN KEY, would need to be skipped
                    // here too.
                    if (def.captured(1) != QLatin1String("UNIQUE"))
                        describe(t, def.captured(1), def.captured(2));
                }
            }
            // Runs after the CREATE TABLE pass, so a migration may also add columns to a table it
            // creates itself.
            for (auto m = alter.globalMatch(sql); m.hasNext();) {
                const auto added = m.next();
                describe(shapeOf(added.captured(1)), added.captured(2), added.captured(3));
            }
        }
        return shapes;
    }();
    return all;
}

// Equal to the number of migrations, because versions count from 1 without gaps.
int Schema::latestVersion()
{
    return static_cast<int>(migrations().size());
}

// Creates the version table if it is missing, so even asking for the version can write to a new
// database. An empty table gives 0 through COALESCE, and migrate() then starts at version 1. The
// Sql temporary ends with the return statement and finishes its read, so no open snapshot is left
// on the connection when migrate() begins to write.
int Schema::currentVersion(Database &database)
{
    QSqlDatabase db = database.connection();
    ensureVersionTable(db);
    return Sql(db, QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version"))
        .scalar()
        .toInt();
}

// Returns how many migrations were applied: a database at version 4 gets 5, 6 and 7 and the result
// is 3, while one already at the latest version gives 0. An error leaves as an exception; the
// migrations committed before it stay, and the next call resumes with the one that failed.
int Schema::migrate(Database &database)
{
    QSqlDatabase db = database.connection();
    int applied = 0;
    // currentVersion() is evaluated once, before the first transaction, and uses the same
    // connection as `db` because both calls are made on one thread.
    for (int version = currentVersion(database) + 1; version <= latestVersion(); ++version) {
        // One transaction per migration. SQLite and PostgreSQL both roll back CREATE and ALTER
        // statements, so a migration that fails halfway leaves no half-made tables behind.
        Transaction tx(db);
        const QString sql =
            expand(QString::fromUtf8(migrations()[version - 1]), database.dialect());
        // Statements are run one at a time because Qt's SQLite driver refuses several in one call.
        // The split knows nothing of SQL syntax, so a migration must not contain a semicolon
        // inside a string, a comment or a trigger body.
        for (const QString &statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // SkipEmptyParts drops only parts of no length; a semicolon after the last statement
            // would leave a part holding just a line break.
            if (!statement.trimmed().isEmpty())
                execDirect(db, statement);
        }
        // Written in the same transaction as the changes, so the recorded version and the actual
        // tables cannot drift apart: either both are kept or neither is.
        Sql(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (:v)"))
            .bind(QStringLiteral(":v"), version)
            .exec();
        tx.commit();
        // Counted only after the commit has succeeded.
        ++applied;
    }
    return applied;
}

} // namespace orvia::server

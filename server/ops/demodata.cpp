/*
 * Fills an empty database with a demonstration school and writes three credential files for
 * logging in to it. createDemoSchool inserts the rows inside one transaction, from licence and
 * accounts through exercises and to-do lists to training sessions and messages. The table from
 * exercises() drives both the exercise rows and the invented answers. Other steps point into it by
 * position, through the list of database ids collected while the exercises are inserted, so its
 * order matters to all of them. The credential files come last, after the commit, from the stored
 * logins.
 */
#include "server/ops/demodata.h"

#include "common/columnheadings.h"
#include "common/credentials.h"
#include "common/error.h"
#include "server/ops/accounts.h"

#include <QDateTime>
#include <QDir>

#include <array>
#include <vector>

namespace orvia::server {
namespace {

constexpr int kLicence = 1001;
const QString kSchool = QStringLiteral("Orvia demoskola");

// Up to eight parts are stored for a word. The code that invents reading answers takes parts[0] as
// the right one and parts[1] or parts[2] as a wrong one, so a reading item needs at least three.
struct Word {
    const char *helord;
    std::vector<const char *> parts; // od1_ratt, od2_alt1, ... (parts or alternatives)
};

// Entries are written as plain aggregates, so the member order is the order of the values in the
// table below. Programs 1 and 2 leave errorCodes out and get four zeros.
struct Exercise {
    int program;
    const char *rubrik;
    int niva;
    const char *beskrivning;
    std::vector<Word> words;
    std::array<int, 4> errorCodes{}; // zefeltyp1..4 of the wrong alternatives' columns
};

// Spelling words come split into the parts shown together; reading items carry the correct
// answer first and then the wrong alternatives. A word-part item without a shown word shows
// one of its alternatives, chosen at training time.
const std::vector<Exercise> &exercises()
{
    // Positions serve as keys elsewhere: the logs in addProgressLogs, secondTeachers and the
    // hand-written sessions refer to entries by index, and the owner follows from the index too. A
    // new exercise therefore belongs at the end. Word counts matter as well: entries 0 and 1 need
    // ten words and entry 3 needs eight for the hand-written sessions to have as many answers as
    // their gjorda says.
    static const std::vector<Exercise> all{
        {1,
         "Vanliga ord med dubbelteckning",
         2,
         "Korta ord där konsonanten dubbleras.",
         {{"katt", {"ka", "tt"}},
          {"hund", {"hu", "nd"}},
          {"glass", {"gla", "ss"}},
          {"sommar", {"som", "mar"}},
          {"vatten", {"vat", "ten"}},
          {"trappa", {"trap", "pa"}},
          {"klocka", {"klo", "cka"}},
          {"mössa", {"mös", "sa"}},
          {"simma", {"sim", "ma"}},
          {"lyssna", {"lyss", "na"}}}},
        {1,
         "Sj-ljudet",
         4,
         "Ord med olika stavningar av sj-ljudet.",
         {{"sjö", {"sjö"}},
          {"skjorta", {"skjor", "ta"}},
          {"stjärna", {"stjär", "na"}},
          {"sked", {"sked"}},
          {"schack", {"scha", "ck"}},
          {"skina", {"ski", "na"}},
          {"sjuk", {"sjuk"}},
          {"station", {"sta", "tion"}},
          {"garage", {"ga", "ra", "ge"}},
          {"sjunga", {"sjun", "ga"}}}},
        {1,
         "Långa ord",
         6,
         "Sammansatta ord i tre delar.",
         {{"fotbollsplan", {"fot", "bolls", "plan"}},
          {"skrivbord", {"skriv", "bord"}},
          {"regnbåge", {"regn", "bå", "ge"}},
          {"tandborste", {"tand", "bors", "te"}},
          {"glasögon", {"glas", "ö", "gon"}},
          {"cykelhjälm", {"cy", "kel", "hjälm"}},
          {"sjukhus", {"sjuk", "hus"}},
          {"skolgård", {"skol", "gård"}}}},
        {2,
         "Ord och orddelar",
         2,
         "Välj ordet som visades.",
         {{"hus", {"hus", "hos", "hud", "mus"}},
          {"bil", {"bil", "byl", "pil", "bild"}},
          {"sol", {"sol", "sal", "sul", "sko"}},
          {"båt", {"båt", "bot", "bât", "båg"}},
          {"träd", {"träd", "trä", "tråd", "trad"}},
          {"snö", {"snö", "sno", "snå", "sjö"}},
          {"fisk", {"fisk", "fiks", "disk", "fick"}},
          {"lampa", {"lampa", "lamp", "lama", "klampa"}}}},
        {2,
         "Orddelar: början",
         3,
         "Välj orddelen som visades.",
         {{"", {"kan", "kam", "kal", "kar"}},
          {"", {"blom", "blod", "blond", "bom"}},
          {"", {"för", "fär", "fö", "fört"}},
          {"", {"sko", "ska", "skå", "sk"}}}},
        {3,
         "Diagnos: korta ord",
         1,
         "Läs ordet och välj rätt.",
         {{"och", {"och", "ock", "oh", "och."}},
          {"att", {"att", "at", "ätt", "alt"}},
          {"det", {"det", "dit", "ded", "der"}},
          {"som", {"som", "sum", "sån", "sam"}},
          {"en", {"en", "än", "ern", "ett"}},
          {"på", {"på", "pa", "pö", "po"}}},
         {1, 2, 3, 600}},
        {3,
         "Diagnos: vokaler",
         2,
         "Långa och korta vokaler.",
         {{"tal", {"tal", "tall", "tag", "tål"}},
          {"ful", {"ful", "full", "fyl", "fol"}},
          {"vit", {"vit", "vitt", "vet", "vik"}},
          {"mat", {"mat", "matt", "mata", "mot"}}},
         {10, 1, 600, 0}},
        {4,
         "Fraser i vardagen",
         3,
         "Välj frasen som visades.",
         {{"en röd bil", {"en röd bil", "en röd byl", "ett rött bi", "en bred bil"}},
          {"gå till skolan",
           {"gå till skolan", "gå till skogen", "gå från skolan", "ge till skolan"}},
          {"äta frukost", {"äta frukost", "äta fruktost", "äta frost", "åt frukost"}},
          {"läsa en bok", {"läsa en bok", "låsa en bok", "läsa en bock", "läsa en båt"}}},
         {1100, 1100, 1100, 1100}},
        {4,
         "Fraser om väder",
         4,
         "Korta fraser om vädret.",
         {{"det regnar", {"det regnar", "det rinner", "det ringer", "de regnar"}},
          {"solen skiner", {"solen skiner", "solen skenar", "sonen skiner", "solen skinner"}},
          {"kall vind", {"kall vind", "kall vid", "kal vind", "kall vinn"}}},
         {1100, 1100, 1100, 1100}},
        {5,
         "Ordförståelse: djur",
         2,
         "Vad betyder ordet?",
         {{"häst", {"ett djur man kan rida på", "en sorts fågel", "en frukt", "ett verktyg"}},
          {"ekorre", {"ett litet djur som klättrar i träd", "en fisk", "ett hus", "en båt"}},
          {"uggla", {"en fågel som är vaken på natten", "en blomma", "ett spel", "en färg"}}},
         {1200, 1200, 1200, 1200}},
        {5,
         "Ordförståelse: skolan",
         3,
         "Vad betyder ordet?",
         {{"rast", {"en paus mellan lektionerna", "en sorts mat", "ett prov", "en bok"}},
          {"linjal",
           {"något man mäter och drar raka streck med", "ett instrument", "en stol", "en karta"}},
          {"läxa", {"uppgifter att göra hemma", "en lek", "ett rum", "en lärare"}}},
         {1200, 1200, 1200, 1200}},
        {6,
         "Diagnos II: blandade ord",
         5,
         "Blandade ord på olika nivåer.",
         {{"kvällen", {"kvällen", "kvällan", "kvellen", "kvälen"}},
          {"gärna", {"gärna", "järna", "gerna", "gärnä"}},
          {"självklart", {"självklart", "sjävklart", "självklar", "själklart"}},
          {"genast", {"genast", "jenast", "genaste", "gänast"}}},
         {1, 400, 3, 500}},
    };
    return all;
}

// QSqlDatabase is a handle, so the copy taken here still refers to the caller's connection and the
// statement runs inside its open transaction.
void exec(QSqlDatabase db, const QString &sql,
          std::initializer_list<std::pair<const char *, QVariant>> binds)
{
    Sql q(db, sql);
    for (const auto &[name, v] : binds)
        q.bind(QString::fromLatin1(name), v);
    q.exec();
}

// The SQL has to end in RETURNING with the new key; scalar() runs the statement and reads that
// value, so there is no separate exec().
int insertReturning(QSqlDatabase db, const QString &sql,
                    std::initializer_list<std::pair<const char *, QVariant>> binds)
{
    Sql q(db, sql);
    for (const auto &[name, v] : binds)
        q.bind(QString::fromLatin1(name), v);
    return q.scalar().toInt();
}

// Reads the login back from the database, because the record also needs the names of the holder
// and the school. The login must be stored and have a holder, otherwise credentialFor throws.
QString writeCredential(Accounts &accounts, const QString &loginId, int issuedBy,
                        const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    saveCredentialFile(path, issuedCredentialTable(accounts.credentialFor(loginId, issuedBy)));
    return path;
}

// Four weeks of logs for the first two students, so the result-log pages have progress to
// show. The second student's three "Ord och orddelar" logs of the last 30 days are the worked
// example of the statistics: 85 % right, 167 ms, 40 points, spreads 10, 97 and 28.
void addProgressLogs(QSqlDatabase db, const std::vector<Exercise> &all, const QList<int> &ids,
                     const QList<int> &students, const QDateTime &now)
{
    // student and exercise are positions in the lists passed in, not database ids. antratt must
    // not exceed gjorda, since the difference is stored in f5 as the number of wrong answers.
    struct Log {
        int student, exercise, daysAgo, gjorda, antratt, medtid, point, totbestid;
    };
    // Student 1 with exercise 3 gives the figures named above: 19 + 15 right of 20 + 20 is 85 %,
    // (200 + 300 + 0) / 3 is 167 ms and (80 + 40 + 0) / 3 is 40 points. The row of zeros is thus
    // part of the example, and a change to one of these three rows can change the expected
    // figures.
    static const Log logs[] = {{0, 0, 27, 8, 4, 1400, 12, 0},   {0, 1, 24, 8, 5, 1100, 20, 0},
                               {0, 3, 20, 6, 4, 800, 25, 48},   {0, 0, 17, 8, 6, 700, 40, 0},
                               {0, 7, 13, 4, 3, 1200, 30, 26},  {0, 2, 8, 6, 5, 450, 60, 0},
                               {0, 5, 5, 4, 4, 900, 70, 18},    {0, 1, 2, 8, 8, 240, 95, 0},
                               {1, 1, 26, 8, 3, 1800, 5, 0},    {1, 0, 19, 8, 5, 900, 30, 0},
                               {1, 3, 15, 20, 19, 200, 80, 30}, {1, 3, 9, 20, 15, 300, 40, 36},
                               {1, 3, 4, 0, 0, 0, 0, 0},        {1, 5, 6, 20, 19, 900, 90, 24},
                               {1, 2, 1, 8, 7, 350, 70, 0}};
    for (const Log &l : logs) {
        const Exercise &e = all[l.exercise];
        // Counts ten hours from the start of the day, so the logs do not depend on the time at
        // which the school is created.
        const QDateTime when = now.addDays(-l.daysAgo).date().startOfDay().addSecs(10 * 3600);
        const int reslog = insertReturning(
            db,
            QStringLiteral(
                "INSERT INTO resloggar (ovnid, datum, point, rattat, anvid, pgm, gjorda, "
                "antratt, medtid, totbestid, f4, f5, f6, edited, rubrik, presval) "
                "VALUES (:o, :d, :pt, 0, :a, :p, :g, :r, :m, :b, 0, :f5, 0, :d, :ru, "
                "'Visuell') RETURNING reslogid"),
            {{":o", ids[l.exercise]},
             {":d", toDatabase(when)},
             {":pt", l.point},
             {":a", students[l.student]},
             {":p", e.program},
             {":g", l.gjorda},
             {":r", l.antratt},
             {":m", l.medtid},
             {":b", l.totbestid},
             {":f5", l.gjorda - l.antratt},
             {":ru", QString::fromUtf8(e.rubrik)}});
        // The wrong answers come last, each with the category a teacher would give it.
        for (int i = 0; i < l.gjorda; ++i) {
            // The words are repeated when there are more answers than words: with 20 answers and 8
            // words, answers 16 to 19 use words 0 to 3 again. With gjorda 0 the loop writes no
            // answers. The exercise must have at least one word, or the remainder would divide by
            // zero.
            const Word &w = e.words[i % e.words.size()];
            const bool wrong = i >= l.antratt;
            // Program 1 keeps its answers in vksvar, as the written word itself; in the other
            // programs an alternative is picked and the row goes to zesvar.
            if (e.program == 1) {
                const QString right = QString::fromUtf8(w.helord);
                // A wrong spelling is the right one without its last letter, so "vatten" becomes
                // "vatte", and utelamning marks it. A right answer has a null feltypid here, while
                // the zesvar rows below use 0.
                exec(db,
                     QStringLiteral("INSERT INTO vksvar (reslogid, rattsvar, elevsvar, vistid, "
                                    "feltypid, f4, f5, f6, utelamning) VALUES (:r, :rs, :es, :v, "
                                    ":ft, 0, :f5, 0, :c)"),
                     {{":r", reslog},
                      {":rs", right},
                      {":es", wrong ? right.left(right.size() - 1) : right},
                      {":v", l.medtid},
                      {":ft", wrong ? QVariant(1) : QVariant(QMetaType::fromType<int>())},
                      {":f5", wrong ? 1 : 0},
                      {":c", wrong ? 1 : 0}});
                continue;
            }
            const QString right = QString::fromUtf8(w.parts[0]);
            // A wrong answer is the alternative at index 1, so svarpos is 2; the right one has
            // index 0 and position 1.
            const QString answer = QString::fromUtf8(w.parts[wrong ? 1 : 0]);
            // A wrong answer sets felifras in program 4 and felbokstav in the others, never both.
            // When helord is empty, visat gets the right alternative, so the row still tells what
            // was shown.
            exec(db,
                 QStringLiteral("INSERT INTO zesvar (reslogid, visat, rattpos, rattsvar, svarpos, "
                                "elevsvar, feltypid, vistid, beslutstid, f4, f5, felbokstav, "
                                "felifras) VALUES (:r, :v, 1, :rs, :sp, :es, :ft, :m, 900, 0, "
                                ":f5, :fb, :ff)"),
                 {{":r", reslog},
                  {":v", w.helord[0] ? QString::fromUtf8(w.helord) : right},
                  {":rs", right},
                  {":sp", wrong ? 2 : 1},
                  {":es", answer},
                  {":ft", wrong ? 1 : 0},
                  {":m", l.medtid},
                  {":f5", wrong ? 1 : 0},
                  {":fb", wrong && e.program != 4 ? 1 : 0},
                  {":ff", wrong && e.program == 4 ? 1 : 0}});
        }
    }
}
} // namespace

// Throws when an organisation exists or the folder cannot be made. Both are tested before the
// first insert, so such a call leaves the database unchanged.
DemoResult createDemoSchool(Database &database, const QString &outFolder)
{
    QSqlDatabase db = database.connection();
    if (Sql(db, QStringLiteral("SELECT COUNT(*) FROM licens")).scalar().toInt() > 0)
        throw Error(QStringLiteral("The database already holds an organisation; the demonstration "
                                   "school goes only into an empty database"));
    if (!QDir().mkpath(outFolder))
        throw Error(QStringLiteral("Cannot create %1").arg(outFolder));

    Transaction tx(db);
    Accounts accounts(database);
    // After this day getLoginUppg answers role -1 for everyone in the school, and the teachers get
    // no sound grant.
    accounts.addOrganisation(kLicence, kSchool, QStringLiteral("Lund"), QDate(2030, 6, 30));

    const int admin = accounts.addAccount(kLicence, 2, QStringLiteral("Agneta Admin"), {},
                                          QStringLiteral("Kansliet"));
    const int teacher1 = accounts.addAccount(kLicence, 1, QStringLiteral("Lena Lärare"), {},
                                             QStringLiteral("Lågstadiet"));
    const int teacher2 = accounts.addAccount(kLicence, 1, QStringLiteral("Per Pedagog"), {},
                                             QStringLiteral("Mellanstadiet"));
    const QStringList names{QStringLiteral("Alva Andersson"), QStringLiteral("Elias Berg"),
                            QStringLiteral("Maja Carlsson"),  QStringLiteral("Noah Dahl"),
                            QStringLiteral("Ella Ek"),        QStringLiteral("Hugo Falk"),
                            QStringLiteral("Saga Gran"),      QStringLiteral("Liam Holm")};
    QList<int> students;
    // The first four students belong to teacher1 and class 2A, the last four to teacher2 and 5B.
    // The login loop and the to-do lists below repeat the same test on 4, so the split has to be
    // changed in all three places.
    for (int i = 0; i < names.size(); ++i)
        students.append(accounts.addAccount(kLicence, 0, names[i], i < 4 ? teacher1 : teacher2,
                                            i < 4 ? QStringLiteral("2A") : QStringLiteral("5B")));

    const LoginAccount adminLogin = accounts.addLoginAccount(
        kLicence, admin, {}, QStringLiteral("Administratör"), QStringLiteral("demo-admin"));
    const LoginAccount teacherLogin = accounts.addLoginAccount(
        kLicence, teacher1, {}, QStringLiteral("Lärare"), QStringLiteral("demo-larare"));
    accounts.addLoginAccount(kLicence, teacher2, {}, QStringLiteral("Lärare"),
                             QStringLiteral("demo-larare2"));
    LoginAccount studentLogin;
    for (int i = 0; i < students.size(); ++i) {
        const int teacher = i < 4 ? teacher1 : teacher2;
        // An empty login id makes addLoginAccount draw a random one, so only the first student
        // gets a fixed id. That login is kept in studentLogin for the credential file at the end.
        const LoginAccount a = accounts.addLoginAccount(
            kLicence, students[i], teacher, QStringLiteral("Elevkonto %1").arg(i + 1),
            i == 0 ? QStringLiteral("demo-elev") : QString());
        if (i == 0)
            studentLogin = a;
    }
    // These have a managing teacher but no holder, so credentialFor refuses them until they are
    // given to someone.
    for (int i = 0; i < 3; ++i)
        accounts.addLoginAccount(kLicence, {}, teacher1,
                                 QStringLiteral("Ledigt konto %1").arg(i + 1));
    // A new student still waiting for a login account, and a free account no teacher manages yet.
    accounts.addAccount(kLicence, 0, QStringLiteral("Vera Ny"), teacher1, QStringLiteral("2A"));
    accounts.addLoginAccount(kLicence, {}, {}, QStringLiteral("Reservkonto"));

    QList<int> subjects;
    for (const char *subject :
         {"Svenska", "Svenska som andraspråk", "Engelska", "Specialpedagogik"})
        subjects.append(insertReturning(
            db, QStringLiteral("INSERT INTO bokamnen (amnesnamn) VALUES (:n) RETURNING bokamneid"),
            {{":n", QString::fromUtf8(subject)}}));

    // Defaults for all six programs.
    for (int program = 1; program <= 6; ++program) {
        exec(db,
             QStringLiteral(
                 "INSERT INTO oberplatdef (pres, slump, pressfactor, vistid, mintid, maxtid, "
                 "antalrimeseg, program, plattform) VALUES (0, 1, 50, :v, 100, 3000, 2, :p, 1)"),
             {{":v", program == 1 ? 1000 : 700}, {":p", program}});
        // Only program 1 gets values in the four ef columns. The other five get nulls of the
        // matching type, which keeps "not set" apart from a stored 0.
        exec(db,
             QStringLiteral(
                 "INSERT INTO platberdef (ofname, ofcolor, ofsize, ofstyle, backcolor, efname, "
                 "efcolor, efsize, efstyle, program, plattform) VALUES ('Verdana', 0, 36, 1, "
                 "16777215, :ef, :ec, :es, :st, :p, 1)"),
             {{":ef", program == 1 ? QVariant(QStringLiteral("Verdana"))
                                   : QVariant(QMetaType::fromType<QString>())},
              {":ec", program == 1 ? QVariant(255) : QVariant(QMetaType::fromType<int>())},
              {":es", program == 1 ? QVariant(36) : QVariant(QMetaType::fromType<int>())},
              {":st", program == 1 ? QVariant(1) : QVariant(QMetaType::fromType<int>())},
              {":p", program}});
    }

    // Taken once, so that creation dates, sessions and messages are all offset from the same
    // moment, even if the inserts run past midnight.
    const QDateTime now = QDateTime::currentDateTime();
    QList<int> exerciseIds;
    // Runs parallel to exerciseIds. The extra to-do entries of the first student use indexOf on it
    // to find the first exercise of each program from 3 to 6, at positions 5, 7, 9 and 11. indexOf
    // gives -1 for a program without exercises, so each of these four needs at least one.
    QList<int> exercisePrograms;
    int n = 0;
    for (const Exercise &e : exercises()) {
        // Every third exercise goes to the second teacher: positions 2, 5, 8 and 11.
        const int owner = (n % 3 == 2) ? teacher2 : teacher1;
        // value() gives an empty text past the end of the list, so a program with fewer than nine
        // headings needs no special case.
        const QStringList headings = defaultColumnHeadings(e.program);
        // Several values follow from n. Subject 1 goes to n = 4 and 9, the rest get subject 0.
        // utdelad is 0 for n = 3, 7 and 11, otherwise 2 for odd n and 1 for even n. A level up to
        // 3 sets stadgs13 and a higher one stadgs46, never both. skapad goes back three days for
        // each step, so n = 11 is 33 days old.
        const int ovnid = insertReturning(
            db,
            QStringLiteral(
                "INSERT INTO ovningar (rubrik, niva, beskrivning, bokamneid, utdelad, anvid, "
                "stadgs13, stadgs46, skapad, orgmarkning, skapadav, licid, program, redrub1, "
                "redrub2, redrub3, redrub4, redrub5, redrub6, redrub7, redrub8, redrub9, "
                "zefeltyp1, zefeltyp2, zefeltyp3, zefeltyp4) "
                "VALUES (:r, :n, :b, :s, :u, :a, :s13, :s46, :t, :o, :sa, :l, :p, :h1, :h2, "
                ":h3, :h4, :h5, :h6, :h7, :h8, :h9, :z1, :z2, :z3, :z4) RETURNING ovnid"),
            {{":r", QString::fromUtf8(e.rubrik)},
             {":n", e.niva},
             {":b", QString::fromUtf8(e.beskrivning)},
             {":s", subjects[n % 5 == 4 ? 1 : 0]},
             {":u", n % 4 == 3 ? 0 : (n % 2 ? 2 : 1)},
             {":a", owner},
             {":s13", e.niva <= 3 ? 1 : 0},
             {":s46", e.niva > 3 ? 1 : 0},
             {":t", toDatabase(now.addDays(-n * 3))},
             {":o", kSchool},
             {":sa",
              owner == teacher1 ? QStringLiteral("Lena Lärare") : QStringLiteral("Per Pedagog")},
             {":l", kLicence},
             {":p", e.program},
             {":h1", headings.value(0)},
             {":h2", headings.value(1)},
             {":h3", headings.value(2)},
             {":h4", headings.value(3)},
             {":h5", headings.value(4)},
             {":h6", headings.value(5)},
             {":h7", headings.value(6)},
             {":h8", headings.value(7)},
             {":h9", headings.value(8)},
             {":z1", e.errorCodes[0]},
             {":z2", e.errorCodes[1]},
             {":z3", e.errorCodes[2]},
             {":z4", e.errorCodes[3]}});
        exerciseIds.append(ovnid);
        exercisePrograms.append(e.program);
        for (const Word &w : e.words) {
            QVariantList od;
            // Always fills eight entries, so od[0] to od[7] can be bound without a size test.
            // "katt" gives "ka", "tt" and six nulls; a ninth part would be dropped.
            for (int i = 0; i < 8; ++i)
                od.append(i < int(w.parts.size()) ? QVariant(QString::fromUtf8(w.parts[i]))
                                                  : QVariant(QMetaType::fromType<QString>()));
            exec(db,
                 QStringLiteral(
                     "INSERT INTO ordlista (helord, frekvens, ordtyp, komplex, od1_ratt, od2_alt1, "
                     "od3_alt2, od4_alt3, od5, od6, od7, od8, pgm, ovnid) VALUES (:h, 0, 0, 0, "
                     ":o1, :o2, :o3, :o4, :o5, :o6, :o7, :o8, :p, :e)"),
                 {{":h", QString::fromUtf8(w.helord)},
                  {":o1", od[0]},
                  {":o2", od[1]},
                  {":o3", od[2]},
                  {":o4", od[3]},
                  {":o5", od[4]},
                  {":o6", od[5]},
                  {":o7", od[6]},
                  {":o8", od[7]},
                  {":p", e.program},
                  {":e", ovnid}});
        }
        ++n;
    }

    // A package per teacher and a to-do list for every student of the first teacher.
    const int package =
        insertReturning(db,
                        QStringLiteral("INSERT INTO ovnpaket (paketnamn, beskrivning, paketagare) "
                                       "VALUES (:n, :b, :a) RETURNING idovnpaket"),
                        {{":n", QStringLiteral("Höstterminen")},
                         {":b", QStringLiteral("Stavning och läsning för 2A")},
                         {":a", teacher1}});
    for (int i = 0; i < 4; ++i)
        exec(db,
             QStringLiteral(
                 "INSERT INTO paketovningar (ovnpaketid, ovnid, ordning) VALUES (:p, :o, :n)"),
             {{":p", package}, {":o", exerciseIds[i]}, {":n", i + 1}});
    const int secondTeachers[] = {2, 5, 8, 9}; // exercises the second teacher may use
    const int package2 = insertReturning(
        db,
        QStringLiteral(
            "INSERT INTO ovnpaket (paketnamn, beskrivning, paketagare) VALUES (:n, :b, :a) "
            "RETURNING idovnpaket"),
        {{":n", QStringLiteral("Läsförståelse")},
         {":b", QStringLiteral("Fraser och ordförståelse")},
         {":a", teacher2}});
    // Takes only the first three positions, 2, 5 and 8, which are this teacher's own exercises.
    // Position 9 belongs to the first teacher, has utdelad 2 and is used only in the to-do lists.
    for (int i = 0; i < 3; ++i)
        exec(db,
             QStringLiteral(
                 "INSERT INTO paketovningar (ovnpaketid, ovnid, ordning) VALUES (:p, :o, :n)"),
             {{":p", package2}, {":o", exerciseIds[secondTeachers[i]]}, {":n", i + 1}});
    for (int s = 0; s < students.size(); ++s) {
        // Each student starts one step further on. Among the first four, student 0 gets positions
        // 0 to 3 and student 3 gets 3 to 6. The last four rotate through secondTeachers: student 4
        // gets 2, 5, 8, 9 and student 5 gets 5, 8, 9, 2. ordning runs from 1 to 4, which is why
        // the extra entries of the demonstration student start at 5.
        for (int i = 0; i < 4; ++i)
            exec(
                db,
                QStringLiteral("INSERT INTO elevtodo (elevid, ovnid, ordning) VALUES (:e, :o, :n)"),
                {{":e", students[s]},
                 {":o", s < 4 ? exerciseIds[(s + i) % exerciseIds.size()]
                              : exerciseIds[secondTeachers[(s + i) % 4]]},
                 {":n", i + 1}});
    }
    // The demonstration student has one exercise of every reading program to do as well.
    for (int program = 3, ordning = 5; program <= 6; ++program, ++ordning)
        exec(db,
             QStringLiteral("INSERT INTO elevtodo (elevid, ovnid, ordning) VALUES (:e, :o, :n)"),
             {{":e", students[0]},
              {":o", exerciseIds[exercisePrograms.indexOf(program)]},
              {":n", ordning}});

    // A few finished sessions of the first student, with their answers.
    for (int k = 0; k < 3; ++k) {
        // The sessions show progress: for k = 0, 1 and 2 they lie 10, 6 and 2 days back, the
        // points are 40, 55 and 70, and medtid falls from 900 to 800 and 700. The answers below
        // use the same figure as their vistid.
        const int reslog = insertReturning(
            db,
            QStringLiteral("INSERT INTO resloggar (ovnid, datum, point, rattat, anvid, pgm, "
                           "gjorda, antratt, medtid, "
                           "totbestid, f4, f5, f6, edited, rubrik, presval) VALUES (:o, :d, :pt, "
                           "0, :a, 1, 8, :r, "
                           ":m, 0, 0, 1, 0, :d2, :ru, 'Visuell') RETURNING reslogid"),
            {{":o", exerciseIds[0]},
             {":d", toDatabase(now.addDays(-10 + k * 4))},
             {":pt", 40 + k * 15},
             {":a", students[0]},
             {":r", 5 + k},
             {":m", 900 - k * 100},
             {":d2", toDatabase(now.addDays(-10 + k * 4))},
             {":ru", QString::fromUtf8(exercises()[0].rubrik)}});
        const auto &words = exercises()[0].words;
        // Starts at 2 so that the ten words give eight answers, the number stored as gjorda.
        for (int w = 2; w < int(words.size()); ++w) {
            const QString right = QString::fromUtf8(words[w].helord);
            // The wrong words shift with k, so the sessions do not repeat the same mistakes: words
            // 4 and 8 for k = 0, 3 and 7 for k = 1, 2 and 6 for k = 2.
            const bool wrong = (w + k) % 4 == 0;
            exec(db,
                 QStringLiteral("INSERT INTO vksvar (reslogid, rattsvar, elevsvar, vistid, f4, f5, "
                                "f6, dubbelteckning) "
                                "VALUES (:r, :rs, :es, :v, 0, 0, 0, :dt)"),
                 {{":r", reslog},
                  {":rs", right},
                  {":es", wrong ? right.left(right.size() - 1) : right},
                  {":v", 900 - k * 100},
                  {":dt", wrong ? 1 : 0}});
        }
    }
    // A second student's spelling session, so the teacher's lists have more than one name.
    {
        // The totals are literals in the SQL: 8 answers, 6 right. They have to agree with the loop
        // below, which writes eight rows and makes two of them wrong.
        const int reslog =
            insertReturning(db,
                            QStringLiteral("INSERT INTO resloggar (ovnid, datum, point, rattat, "
                                           "anvid, pgm, gjorda, antratt, medtid, "
                                           "totbestid, f4, f5, f6, edited, rubrik, presval) VALUES "
                                           "(:o, :d, 35, 1, :a, 1, 8, 6, 850, "
                                           "0, 0, 0, 1, :d2, :ru, 'Aud/Vis') RETURNING reslogid"),
                            {{":o", exerciseIds[1]},
                             {":d", toDatabase(now.addDays(-3))},
                             {":a", students[1]},
                             {":d2", toDatabase(now.addDays(-3))},
                             {":ru", QString::fromUtf8(exercises()[1].rubrik)}});
        const auto &words = exercises()[1].words;
        for (int w = 2; w < int(words.size()); ++w) {
            const QString right = QString::fromUtf8(words[w].helord);
            // These two get "sj" in place of their first two letters, so "stjärna" becomes
            // "sjjärna" and "skina" becomes "sjina".
            const bool wrong = w == 2 || w == 5;
            exec(db,
                 QStringLiteral("INSERT INTO vksvar (reslogid, rattsvar, elevsvar, vistid, f4, f5, "
                                "f6, tjsjljudet) "
                                "VALUES (:r, :rs, :es, 850, 0, 0, 0, :c)"),
                 {{":r", reslog},
                  {":rs", right},
                  {":es", wrong ? QStringLiteral("sj") + right.mid(2) : right},
                  {":c", wrong ? 1 : 0}});
        }
    }
    // A reading session of the first student with its answers: the alternatives were shown in
    // order, so the position of the correct one is 1.
    {
        const Exercise &e = exercises()[3];
        // Here too the totals are fixed in the SQL: 6 answers, 5 right, f5 = 1, and a totbestid of
        // 5400, which is 6 answers times the beslutstid of 900 in each row.
        const int reslog = insertReturning(
            db,
            QStringLiteral("INSERT INTO resloggar (ovnid, datum, point, rattat, anvid, pgm, "
                           "gjorda, antratt, medtid, "
                           "totbestid, f4, f5, f6, edited, rubrik, presval) VALUES (:o, :d, 55, 0, "
                           ":a, 2, 6, 5, 600, "
                           "5400, 0, 1, 0, :d2, :ru, 'Visuell') RETURNING reslogid"),
            {{":o", exerciseIds[3]},
             {":d", toDatabase(now.addDays(-1))},
             {":a", students[0]},
             {":d2", toDatabase(now.addDays(-1))},
             {":ru", QString::fromUtf8(e.rubrik)}});
        for (int w = 2; w < int(e.words.size()); ++w) {
            const QString right = QString::fromUtf8(e.words[w].parts[0]);
            // Word 4 is "träd", answered with parts[2], "tråd". Index 2 is position 3, so the
            // index and svarpos have to change together.
            const bool wrong = w == 4;
            const QString answer = QString::fromUtf8(e.words[w].parts[wrong ? 2 : 0]);
            exec(db,
                 QStringLiteral("INSERT INTO zesvar (reslogid, visat, rattpos, rattsvar, svarpos, "
                                "elevsvar, feltypid, "
                                "vistid, beslutstid, f4, f5, felbokstav) VALUES (:r, :v, 1, :rs, "
                                ":sp, :es, :ft, 600, "
                                "900, 0, :f5, :fb)"),
                 {{":r", reslog},
                  {":v", QString::fromUtf8(e.words[w].helord)},
                  {":rs", right},
                  {":sp", wrong ? 3 : 1},
                  {":es", answer},
                  {":ft", wrong ? 1 : 0},
                  {":f5", wrong ? 1 : 0},
                  {":fb", wrong ? 1 : 0}});
        }
    }
    // The log table names the students as 0 and 1, so their order in this list matters.
    addProgressLogs(db, exercises(), exerciseIds, {students[0], students[1]}, now);
    exec(db,
         QStringLiteral("INSERT INTO meddelanden (elevid, frananv, medtext, skickatnar, visat) "
                        "VALUES (:e, :f, :t, :d, 0)"),
         {{":e", students[0]},
          {":f", teacher1},
          {":t", QStringLiteral("Bra jobbat med stavningen! Fortsätt med sj-ljudet.")},
          {":d", toDatabase(now.addDays(-1))}});
    // Sent by the student, so elevid and frananv are the same account; in the teacher's message
    // above they differ.
    exec(db,
         QStringLiteral("INSERT INTO meddelanden (elevid, frananv, medtext, skickatnar, visat) "
                        "VALUES (:e, :f, :t, :d, 0)"),
         {{":e", students[1]},
          {":f", students[1]},
          {":t", QStringLiteral("Jag är klar med sj-ljudet. Kan jag få fler övningar?")},
          {":d", toDatabase(now.addDays(-2))}});
    // The files are written after the commit, so they are not made for a school that failed to be
    // stored. An error while writing them leaves the school in place, and a new call is then
    // refused because licens has a row.
    tx.commit();

    DemoResult r;
    // The issuer ends up as skapadav in the record: the administrator for the first two files, the
    // first teacher for the student's.
    r.administratorFile = writeCredential(accounts, adminLogin.loginId, admin, outFolder,
                                          QStringLiteral("administrator.idf"));
    r.teacherFile = writeCredential(accounts, teacherLogin.loginId, admin, outFolder,
                                    QStringLiteral("larare.idf"));
    r.studentFile = writeCredential(accounts, studentLogin.loginId, teacher1, outFolder,
                                    QStringLiteral("elev.idf"));
    return r;
}

} // namespace orvia::server

/*
 * Drives the pages where teachers and administrators manage accounts, and judges the credentials
 * they hand out by logging in with them. A test starts a server, with a blob store beside it where
 * login codes are involved, logs a program in, and presses the page's buttons while queued answers
 * and timers deal with the dialogs those presses open. The files saved on the way are then tried
 * in further programs, so that a retired secret is seen to fail and a new one to work. Pages,
 * datasets and server share one state, so the steps within a test build on each other and cannot
 * be reordered.
 */
#include "admin/admintexts.h"
#include "admin/credentialissuer.h"
#include "admin/newteacherdialog.h"
#include "admin/televkontonframe.h"
#include "admin/thanteralarareframe.h"
#include "admin/tsparaelevinloggform.h"
#include "app/login/logintexts.h"
#include "app/login/taktiverakodform.h"
#include "app/session/session.h"
#include "app/thuvudform.h"
#include "azurite.h"
#include "common/logincode.h"
#include "common/soundcontainer.h"
#include "data/tclientmodule1.h"
#include "pdftext.h"
#include "platform/blob/blobclient.h"
#include "platform/net/servermethodsclient.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/recordings/soundnames.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvia;
using orvia::dataset::Dataset;
using orvia::testing::Azurite;
using orvia::testing::TestProgram;
using orvia::testing::TestServer;

namespace {

// Both values go into the programs' settings and are used again by the tests, to decode a code and
// to type the lock, so the two sides cannot drift apart.
const QString kKey = QStringLiteral("TestKodNyckel15");
const QString kLock = QStringLiteral("orvlas");

// The save dialog answers with the suggested name in a folder of the test.
class SaveInto final : public LoginFileDialogs {
public:
    explicit SaveInto(QString folder) : m_folder(std::move(folder)) {}
    QString chooseFileToSave(QWidget *, const QString &suggestedName) override
    {
        // The same suggested name gives the same path each time, even when the file exists. The
        // renewal checks rely on this: the new file has to land on the old one.
        return QDir(m_folder).filePath(suggestedName);
    }
    QString chooseFolder(QWidget *, const QString &) override { return m_folder; }

private:
    QString m_folder;
};

// Does nothing unless the variable is set, so ordinary runs write no pictures.
void saveShot(QWidget *w, const char *name)
{
    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
}

// Searches the whole tree below `w`, not just its direct children. A miss is recorded with the
// name that was looked for before null is returned, so the log tells which widget was gone.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs `act` on the issuing dialog once it is showing, then closes it. The server's requests
// run timers while they wait, so a plain zero timer could fire before the dialog opens.
void whenIssuing(admin::TSparaElevInloggForm *dialog, std::function<void()> act)
{
    // The dialog owns the timer and is also the connection's context, so nothing fires once the
    // dialog is destroyed. Until the dialog is visible, each tick returns and the next one tries
    // again 10 ms later.
    auto *timer = new QTimer(dialog);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, dialog, [timer, dialog, act = std::move(act)] {
        if (!dialog->isVisible())
            return;
        // Stopped before `act` runs, because a click in `act` may run the event loop and would
        // otherwise let the timer start `act` a second time.
        timer->stop();
        // Deletion has to be deferred: this code is running from the timer's own signal.
        timer->deleteLater();
        act();
        // Closing the dialog lets the click that opened it return. Callers therefore arm this
        // function first and click afterwards, and can read what `act` collected on the next line.
        dialog->reject();
    });
    timer->start();
}

// A program of its own that logs in with a file; its role, or -1 when the login failed.
int roleAfterLogin(const TestServer &server, const QString &file,
                   const std::function<void(ClientSettings &)> &adjust, QString *name = nullptr)
{
    // A fresh program each time, so the result rests on the file alone and not on a session
    // already open. It is closed again on return.
    TestProgram other(server, adjust);
    if (!other.logIn(file))
        return -1;
    // Written only after a successful login; after a failure the caller's string keeps its earlier
    // value.
    if (name)
        *name = other.program().clientModule().dataset(u"MinaAnvUppgCDS")->text(u"namn");
    // In these tests 0 is a student, 1 a teacher and 2 an administrator, so -1 cannot be mistaken
    // for a role.
    return other.program().session().role;
}

} // namespace

// A teacher gives a free account to a student and issues a login code; another program with a
// home folder of its own activates it and logs in as the student. A renewal then retires the
// code and every earlier file. With ORVIA_SCREENSHOTS set, the page and the dialog are saved.
TEST(LoginAccounts, ACodeFromTheTeacherLogsTheStudentInUntilTheSecretIsRenewed)
{
    // The store has to be up before the server, whose configuration carries its endpoint and
    // account.
    Azurite azurite;
    ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
    TestServer::Options options;
    options.extraConfig =
        QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
            .arg(azurite.endpoint(), Azurite::account(), QString::fromLatin1(Azurite::key()));
    TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // Handed to each program in this test, so that teacher and student agree on the store and on
    // the key that makes and reads a code.
    const auto adjust = [&](ClientSettings &s) {
        s.soundStoreUrl = azurite.endpoint();
        s.soundStoreAccount = Azurite::account();
        s.codeCipherKey = kKey;
        s.lockCode = kLock;
    };

    TestProgram teacher(server, adjust);
    ASSERT_TRUE(teacher.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    OrviaProgram &program = teacher.program();
    ASSERT_EQ(program.session().role, 1);
    QTemporaryDir files;
    program.setLoginFileDialogs(std::make_unique<SaveInto>(files.path()));
    THuvudForm &window = program.mainWindow();
    window.pages()->setCurrentWidget(window.page(QStringLiteral("ElevInloggPage")));
    admin::TElevKontonFrame &page = program.studentAccountsPage();
    admin::TSparaElevInloggForm *dialog = page.issuingDialog();
    Dataset *accounts = program.clientModule().dataset(u"MinaElevInloggCDS");
    // Drops what the login may have shown, so that later checks see only messages from the steps
    // below.
    teacher.dialogs.clear();

    // The free account, and the student still without one.
    ASSERT_TRUE(accounts->locate(u"anvid", QVariant()));
    auto *combo = child<QComboBox>(&page, "KontoElevCombo");
    auto *issue = child<QPushButton>(&page, "SparaInloggBtn");
    // A free account offers the choice of student and nothing to issue. Once a student is chosen
    // the two swap, which is checked again below.
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_FALSE(issue->isEnabled());
    EXPECT_EQ(child<QLabel>(&page, "ValjElevLab")->text(), texts::admin::chooseStudent);
    // Found by the start of the text, as an item may say more than the name. If she is not listed
    // the index stays -1 and the assertion after the loop stops the test.
    int vera = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(QStringLiteral("Vera Ny")))
            vera = i;
    }
    ASSERT_GE(vera, 0);
    const QString tempFolder = program.environment().tempFolder;

    // Choosing her gives her the account and opens the dialog, where "Skapa kod" makes the code.
    QStringList issued;
    // Starts as true, the wrong answer, so the check below fails if the dialog never came up and
    // the function never ran.
    bool codeButtonAfter = true;
    whenIssuing(dialog, [&] {
        EXPECT_FALSE(child<QPushButton>(dialog, "KopieraBtn")->isEnabled());
        QTest::mouseClick(child<QPushButton>(dialog, "SkapaKodBtn"), Qt::LeftButton);
        // The box holds three lines: a heading, whom the code is for, and the code itself, which
        // is read later as issued[2].
        issued = dialog->textBox()->toPlainText().split(u'\n');
        codeButtonAfter = dialog->createCodeButton()->isEnabled();
        EXPECT_TRUE(dialog->copyButton()->isEnabled());
        saveShot(dialog, "issuing-dialog.png");
    });
    combo->setCurrentIndex(vera);
    // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it. The call returns after the dialog has been closed.
    Q_EMIT combo->activated(vera);
    ASSERT_EQ(issued.size(), 3) << issued.join(u'|').toStdString();
    EXPECT_EQ(issued[0], QStringLiteral("Orvia Programmen"));
    EXPECT_EQ(issued[1], QStringLiteral("Aktiveringskod för Vera Ny:"));
    EXPECT_FALSE(codeButtonAfter); // once per showing
    EXPECT_EQ(accounts->text(u"namn"), QStringLiteral("Vera Ny"));
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(issue->isEnabled());
    EXPECT_EQ(child<QLabel>(&page, "ValjElevLab")->text(),
              texts::admin::accountTakenBy(QStringLiteral("Vera Ny")));
    // The secret left no copy behind.
    EXPECT_TRUE(QDir(tempFolder).entryList({QStringLiteral("*.idf")}, QDir::Files).isEmpty());
    // The code decodes to a place, not to the credentials: container, slash, file name. A code
    // that cannot be decoded becomes an empty string and fails the comparison below.
    const QString code = issued[2];
    const QString location = LoginCode::decode(code, kKey).value_or(QString());
    // Lower case, since blob container names allow no capitals.
    const QString own = program.session().egencontainer.toLower();
    const QString codeFile = admin::CredentialIssuer::codeFileName(accounts->text(u"inloggid"),
                                                                   accounts->text(u"loginguid"));
    EXPECT_EQ(location, own + u'/' + codeFile);
    saveShot(&window, "student-accounts-page.png");

    // An anonymous reader reaches the exact file, but cannot list or inspect the container.
    net::HttpClient &http = program.clientModule().http();
    // The baseline for the refusals below: without a 200 here, they could just as well come from a
    // store that answers nobody.
    EXPECT_EQ(http.get(blob::publicBlobUrl(azurite.endpoint(), own, codeFile)).status, 200);
    for (const QString &query :
         {QStringLiteral("?restype=container&comp=list"), QStringLiteral("?restype=container"),
          QStringLiteral("?comp=list")}) {
        const net::HttpResponse r = http.get(QUrl(azurite.endpoint() + u'/' + own + query));
        EXPECT_NE(r.status, 200) << query.toStdString();
        // The status alone would not do; the file's name must not slip out in the body of the
        // refusal either.
        EXPECT_FALSE(r.body.contains(codeFile.toUtf8())) << query.toStdString();
    }
    EXPECT_NE(http.get(QUrl(azurite.endpoint() + QStringLiteral("?comp=list"))).status, 200);

    // A second program, in a home of its own, activates the code and logs in as Vera.
    {
        TestProgram student(server, adjust);
        OrviaProgram &p = student.program();
        // The form is built by hand from the second program's own parts, so what it stores ends up
        // in that program's home and not in the teacher's.
        TAktiveraKodForm form({kKey, azurite.endpoint(), &p.environment(), &p.clientModule().http(),
                               &p.loginFiles(), &student.dialogs});
        form.show();
        // A pasted code often brings a line break along; the button has to accept it all the same.
        form.codeBox()->setPlainText(code + QStringLiteral("\n"));
        ASSERT_TRUE(form.activateButton()->isEnabled());
        form.activate();
        ASSERT_FALSE(student.dialogs.texts().isEmpty());
        EXPECT_EQ(student.dialogs.texts().first(),
                  texts::activated(QStringLiteral("Vera Ny@") + program.session().markn));
        // Activation only puts the login in place. The startup sequence is what logs in with it,
        // and the role and name below show whose it was.
        p.runStartupSequence();
        p.sessionControl().stopKeepAlive();
        EXPECT_EQ(p.session().role, 0);
        EXPECT_EQ(p.clientModule().dataset(u"MinaAnvUppgCDS")->text(u"namn"),
                  QStringLiteral("Vera Ny"));
    }

    // A credential file from the dialog, kept aside to try after the renewal.
    whenIssuing(dialog, [&] {
        QTest::mouseClick(child<QPushButton>(dialog, "SparaFilBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(issue, Qt::LeftButton);
    // The folder was empty before, so the single match is the file just saved, whatever it is
    // called.
    const QStringList saved = QDir(files.path()).entryList({QStringLiteral("*.idf")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(teacher.dialogs.texts().last(), texts::admin::needsCopy(QStringLiteral("Vera Ny")));
    // The name does not end in .idf, so the copy stays out of the listings below, which count
    // files by that ending.
    const QString oldFile = QDir(files.path()).filePath(QStringLiteral("old.idf.keep"));
    ASSERT_TRUE(QFile::copy(QDir(files.path()).filePath(saved[0]), oldFile));

    // The renewal behind the lock: a new secret, the old code file gone, a new file in place of
    // the old one.
    const QString oldGuid = accounts->text(u"loginguid");
    // Typing the lock is what opens the renewal button; the checks further down see the box
    // emptied and the button closed again after use.
    QTest::keyClicks(child<QLineEdit>(&page, "NollStallPwEdit"), kLock);
    // The answer is queued before the click, because the question is asked and answered while the
    // click is still running.
    teacher.dialogs.answerNext(true);
    whenIssuing(dialog, [&] {
        QTest::mouseClick(child<QPushButton>(dialog, "SparaFilBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&page, "BytNyckelBtn"), Qt::LeftButton);
    // The question is next to last, as saving the new file shows its own message after it. With
    // five messages shown it would be at index 3.
    EXPECT_EQ(teacher.dialogs.shown().at(teacher.dialogs.shown().size() - 2).text,
              texts::admin::renewQuestionTeacher(QStringLiteral("Vera Ny")));
    EXPECT_NE(accounts->text(u"loginguid"), oldGuid);
    EXPECT_FALSE(accounts->text(u"loginguid").isEmpty());
    // This name was built from the old loginguid. The record already holds the new one, so the
    // name has to be the one kept from before.
    EXPECT_EQ(http.head(blob::publicBlobUrl(azurite.endpoint(), own, codeFile)).status, 404);
    // The same list as before means the new file replaced the old under one name: no second file
    // appeared, and none vanished.
    EXPECT_EQ(QDir(files.path()).entryList({QStringLiteral("*.idf")}, QDir::Files), saved);
    EXPECT_TRUE(child<QLineEdit>(&page, "NollStallPwEdit")->text().isEmpty());
    EXPECT_FALSE(child<QPushButton>(&page, "BytNyckelBtn")->isEnabled());

    QString name;
    // Anything but a student's role passes. The usual result is -1, for a login that failed.
    EXPECT_NE(roleAfterLogin(server, oldFile, adjust), 0);
    // The same path as the first file, now with the new secret in it. Together with the line above
    // it shows that the secret decides, not the name.
    EXPECT_EQ(roleAfterLogin(server, QDir(files.path()).filePath(saved[0]), adjust, &name), 0);
    EXPECT_EQ(name, QStringLiteral("Vera Ny"));

    // The old code no longer activates anything.
    {
        TestProgram late(server, adjust);
        OrviaProgram &p = late.program();
        TAktiveraKodForm form({kKey, azurite.endpoint(), &p.environment(), &p.clientModule().http(),
                               &p.loginFiles(), &late.dialogs});
        form.show();
        form.codeBox()->setPlainText(code);
        form.activate();
        // The whole list is compared, so the refusal must be the only message.
        EXPECT_EQ(late.dialogs.texts(), QStringList{texts::codeInvalid});
    }

    // Freeing the account takes its new code's file out of the store.
    whenIssuing(dialog, [&] {
        QTest::mouseClick(child<QPushButton>(dialog, "SkapaKodBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(issue, Qt::LeftButton);
    // Worked out anew, because the renewal changed the loginguid that is part of the name.
    const QString newCodeFile = admin::CredentialIssuer::codeFileName(accounts->text(u"inloggid"),
                                                                      accounts->text(u"loginguid"));
    // The file has to be there first, or the 404 after the freeing would prove nothing.
    ASSERT_EQ(http.head(blob::publicBlobUrl(azurite.endpoint(), own, newCodeFile)).status, 200);
    // Kept because another data module has to find this same account below, when it no longer has
    // a student to be found by.
    const QString loginid = accounts->text(u"inloggid");
    QTest::keyClicks(child<QLineEdit>(&page, "NollStallPwEdit"), kLock);
    teacher.dialogs.answerNext(true);
    QTest::mouseClick(child<QPushButton>(&page, "NollStallKontotBtn"), Qt::LeftButton);
    EXPECT_EQ(teacher.dialogs.texts().last(),
              texts::admin::freeQuestionTeacher(QStringLiteral("Vera Ny")));
    // An account without anvid is a free one. The student goes back to the list of those who can
    // be given an account, checked below.
    EXPECT_TRUE(accounts->isNull(u"anvid"));
    EXPECT_EQ(http.head(blob::publicBlobUrl(azurite.endpoint(), own, newCodeFile)).status, 404);
    EXPECT_TRUE(program.clientModule()
                    .dataset(u"GetLoginEleverCDS")
                    ->locate(u"namn", QStringLiteral("Vera Ny")));

    // The administrator hands the free account to another teacher meanwhile: the renewal is
    // refused, and no dialog hands out the credentials the account had.
    {
        // A connection of its own, so the teacher's program is not told and still shows the
        // account as hers when the button is pressed.
        auto office = orvia::testing::dataModuleFor(server, QStringLiteral("administrator.idf"));
        Dataset *all = office->dataset(u"AdmElevInloggCDS");
        Dataset *others = office->dataset(u"AdmGetLicLarareCDS");
        all->open();
        others->open();
        ASSERT_TRUE(all->locate(u"inloggid", loginid));
        ASSERT_TRUE(others->locate(u"namn", QStringLiteral("Per Pedagog")));
        all->edit();
        all->setValue(u"tillhorlarare", others->value(u"anvid"));
        all->post();
        // Posting changes only the local copy; this call sends it to the server. Any error count
        // above 0 would leave the account where it was and the refusal below untested.
        ASSERT_EQ(all->applyUpdates(0), 0);
    }
    bool dialogShown = false;
    whenIssuing(dialog, [&] { dialogShown = true; });
    QTest::keyClicks(child<QLineEdit>(&page, "NollStallPwEdit"), kLock);
    teacher.dialogs.answerNext(true);
    QTest::mouseClick(child<QPushButton>(&page, "BytNyckelBtn"), Qt::LeftButton);
    EXPECT_EQ(teacher.dialogs.texts().last(), texts::admin::renewFailed);
    // The helper looks every 10 ms, so 30 ms gives it about three chances to see a dialog that
    // opened after all.
    QTest::qWait(30);
    EXPECT_FALSE(dialogShown);
}

// The administrator saves a teacher's credential file from the teachers' side of the page, and
// that file logs the teacher in; a student account's renewal retires its old file and the file
// behind its login code; a name of three characters is saved.
TEST(LoginAccounts, TheAdministratorIssuesATeacherFileThatLogsIn)
{
    Azurite azurite;
    ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
    TestServer::Options options;
    options.extraConfig =
        QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
            .arg(azurite.endpoint(), Azurite::account(), QString::fromLatin1(Azurite::key()));
    TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // Only the lock is needed: no code is made in the dialog here, as the code's file is put into
    // the store directly.
    const auto adjust = [&](ClientSettings &s) { s.lockCode = kLock; };
    TestProgram administrator(server, adjust);
    ASSERT_TRUE(administrator.logIn(server.credentialFile(QStringLiteral("administrator.idf"))));
    OrviaProgram &program = administrator.program();
    ASSERT_EQ(program.session().role, 2);
    QTemporaryDir files;
    program.setLoginFileDialogs(std::make_unique<SaveInto>(files.path()));
    THuvudForm &window = program.mainWindow();
    window.pages()->setCurrentWidget(window.page(QStringLiteral("LararInloggPage")));
    admin::THanteraLarareFrame &page = program.teachersPage();
    Dataset *logins = program.clientModule().dataset(u"AdmLararInloggCDS");
    Dataset *teachers = program.clientModule().dataset(u"AdmLicLarareCDS");
    administrator.dialogs.clear();

    // Labels are compared with the datasets' own counts instead of fixed numbers, so the
    // demonstration data can grow without breaking the test.
    EXPECT_EQ(child<QLabel>(&page, "AntLarareLabel")->text(),
              texts::admin::count(teachers->recordCount()));
    EXPECT_EQ(
        child<QLabel>(&page, "AntElevkontonLabel")->text(),
        texts::admin::count(program.clientModule().dataset(u"AdmElevInloggCDS")->recordCount()));
    // Moving in the teachers' grid moves the teacher record with it.
    ASSERT_TRUE(logins->locate(u"namn", QStringLiteral("Per Pedagog")));
    // The buttons and fields below act on the current record, so both datasets must stand on the
    // same person.
    EXPECT_EQ(teachers->integer(u"anvid"), logins->integer(u"anvid"));
    EXPECT_EQ(child<QLineEdit>(&page, "NamnDBEdit")->text(), QStringLiteral("Per Pedagog"));
    saveShot(&window, "teachers-page.png");

    // This button saves at once without the issuing dialog, so no helper is armed for it.
    QTest::mouseClick(child<QPushButton>(&page, "LarareSparaFilBtn"), Qt::LeftButton);
    const QStringList saved = QDir(files.path()).entryList({QStringLiteral("*.idf")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0], admin::CredentialIssuer::proposedFileName(QStringLiteral("Per Pedagog"),
                                                                  program.session().markn,
                                                                  logins->text(u"inloggid")));
    EXPECT_EQ(administrator.dialogs.texts(),
              QStringList{texts::admin::needsCopy(QStringLiteral("Per Pedagog"))});
    QString name;
    EXPECT_EQ(roleAfterLogin(server, QDir(files.path()).filePath(saved[0]), adjust, &name), 1);
    EXPECT_EQ(name, QStringLiteral("Per Pedagog"));

    // A student account renewed behind the lock: the new file logs in, the old one no more.
    Dataset *studentAccounts = program.clientModule().dataset(u"AdmElevInloggCDS");
    ASSERT_TRUE(studentAccounts->locate(u"beskrivning", QStringLiteral("Elevkonto 1")));
    const QString student = studentAccounts->text(u"namn");
    QTest::mouseClick(child<QPushButton>(&page, "ElevAktFilBtn"), Qt::LeftButton);
    // The path is worked out instead of listed, because the folder already holds the teacher's
    // file.
    const QString studentFile =
        QDir(files.path())
            .filePath(admin::CredentialIssuer::proposedFileName(
                student, program.session().markn, studentAccounts->text(u"inloggid")));
    // Copied before the renewal, which writes the new credentials over the original.
    const QString oldFile = files.filePath(QStringLiteral("old.keep"));
    ASSERT_TRUE(QFile::copy(studentFile, oldFile));
    // A code the managing teacher issued earlier: its file is in the teacher's container.
    Dataset *pickList = program.clientModule().dataset(u"AdmGetLicLarareCDS");
    // Moves the pick list to the teacher who manages the account, as the container's name is
    // derived from that teacher's anvid and not from the student's.
    ASSERT_TRUE(pickList->locate(u"anvid", studentAccounts->value(u"tillhorlarare")));
    const QString teacherContainer = soundContainerOf(pickList->integer(u"anvid"));
    const QString codeFile = LoginCode::codeFileName(studentAccounts->text(u"inloggid"),
                                                     studentAccounts->text(u"loginguid"));
    // The content does not matter here; only the file's presence before the renewal and its
    // absence after are looked at.
    ASSERT_TRUE(azurite.publish(teacherContainer, codeFile, "credential"));
    const QUrl codeUrl = blob::publicBlobUrl(azurite.endpoint(), teacherContainer, codeFile);
    ASSERT_EQ(program.clientModule().http().head(codeUrl).status, 200);
    QTest::keyClicks(child<QLineEdit>(&page, "NollStallPwEdit"), kLock);
    administrator.dialogs.answerNext(true);
    QTest::mouseClick(child<QPushButton>(&page, "BytNyckelBtn"), Qt::LeftButton);
    EXPECT_EQ(administrator.dialogs.texts().last(), texts::admin::needsCopy(student));
    EXPECT_EQ(roleAfterLogin(server, studentFile, adjust, &name), 0);
    EXPECT_EQ(name, student);
    EXPECT_NE(roleAfterLogin(server, oldFile, adjust), 0);
    EXPECT_EQ(program.clientModule().http().head(codeUrl).status, 404);

    // Three characters are enough for a name; it reaches both lists.
    auto *nameEdit = child<QLineEdit>(&page, "NamnDBEdit");
    // With everything selected, the typing replaces the old name. Otherwise the three letters
    // would be added to it.
    nameEdit->selectAll();
    QTest::keyClicks(nameEdit, QStringLiteral("Per"));
    QTest::mouseClick(child<QPushButton>(&page, "SparaCDSBtn"), Qt::LeftButton);
    // No change left waiting means that the server took the name.
    EXPECT_EQ(teachers->changeCount(), 0);
    ASSERT_TRUE(logins->locate(u"namn", QStringLiteral("Per")));
    EXPECT_EQ(teachers->text(u"namn"), QStringLiteral("Per"));
}

// The demonstration school's administrator logged in on "Lärare och Inloggningskonton", files
// saved into a folder of the test.
class AtTheAdministratorsPage : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can count on a
    // logged-in administrator.
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error().toStdString();
        // Made here and not with the members, since the server must be known to run first.
        administrator = std::make_unique<TestProgram>(server, adjust);
        ASSERT_TRUE(
            administrator->logIn(server.credentialFile(QStringLiteral("administrator.idf"))));
        program().setLoginFileDialogs(std::make_unique<SaveInto>(files.path()));
        THuvudForm &window = program().mainWindow();
        window.pages()->setCurrentWidget(window.page(QStringLiteral("LararInloggPage")));
    }
    // Usable only after the setup has made the program; the pointer is empty until then.
    OrviaProgram &program() { return administrator->program(); }
    admin::THanteraLarareFrame &page() { return program().teachersPage(); }

    // Declared before the program and so destroyed after it: the program can still reach the
    // server while it closes.
    TestServer server;
    const std::function<void(ClientSettings &)> adjust = [](ClientSettings &s) {
        s.lockCode = kLock;
    };
    std::unique_ptr<TestProgram> administrator;
    QTemporaryDir files;
};

// The administrator adds a teacher from the page, within the licence, hands over her file, and
// retires her again; a teacher who still has students stays.
TEST_F(AtTheAdministratorsPage, AddsATeacherWhoLogsInAndIsRetiredWithinTheLicence)
{
    OrviaProgram &program = this->program();
    admin::THanteraLarareFrame &page = this->page();
    TestProgram &administrator = *this->administrator;
    Dataset *logins = program.clientModule().dataset(u"AdmLararInloggCDS");
    // The counts below are relative to this. With 3 teachers at the start the limit becomes 4:
    // Nora makes 4, the next is refused at 4, retiring Nora gives 3, and the last one makes 4
    // again.
    const int teachersBefore = logins->recordCount();
    {
        // The licence has room for one more.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("licence"));
        db.setDatabaseName(server.databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec(QStringLiteral("UPDATE licens SET maxlarare = %1").arg(teachersBefore + 1)));
    }
    // Outside the block on purpose: Qt wants the database and query objects gone before their
    // connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("licence"));

    const auto addTeacher = [&](const QString &name) {
        // Queued before the click, because the click does not return while the modal dialog is
        // open; the dialog's own event loop runs this. The name is captured by value since it is
        // used later.
        QTimer::singleShot(0, [name] {
            auto *dialog =
                qobject_cast<admin::NewTeacherDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog) << "no Ny lärare dialog";
            EXPECT_FALSE(dialog->addButton()->isEnabled()) << "a nameless teacher can be added";
            QTest::keyClicks(dialog->nameEdit(), name);
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&page, "NyLarareBtn"), Qt::LeftButton);
    };
    administrator.dialogs.clear();
    addTeacher(QStringLiteral("Nora Ny"));
    EXPECT_EQ(administrator.dialogs.texts(),
              QStringList{texts::admin::teacherAdded(QStringLiteral("Nora Ny"))});
    EXPECT_EQ(logins->recordCount(), teachersBefore + 1);
    // The next click saves a file for whoever the grid stands on, so a wrong row would hand out
    // another teacher's credentials.
    ASSERT_EQ(logins->text(u"namn"), QStringLiteral("Nora Ny")) << "the grid is not on her";
    EXPECT_EQ(child<QLabel>(&page, "AntLarareLabel")->text(),
              texts::admin::count(teachersBefore + 1));
    QTest::mouseClick(child<QPushButton>(&page, "LarareSparaFilBtn"), Qt::LeftButton);
    const QStringList saved = QDir(files.path()).entryList({QStringLiteral("*.idf")}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    // Tried twice: it logs in now, and must fail once she is retired.
    const QString noraFile = QDir(files.path()).filePath(saved[0]);
    EXPECT_EQ(roleAfterLogin(server, noraFile, adjust), 1);

    // Past the licence the server's reason is shown and nobody is added.
    administrator.dialogs.clear();
    addTeacher(QStringLiteral("Per Till"));
    ASSERT_EQ(administrator.dialogs.texts().size(), 1);
    EXPECT_TRUE(administrator.dialogs.texts()[0].startsWith(QStringLiteral("Licensen gäller för")))
        << administrator.dialogs.texts()[0].toStdString();
    EXPECT_EQ(logins->recordCount(), teachersBefore + 1);
    // A refused teacher must not stay behind as a waiting change, which the next save would send
    // again.
    EXPECT_EQ(program.clientModule().dataset(u"AdmLicLarareCDS")->changeCount(), 0);

    // A teacher with students stays; Nora, who has none, goes.
    ASSERT_TRUE(logins->locate(u"namn", QStringLiteral("Lena Lärare")));
    administrator.dialogs.clear();
    administrator.dialogs.answerNext(true);
    QTest::mouseClick(child<QPushButton>(&page, "AvslutaLarareBtn"), Qt::LeftButton);
    // Two messages: the question, answered yes, and then the server's refusal at index 1.
    ASSERT_EQ(administrator.dialogs.texts().size(), 2);
    EXPECT_TRUE(administrator.dialogs.texts()[1].contains(QStringLiteral("fortfarande elever")));
    EXPECT_EQ(logins->recordCount(), teachersBefore + 1);

    ASSERT_TRUE(logins->locate(u"namn", QStringLiteral("Nora Ny")));
    administrator.dialogs.clear();
    administrator.dialogs.answerNext(true);
    QTest::mouseClick(child<QPushButton>(&page, "AvslutaLarareBtn"), Qt::LeftButton);
    // Only the question this time, so the retirement went through without complaint.
    EXPECT_EQ(administrator.dialogs.texts(),
              QStringList{texts::admin::retireQuestion(QStringLiteral("Nora Ny"))});
    EXPECT_EQ(logins->recordCount(), teachersBefore);
    EXPECT_FALSE(logins->locate(u"namn", QStringLiteral("Nora Ny")));
    // Exactly -1: the login itself fails, not merely the teacher's role.
    EXPECT_EQ(roleAfterLogin(server, noraFile, adjust), -1);
    // Her place in the licence is free again.
    addTeacher(QStringLiteral("Per Till"));
    EXPECT_EQ(logins->recordCount(), teachersBefore + 1);
}

// The administrator takes a student's data out from the page: the same three files as the
// operator's command; a teacher may not.
TEST_F(AtTheAdministratorsPage, TakesAStudentsDataOut)
{
    OrviaProgram &program = this->program();
    admin::THanteraLarareFrame &page = this->page();
    TestProgram &administrator = *this->administrator;
    Dataset *accounts = program.clientModule().dataset(u"AdmElevInloggCDS");
    ASSERT_TRUE(accounts->locate(u"namn", QStringLiteral("Alva Andersson")));
    // The number is what the export, the audit log and the server call below know her by.
    const int alva = accounts->integer(u"anvid");
    administrator.dialogs.clear();
    QTest::mouseClick(child<QPushButton>(&page, "ElevExportBtn"), Qt::LeftButton);

    // Built with the same function and date as the page uses, inside the folder that the save
    // dialog answers with.
    const QString folder = QDir(files.path())
                               .filePath(texts::admin::exportFolderName(
                                   QStringLiteral("Alva Andersson"), QDate::currentDate()));
    EXPECT_EQ(administrator.dialogs.texts(),
              QStringList{texts::admin::studentExported(QStringLiteral("Alva Andersson"),
                                                        QDir::toNativeSeparators(folder))});
    QFile json(QDir(folder).filePath(QStringLiteral("student.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    // Unreadable JSON gives an empty object, so the checks below fail on missing values instead of
    // crashing.
    const QJsonObject data = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(data[QStringLiteral("student")][QStringLiteral("anvid")].toInt(), alva);
    EXPECT_FALSE(data[QStringLiteral("results")].toArray().isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("README.md"))));
    EXPECT_TRUE(orvia::testing::pdfText(QDir(folder).filePath(QStringLiteral("results.pdf")))
                    .contains(QStringLiteral("Resultatloggar - Alva Andersson")));
    // A free account has nobody to export.
    ASSERT_TRUE(accounts->locate(u"beskrivning", QStringLiteral("Reservkonto")));
    EXPECT_FALSE(child<QPushButton>(&page, "ElevExportBtn")->isEnabled());

    // The export is a read of her data in the audit log (written within 200 ms).
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("audit"));
        db.setDatabaseName(server.databasePath());
        ASSERT_TRUE(db.open());
        // True only at exactly one row: none yet means wait on, and an export logged twice never
        // passes.
        const auto logged = [&] {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT COUNT(*) FROM granskning WHERE dataset = "
                                         "'ElevExport' AND elev = %1")
                              .arg(alva)) &&
                   q.next() && q.value(0).toInt() == 1;
        };
        // Asks again until the row is there, for 5 seconds at most, and keeps events running
        // meanwhile.
        EXPECT_TRUE(QTest::qWaitFor(logged, 5000));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("audit"));

    // A teacher may not.
    TestProgram teacher(server, adjust);
    ASSERT_TRUE(teacher.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
    // The server method is called directly, past the pages a teacher is shown, so the refusal has
    // to come from the server and not from a hidden button.
    try {
        teacher.program().clientModule().serverMethods().ElevExport(alva);
        ADD_FAILURE() << "a teacher took a student's data out";
    } catch (const std::exception &e) {
        // The reason is checked too, so that a lost connection or another error does not pass for
        // a refusal.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("administratör")))
            << e.what();
    }
}

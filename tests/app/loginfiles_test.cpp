#include "app/clientenvironment.h"
#include "app/login/loginfiles.h"
#include "app/login/logintexts.h"
#include "app/login/tvaljloginform.h"
#include "common/checkvalue.h"
#include "common/credentials.h"
#include "common/dataset/datapacket.h"
#include "common/error.h"
#include "data/tclientmodule1.h"
#include "platform/ui/scripteddialogservice.h"

#include <QApplication>
#include <QFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

// Makes a credential whose check code fits its fields. The guid follows from the login id, so two
// credentials for one id differ only in name. The display name joins person and school, as in Anna
// Ek@Orvia demoskola.
Credential credential(const QString &loginid, const QString &name)
{
    Credential c;
    c.loginid = loginid;
    c.guid = QStringLiteral("guid-of-") + loginid;
    c.skapad = QStringLiteral("2026-12-01 10:00:00");
    c.skapadav = QStringLiteral("2");
    c.mittnamn = Credential::displayName(name, QStringLiteral("Orvia demoskola"));
    // Computed last, because the code covers loginid, guid and mittnamn. Changing one of them
    // afterwards leaves a code that no longer fits, which is how a test below forges a credential.
    c.chkkod = Credential::checkCodeOf(c.loginid, c.guid, c.mittnamn);
    return c;
}

struct Fixture {
    QTemporaryDir root;
    ClientEnvironment env;
    TClientModule1 module{TClientModule1::Dependencies{}};
    ui::ScriptedDialogService dialogs;
    // At this point env is still default-constructed; its paths are assigned in the constructor
    // body. LoginFiles therefore has to look at this very object later on, and the three members
    // it is given must be declared before it.
    LoginFiles files{module, env, dialogs};
    int sessionStarts = 0;

    Fixture()
    {
        SystemFacts facts;
        facts.userDataFolder = root.path();
        facts.programFolder = root.path();
        env = ClientEnvironment::build(facts);
        // The login file lies in this folder, so it is made before a test activates anything.
        env.createApplicationDataFolder();
        env.createTemporaryFolder();
        files.setStartSession([this] { ++sessionStarts; });
    }

    QString issue(const Credential &c, const QString &name)
    {
        const QString path = root.filePath(name);
        saveCredentialFile(path, issuedCredentialTable(c));
        return path;
    }

    // Reads the file on disk and not LoginCDS, so a test sees what was really saved. Each row must
    // be marked Unchanged, meaning that the login file carries no pending inserts or deletions
    // even when the activated file did.
    QList<Credential> loginFileRows() const
    {
        QList<Credential> rows;
        for (const dataset::Record &r : dataset::loadDataPacketFile(env.loginFilePath()).records) {
            EXPECT_EQ(r.state, dataset::RowState::Unchanged);
            rows.append(Credential::fromRow(r.values));
        }
        return rows;
    }
};

} // namespace

TEST(LoginFiles, ActivatingTheSameAccountTwiceKeepsOneRowAtTheEnd)
{
    Fixture f;
    const Credential anna = credential(QStringLiteral("anna"), QStringLiteral("Anna Ek"));
    const Credential per = credential(QStringLiteral("per"), QStringLiteral("Per Berg"));
    ASSERT_TRUE(f.files.activateFromFile(f.issue(anna, QStringLiteral("anna.idf"))));
    EXPECT_EQ(f.dialogs.texts().last(),
              QStringLiteral("OK!  Anna Ek@Orvia demoskola är nu aktiverad på denna dator."));
    EXPECT_EQ(f.sessionStarts, 1); // nobody was logged in
    ASSERT_TRUE(f.files.activateFromFile(f.issue(per, QStringLiteral("per.idf"))));
    // The second activation of anna drops her earlier row and appends the new one, turning anna,
    // per into per, anna.
    ASSERT_TRUE(f.files.activateFromFile(f.issue(anna, QStringLiteral("anna2.idf"))));

    const QList<Credential> rows = f.loginFileRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].loginid, QStringLiteral("per"));
    EXPECT_EQ(rows[1].loginid, QStringLiteral("anna"));

    // Byte for byte the packet of these two plain rows.
    dataset::Table expected{credentialFields(), {}};
    // The order of the two rows and their Unchanged state are part of the bytes, so both must
    // match what the activations produced.
    for (const Credential &c : {per, anna})
        expected.records.append({dataset::RowState::Unchanged, c.toRow(), {}});
    QFile file(f.env.loginFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), dataset::writeDataPacket(expected));
    // The file holds credentials, so group and others must have no read permission.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST(LoginFiles, NamesOutsideTheFilesCharacterSetStillValidate)
{
    // Names inside the set keep the codes of files already issued.
    EXPECT_EQ(Credential::checkCodeOf(QStringLiteral("a"), QStringLiteral("g"),
                                      QStringLiteral("Åsa Öberg")),
              checkValueText(QStringLiteral("agÅsa Öberg")));
    for (const QString &name : {QStringLiteral("Łukasz Nowak"), QStringLiteral("Şükrü Yılmaz"),
                                QStringLiteral("Zoë Ağca")}) {
        // A new fixture for each name starts without a login file. With a shared one, the repeated
        // login id x would leave a count of one even if a later activation had failed.
        Fixture f;
        // The code is computed from the name as given, but checked against the name as read back
        // from the file. Letters such as Ł or ğ must not make the two differ.
        const Credential c = credential(QStringLiteral("x"), name);
        EXPECT_TRUE(f.files.activateFromFile(f.issue(c, QStringLiteral("x.idf"))))
            << name.toStdString() << ": " << f.dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(f.loginFileRows().size(), 1) << name.toStdString();
    }
}

TEST(LoginFiles, AWrongCheckCodeChangesNothing)
{
    Fixture f;
    ASSERT_TRUE(f.files.activateFromFile(f.issue(
        credential(QStringLiteral("anna"), QStringLiteral("Anna")), QStringLiteral("a.idf"))));
    QFile before(f.env.loginFilePath());
    before.open(QIODevice::ReadOnly);
    const QByteArray bytes = before.readAll();

    Credential forged = credential(QStringLiteral("per"), QStringLiteral("Per"));
    // The name changes after the check code was computed, so the code still belongs to Per.
    forged.mittnamn = QStringLiteral("Någon annan@Orvia demoskola");
    // Drops the message of the successful activation, so that the comparison below sees only the
    // refusal.
    f.dialogs.clear();
    EXPECT_FALSE(f.files.activateFromFile(f.issue(forged, QStringLiteral("p.idf"))));
    EXPECT_EQ(f.dialogs.texts(), QStringList{texts::importInvalid});
    QFile after(f.env.loginFilePath());
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), bytes);

    // A file that is no packet at all is the data-packet error for the handler.
    const QString hostile = f.root.filePath(QStringLiteral("hostile.idf"));
    QFile h(hostile);
    h.open(QIODevice::WriteOnly);
    // The length 40 counts the 39 bytes written out and the literal's closing zero.
    h.write(QByteArray("\x96\x19\xe0\xbd garbage that claims to be a packet", 40));
    // Closed first so that the bytes have left the buffer when the file is read.
    h.close();
    try {
        f.files.activateFromFile(hostile);
        ADD_FAILURE() << "a hostile file was activated";
    } catch (const Error &e) {
        // An unreadable packet ends in an exception, whereas a readable file with bad credentials
        // returns false and shows a dialog. The beginning of this message is what classifyError
        // maps to LoginFileFaulty.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Mismatch in datapacket")));
    }
}

TEST(LoginFiles, FilesThatAreNoCredentialFilesGetTheLoginFileMessage)
{
    Fixture f;
    const Credential anna = credential(QStringLiteral("anna"), QStringLiteral("Anna"));
    // Renamed columns, a forged row behind a valid one, and a file far larger than any
    // credential file: each is refused with the one message, the login file untouched.
    dataset::Table renamed{credentialFields(), {{dataset::RowState::Inserted, anna.toRow(), {}}}};
    // The row itself stays valid; only the name of its first column is wrong.
    renamed.fields[0].name = QStringLiteral("anvandare");
    Credential forged = credential(QStringLiteral("per"), QStringLiteral("Per"));
    forged.chkkod = QStringLiteral("1");
    dataset::Table mixed = issuedCredentialTable(anna);
    // The valid row comes first, so merging row by row would already have taken anna in. One bad
    // row must refuse the whole file.
    mixed.records.append({dataset::RowState::Inserted, forged.toRow(), {}});
    dataset::Table many{credentialFields(), {}};
    // Each of these rows has a fitting check code, so only the amount can lead to the refusal. The
    // 3000 rows of a later test are still accepted.
    for (int i = 0; i < 20000; ++i)
        many.records.append({dataset::RowState::Unchanged,
                             credential(QStringLiteral("k%1").arg(i), QStringLiteral("K")).toRow(),
                             {}});
    for (const auto &[name, table] :
         {std::pair{"renamed", renamed}, std::pair{"mixed", mixed}, std::pair{"large", many}}) {
        const QString path = f.root.filePath(QString::fromLatin1(name) + QStringLiteral(".idf"));
        saveCredentialFile(path, table);
        f.dialogs.clear();
        EXPECT_FALSE(f.files.activateFromFile(path)) << name;
        EXPECT_EQ(f.dialogs.texts(), QStringList{texts::importInvalid}) << name;
        // Nothing was activated in this fixture before, so even a partial merge would show up as a
        // new login file.
        EXPECT_FALSE(QFile::exists(f.env.loginFilePath())) << name;
    }
}

TEST(LoginFiles, RowsMarkedDeletedAreNoAccounts)
{
    // A file saved with its change log: anna inserted, per deleted. The activation and the
    // login-file loader see the same accounts, anna alone; a file of deleted rows only is none.
    Fixture f;
    const Credential anna = credential(QStringLiteral("anna"), QStringLiteral("Anna"));
    const Credential per = credential(QStringLiteral("per"), QStringLiteral("Per"));
    dataset::Table withDeleted = issuedCredentialTable(anna);
    withDeleted.records.append({dataset::RowState::Deleted, per.toRow(), {}});
    const QString path = f.root.filePath(QStringLiteral("logg.idf"));
    saveCredentialFile(path, withDeleted);

    dataset::Dataset loader;
    loader.loadFromFile(path);
    // Two records are stored, but the deleted one is not counted.
    EXPECT_EQ(loader.recordCount(), 1);
    ASSERT_TRUE(f.files.activateFromFile(path));
    const QList<Credential> rows = f.loginFileRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].loginid, QStringLiteral("anna"));

    const QString onlyDeleted = f.root.filePath(QStringLiteral("raderad.idf"));
    saveCredentialFile(onlyDeleted,
                       {credentialFields(), {{dataset::RowState::Deleted, per.toRow(), {}}}});
    f.dialogs.clear();
    EXPECT_FALSE(f.files.activateFromFile(onlyDeleted));
    EXPECT_EQ(f.dialogs.texts(), QStringList{texts::importInvalid});
    // This is still anna's row from the first activation: the refused file neither emptied nor
    // replaced the login file.
    EXPECT_EQ(f.loginFileRows().size(), 1);
}

TEST(LoginFiles, ALargeFileMergesEveryAccountOnceTheLastRowCounting)
{
    Fixture f;
    dataset::Table school{credentialFields(), {}};
    for (int i = 0; i < 3000; ++i)
        school.records.append(
            {dataset::RowState::Unchanged,
             credential(QStringLiteral("e%1").arg(i), QStringLiteral("Elev %1").arg(i)).toRow(),
             {}});
    const QString first = f.root.filePath(QStringLiteral("school.idf"));
    saveCredentialFile(first, school);
    ASSERT_TRUE(f.files.activateFromFile(first));

    // The same school again, renewed for half of it, with one account listed twice.
    dataset::Table renewed{credentialFields(), {}};
    // Steps of two renew the 1500 even accounts, e0 to e2998, and leave the odd ones alone.
    for (int i = 0; i < 3000; i += 2) {
        Credential c = credential(QStringLiteral("e%1").arg(i), QStringLiteral("Ny %1").arg(i));
        renewed.records.append({dataset::RowState::Unchanged, c.toRow(), {}});
    }
    // This is the second row for e0 in the same file. The later one has to win, both in its name
    // and in its place at the end.
    renewed.records.append({dataset::RowState::Unchanged,
                            credential(QStringLiteral("e0"), QStringLiteral("Sist")).toRow(),
                            {}});
    const QString second = f.root.filePath(QStringLiteral("renewed.idf"));
    saveCredentialFile(second, renewed);
    ASSERT_TRUE(f.files.activateFromFile(second));

    const QList<Credential> rows = f.loginFileRows();
    // The total is 1500 untouched odd accounts, 1499 renewed ones from e2 to e2998, and e0 once.
    // The untouched rows fill indexes 0 to 1499, so e2 stands at 1500 and e0 at 2999.
    ASSERT_EQ(rows.size(), 3000);
    EXPECT_EQ(rows[0].loginid, QStringLiteral("e1")); // untouched accounts keep their order
    EXPECT_EQ(rows[1499].loginid, QStringLiteral("e2999"));
    EXPECT_EQ(rows[1500].loginid, QStringLiteral("e2")); // then the renewed ones, e0 last
    EXPECT_TRUE(rows[1500].mittnamn.startsWith(QStringLiteral("Ny 2")));
    EXPECT_EQ(rows.last().loginid, QStringLiteral("e0"));
    EXPECT_TRUE(rows.last().mittnamn.startsWith(QStringLiteral("Sist")));
}

TEST(LoginFiles, DeactivationAsksAndRemovesTheFile)
{
    Fixture f;
    f.files.activateFromFile(f.issue(credential(QStringLiteral("anna"), QStringLiteral("Anna")),
                                     QStringLiteral("a.idf")));
    // Each call to deactivate asks one question and uses one queued answer. A no must leave the
    // file in place; the yes below removes it.
    f.dialogs.answerNext(false);
    f.files.deactivate();
    EXPECT_TRUE(f.files.loginFileExists());
    f.dialogs.answerNext(true);
    f.files.deactivate();
    EXPECT_FALSE(f.files.loginFileExists());
    EXPECT_EQ(f.dialogs.texts().last(), texts::deactivateQuestion);
}

TEST(LoginFiles, TheChooserRemovesAccountsFromTheLoginFile)
{
    Fixture f;
    // Issued by the operator's command (seconds), by the administrator's page (minutes), and
    // by something else.
    const char *issued[] = {"2026-12-01 10:00:00", "2026-12-01 10:05", "1 dec. 2026"};
    int n = 0;
    for (const char *id : {"anna", "per", "lisa"}) {
        Credential c = credential(QString::fromLatin1(id), QString::fromLatin1(id));
        c.skapad = QString::fromLatin1(issued[n++]);
        f.files.activateFromFile(f.issue(c, QString::fromLatin1(id) + QStringLiteral(".idf")));
    }
    f.files.loadLoginFile();
    dataset::Dataset *logins = f.module.dataset(u"LoginCDS");
    TValjLoginForm chooser(*logins, f.files, f.dialogs);
    chooser.show();
    ASSERT_EQ(chooser.list()->model()->rowCount(), 3);
    EXPECT_EQ(chooser.list()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Namn"));
    EXPECT_EQ(chooser.list()->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Inlogg skapat den"));
    QStringList shown;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex cell = chooser.list()->model()->index(row, 1);
        const auto *drawn =
            qobject_cast<QStyledItemDelegate *>(chooser.list()->itemDelegateForIndex(cell));
        ASSERT_NE(drawn, nullptr);
        shown << drawn->displayText(cell.data(), QLocale());
    }
    EXPECT_EQ(shown, QStringList({"2026-12-01 10:00", "2026-12-01 10:05", "1 dec. 2026"}));

    // Choosing a row moves LoginCDS there.
    chooser.list()->selectRow(1);
    EXPECT_EQ(logins->text(u"loginid"), QStringLiteral("per"));

    f.dialogs.answerNext(true);
    chooser.removeCurrentUser();
    EXPECT_EQ(f.dialogs.texts().last(),
              QStringLiteral("Ta bort användare per@Orvia demoskola från denna lista? Användaren "
                             "raderas inte i den centrala databasen."));
    f.dialogs.answerNext(true);
    chooser.removeCurrentUser();
    f.dialogs.answerNext(true);
    chooser.removeCurrentUser();
    EXPECT_TRUE(f.files.loginFileExists());
    EXPECT_TRUE(f.loginFileRows().isEmpty());

    // A double click chooses like OK.
    for (const char *id : {"anna", "per"})
        f.files.activateFromFile(
            f.issue(credential(QString::fromLatin1(id), QString::fromLatin1(id)),
                    QString::fromLatin1(id) + QStringLiteral(".idf")));
    f.files.loadLoginFile();
    TValjLoginForm again(*logins, f.files, f.dialogs);
    again.show();
    const QRect cell = again.list()->visualRect(again.list()->model()->index(1, 0));
    QTest::mouseClick(again.list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(again.list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(logins->text(u"loginid"), QStringLiteral("per"));
}

TEST(LoginFiles, TheChooserAfterAnActivationOffersTheAccountJustActivated)
{
    // A child activates her code at her teacher's computer: Enter logs her in, not the teacher.
    Fixture f;
    for (const char *id : {"lena", "per", "tove"})
        ASSERT_TRUE(f.files.activateFromFile(
            f.issue(credential(QString::fromLatin1(id), QString::fromLatin1(id)),
                    QString::fromLatin1(id) + QStringLiteral(".idf"))));
    // Activating per again moves the account behind the others: lena, per, tove becomes lena,
    // tove, per. That is why row 2 is expected below.
    ASSERT_TRUE(f.files.activateFromFile(f.issue(
        credential(QStringLiteral("per"), QStringLiteral("per")), QStringLiteral("per2.idf"))));
    f.files.loadLoginFile(); // what the session start does
    dataset::Dataset *logins = f.module.dataset(u"LoginCDS");
    // Loading leaves LoginCDS on the last row, and the chooser takes its preselection from there.
    EXPECT_EQ(logins->text(u"loginid"), QStringLiteral("per"));
    TValjLoginForm chooser(*logins, f.files, f.dialogs);
    chooser.show();
    // Without an active window there may be no focus widget, and the key press below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
    EXPECT_EQ(chooser.list()->currentIndex().row(), 2);
    // The key goes to whichever widget has the focus, as it would for a user who presses Enter
    // without touching the list first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    // Accepting must not move the dataset: the account that was preselected is the one that logs
    // in.
    EXPECT_EQ(logins->text(u"loginid"), QStringLiteral("per"));
}

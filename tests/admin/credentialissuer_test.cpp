/*
 * Tests for issuing login credentials, either as a file saved in a chosen folder or as a code that
 * points to an uploaded file. The plain test checks the proposed file names and code file names on
 * awkward input. The fixture tests run one issuer for one account and read what it wrote back from
 * disk, so they judge the finished file and not the issuer's own state. An in-memory store stands
 * in for the remote one and can be told to fail in two ways, by returning false or by throwing.
 */
#include "admin/credentialissuer.h"
#include "common/dataset/datapacket.h"
#include "common/error.h"
#include "common/logincode.h"
#include "data/tclientmodule1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::admin;

namespace {

const QString kKey = QStringLiteral("TestKodNyckel15");

// A store in memory that keeps what was uploaded, as it was on disk at that moment.
class MemoryStore final : public CodeFileStore {
public:
    bool failUploads = false;
    bool throwOnUpload = false;
    QHash<QString, QByteArray> blobs;

    bool isOpen() const override { return true; }
    QString container() const override { return QStringLiteral("ljud17x"); }
    bool exists(const QString &name) override { return blobs.contains(name); }
    // The file is opened before either failure flag is looked at, so a simulated failure happens
    // only when the issuer has really written the file. The bytes are copied here because the
    // tests expect the local file to be gone once issueCode returns.
    bool upload(const QString &folder, const QString &name) override
    {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        if (throwOnUpload)
            throw Error(QStringLiteral("Connection refused"));
        if (failUploads)
            return false;
        blobs.insert(name, f.readAll());
        return true;
    }
    bool remove(const QString &name) override { return blobs.remove(name) > 0; }
};

class Issuing : public ::testing::Test {
protected:
    Issuing()
        : module(TClientModule1::Dependencies{}),
          issuer({&module, [] { return QStringLiteral(" Demoskolan "); },
                  [] { return QStringLiteral("42"); }, kKey, temp.filePath(QStringLiteral("tmp"))})
    {}

    // A file without records fails the size check, and value(0) then yields an empty record
    // instead of reading out of range. EXPECT is needed here, since a fatal ASSERT can't be used
    // in a function that returns a value.
    static Credential read(const QString &path)
    {
        const dataset::Table t = dataset::loadDataPacketFile(path);
        EXPECT_EQ(t.records.size(), 1);
        return Credential::fromRow(t.records.value(0).values);
    }

    // Members are built in the order declared. This folder must come before the issuer, whose
    // constructor argument takes a path inside it, and the module outlives the issuer that holds
    // its address.
    QTemporaryDir temp;
    TClientModule1 module;
    CredentialIssuer issuer;
    const AccountHolder vera{QStringLiteral("7"), QStringLiteral("guid-1"),
                             QStringLiteral(" Vera Ny ")};
};

} // namespace

// Names from the database never leave the chosen folder and never hold what a file name cannot.
TEST(CredentialFileNames, NamesFromTheDatabaseStayInTheFolder)
{
    // Each name is cleaned part by part and then joined with underscores. In the third case ".."
    // becomes "_", "C:" becomes "C_" and "x/y" becomes "x_y", which gives "__C__x_y.idf". Dots
    // inside a longer name stay, but the last dot of "Skolan." goes.
    const struct {
        QString name, organisation, inloggid, expected;
    } cases[] = {
        {QStringLiteral(" Vera Ny "), QStringLiteral("Demoskolan "), QStringLiteral(" 7"),
         QStringLiteral("Vera Ny_Demoskolan_7.idf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("a\\b"), QStringLiteral("7"),
         QStringLiteral(".._.._etc_passwd_a_b_7.idf")},
        {QStringLiteral(".."), QStringLiteral("C:"), QStringLiteral("x/y"),
         QStringLiteral("__C__x_y.idf")},
        {QStringLiteral("a<b>c?d*e|f\"g\nh"), QStringLiteral("Skolan."), QStringLiteral("9"),
         QStringLiteral("a_b_c_d_e_f_g_h_Skolan_9.idf")},
    };
    QTemporaryDir folder;
    for (const auto &c : cases) {
        const QString name = CredentialIssuer::proposedFileName(c.name, c.organisation, c.inloggid);
        EXPECT_EQ(name, c.expected);
        // A separator left in the name would add a folder level, and the parent path would no
        // longer equal the chosen folder.
        EXPECT_EQ(QFileInfo(QDir(folder.path()).filePath(name)).absolutePath(),
                  QFileInfo(folder.path()).absoluteFilePath())
            << name.toStdString();
    }
    // A code file's name is a blob name the code can carry, whatever the login id holds.
    for (const QString &id :
         {QStringLiteral("17"), QStringLiteral("../x y"), QStringLiteral("å/ä")}) {
        const QString file = CredentialIssuer::codeFileName(id, QStringLiteral("g"));
        EXPECT_TRUE(file.startsWith(QStringLiteral("idf_")));
        EXPECT_TRUE(LoginCode::isValidLocation(QStringLiteral("ljud17x/") + file))
            << file.toStdString();
    }
}

// Older files are matched by the login id at the end of the name, together with the extension. For
// account 7, "_7.idf" matches whatever stands before it, while "_17.idf" and "_7.txt" do not.
TEST_F(Issuing, TheSavedFileIsAValidRecordAndReplacesOlderFilesOfTheAccountOnly)
{
    const QString folder = temp.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    auto touch = [&](const QString &name) {
        QFile f(QDir(folder).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("old");
    };
    touch(QStringLiteral("Vera Gammal_Annan skola_7.idf")); // same account, other names
    touch(QStringLiteral("Olle_Demoskolan_17.idf"));        // another account
    touch(QStringLiteral("Olle_Demoskolan_7.txt"));

    const QString path = QDir(folder).filePath(QStringLiteral("Vera Ny_Demoskolan_7.idf"));
    issuer.saveFile(vera, path);

    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Olle_Demoskolan_17.idf"),
                           QStringLiteral("Olle_Demoskolan_7.txt"),
                           QStringLiteral("Vera Ny_Demoskolan_7.idf")}));
    const Credential c = read(path);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.loginid, QStringLiteral("7"));
    EXPECT_EQ(c.guid, QStringLiteral("guid-1"));
    EXPECT_EQ(c.skapadav, QStringLiteral("42"));
    // Both the holder's name and the organisation are given with blanks around them, so this also
    // checks that they are trimmed before being joined.
    EXPECT_EQ(c.mittnamn, QStringLiteral("Vera Ny@Demoskolan"));
    EXPECT_EQ(module.dataset(u"ExportIDCDS")->recordCount(), 1);

    // Saving again to the same name keeps that file (it is the new one).
    issuer.saveFile(vera, path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(Issuing, AFailedSaveLeavesTheOlderFile)
{
    const QString folder = temp.path();
    QFile old(QDir(folder).filePath(QStringLiteral("Vera_Demoskolan_7.idf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // The chosen name is taken by a folder: the write fails.
    const QString blocked = QDir(folder).filePath(QStringLiteral("Vera Ny_Demoskolan_7.idf"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_THROW(issuer.saveFile(vera, blocked), Error);
    // This name ends in "_7.idf", so a successful save would have removed it. It survives only if
    // older files are deleted after the new one is written.
    EXPECT_TRUE(old.exists());
}

TEST_F(Issuing, ACodeComesOnlyWithItsUploadedFileAndNoLocalCopyStays)
{
    const QString tempFolder = temp.filePath(QStringLiteral("tmp"));
    MemoryStore store;
    const QString name = CredentialIssuer::codeFileName(vera.loginid, vera.guid);

    store.failUploads = true;
    EXPECT_FALSE(issuer.issueCode(vera, store).has_value());
    EXPECT_TRUE(QDir(tempFolder).isEmpty());

    store.failUploads = false;
    store.throwOnUpload = true;
    EXPECT_THROW(issuer.issueCode(vera, store), Error);
    EXPECT_TRUE(QDir(tempFolder).isEmpty());

    store.throwOnUpload = false;
    const std::optional<QString> code = issuer.issueCode(vera, store);
    ASSERT_TRUE(code.has_value());
    EXPECT_TRUE(QDir(tempFolder).isEmpty());
    // Decoding with the issuer's key gives back the container and the blob name, joined by a
    // slash.
    EXPECT_EQ(LoginCode::decode(*code, kKey), QStringLiteral("ljud17x/") + name);
    ASSERT_TRUE(store.blobs.contains(name));
    const QString copy = temp.filePath(QStringLiteral("copy.idf"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(store.blobs.value(name));
    // Closing flushes the buffered bytes, so the loader, which takes a path, finds the whole file.
    f.close();
    const Credential c = read(copy);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.guid, vera.guid);

    // The login id alone is not enough to remove a code file: with a different guid the blob
    // stays.
    CredentialIssuer::removeCodeFile(store, vera.loginid, QStringLiteral("another secret"));
    EXPECT_TRUE(store.blobs.contains(name));
    CredentialIssuer::removeCodeFile(store, vera.loginid, vera.guid);
    EXPECT_TRUE(store.blobs.isEmpty());
}

#include "app/mainwindowtexts.h"
#include "app/orviaapplication.h"
#include "app/thuvudform.h"
#include "app/update/updatecontrol.h"
#include "app/update/updateinstaller.h"
#include "common/error.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvia;

namespace {

QStringList visibleTabs(const THuvudForm &w)
{
    QStringList tabs;
    for (int i = 0; i < w.pages()->count(); ++i) {
        if (w.pages()->isTabVisible(i))
            tabs << w.pages()->tabText(i);
    }
    return tabs;
}

} // namespace

TEST(MainWindow, EachRoleSeesItsPages)
{
    const struct {
        int role;
        QStringList tabs;
    } cases[] = {
        {0,
         {QStringLiteral("Start"), QStringLiteral("Till träning"),
          QStringLiteral("Genomförda övningar")}},
        {1,
         {QStringLiteral("Start"), QStringLiteral("Upplägg träning"),
          QStringLiteral("Resultatloggar"), QStringLiteral("Mina elever"),
          QStringLiteral("Inloggningskonton"), QStringLiteral("Göra egna övningar")}},
        {2, {QStringLiteral("Start"), QStringLiteral("Lärare och Inloggningskonton")}},
        {7, {QStringLiteral("Start")}},
    };
    for (const auto &c : cases) {
        THuvudForm w;
        w.showOnlyStartPage();
        EXPECT_EQ(visibleTabs(w), QStringList{QStringLiteral("Start")});
        w.showPagesOfRole(c.role);
        EXPECT_EQ(visibleTabs(w), c.tabs) << c.role;
        EXPECT_EQ(w.pages()->currentWidget(), w.startPage());
    }
    // Every tool page holds the frame of its class until the tool is built.
    THuvudForm w;
    for (const THuvudForm::PageInfo &p : THuvudForm::pageTable()) {
        if (p.frame) {
            EXPECT_EQ(w.frame(QString::fromLatin1(p.page))->objectName(),
                      QString::fromLatin1(p.frame));
        }
    }
}

TEST(MainWindow, MenuStatesCaptionAndIndicators)
{
    THuvudForm w;
    QMenu *personal = w.findChild<QMenu *>(QStringLiteral("PersonligaInstallningar"));
    ASSERT_NE(personal, nullptr);
    EXPECT_FALSE(personal->isEnabled());
    EXPECT_TRUE(w.findChild<QMenu *>(QStringLiteral("HanteraInloggning"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("UppdateraProgrammet"))->isEnabled());
    EXPECT_FALSE(w.newVersionIndicator()->isVisibleTo(&w));
    EXPECT_EQ(w.connectionIndicator()->toolTip(),
              QStringLiteral("Ingen anslutning till  Orvia server"));

    w.enablePersonalSettings();
    EXPECT_TRUE(personal->isEnabled());
    w.setNewVersionAvailable(true);
    EXPECT_TRUE(w.action(QStringLiteral("UppdateraProgrammet"))->isEnabled());
    EXPECT_TRUE(w.newVersionIndicator()->isVisibleTo(&w));
    EXPECT_EQ(w.newVersionIndicator()->toolTip(), texts::newVersionHint);
    w.setConnected(true);
    EXPECT_EQ(w.connectionIndicator()->toolTip(), QStringLiteral("Ansluten till Orvia Server"));

    w.showPagesOfRole(0);
    QStringList changed;
    QObject::connect(&w, &THuvudForm::pageChanged, [&](const QString &p) { changed << p; });
    w.pages()->setCurrentWidget(w.page(QStringLiteral("MinaOvnPage")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Orvia Programmen - Till träning"));
    EXPECT_EQ(changed, QStringList{QStringLiteral("MinaOvnPage")});

    // "Manualer" without a manuals folder says where they were looked for.
    QStringList notices;
    w.setNotify([&](const QString &text) { notices << text; });
    w.manualsFolder = QStringLiteral("/nonexistent/Manualer/");
    w.action(QStringLiteral("Manualer"))->trigger();
    EXPECT_EQ(notices, QStringList{texts::noManuals(QStringLiteral("/nonexistent/Manualer/"))});
}

TEST(MainWindow, AFailedSaveOnClosingKeepsTheWindowOpenForAnotherTry)
{
    auto *application = dynamic_cast<OrviaApplication *>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    QStringList reported;
    application->setErrorHandler([&](const QString &message) { reported << message; });
    THuvudForm w;
    int ends = 0;
    THuvudForm::Closing c;
    c.endSession = [&] {
        if (++ends == 1)
            throw Error(QStringLiteral("Error sending data: (10061) Connection refused."));
    };
    c.settleMs = 0;
    w.setClosing(c);
    w.show();

    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(reported,
              QStringList{QStringLiteral("Error sending data: (10061) Connection refused.")});
    EXPECT_TRUE(w.close()); // the second closing saves again
    EXPECT_EQ(ends, 2);
    application->setErrorHandler({});
}

TEST(MainWindow, ClosingRunsItsStepsInOrder)
{
    THuvudForm w;
    QStringList steps;
    THuvudForm::Closing c;
    c.printJobRunning = [&] {
        steps << QStringLiteral("print job?");
        return true;
    };
    c.abortPrintJob = [&] { steps << QStringLiteral("abort print"); };
    c.stopSpeech = [&] { steps << QStringLiteral("speech off"); };
    c.endSession = [&] { steps << QStringLiteral("end session"); };
    c.settleMs = 10;
    w.setClosing(c);
    w.setAskYesNo([&](const QString &q) {
        steps << q;
        return true;
    });
    w.show();
    w.close();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("print job?"), texts::printJobQuestion,
                                  QStringLiteral("abort print"), QStringLiteral("speech off"),
                                  QStringLiteral("end session")}));
}

TEST(UpdateControl, ParsesAndComparesVersions)
{
    const QUrl base(QStringLiteral("https://store/update/controlfile64.inf"));
    const QByteArray json = R"({"product": "Orvia Programmen 2015", "version": "1.3.65.0",
        "package": "orvia-1.3.65.0.tar.gz", "sha256": ")" +
                            QByteArray(64, 'a') + R"(", "notes": "Nytt"})";
    const auto c = UpdateControl::parse(json, base);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->package, QUrl(QStringLiteral("https://store/update/orvia-1.3.65.0.tar.gz")));
    EXPECT_TRUE(
        c->isNewerFor(QStringLiteral("1.3.64.10"), QStringLiteral("Orvia Programmen 2015")));
    EXPECT_FALSE(
        c->isNewerFor(QStringLiteral("1.3.65.0"), QStringLiteral("Orvia Programmen 2015")));
    EXPECT_FALSE(c->isNewerFor(QStringLiteral("1.3.64.10"), QStringLiteral("Något annat")));
    EXPECT_FALSE(
        c->isNewerFor(QStringLiteral("1.10.0.0"), QStringLiteral("Orvia Programmen 2015")));
    EXPECT_FALSE(UpdateControl::parse("{}", base).has_value());
    EXPECT_FALSE(UpdateControl::parse("not json", base).has_value());
}

namespace {

// A package as the makers would build it: files plus the product declaration, tar'd and gzip'd.
QByteArray makePackage(const QString &folder, const QMap<QString, QByteArray> &files,
                       const QString &product, const QStringList &extraTarArguments = {})
{
    QDir().mkpath(folder);
    QStringList names;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QDir(folder).filePath(it.key());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(it.value());
        names << it.key();
    }
    QFile p(QDir(folder).filePath(QStringLiteral("ORVIA-PRODUCT")));
    p.open(QIODevice::WriteOnly);
    p.write(product.toUtf8());
    p.close();
    names << QStringLiteral("ORVIA-PRODUCT");
    QProcess tar;
    tar.setWorkingDirectory(folder);
    tar.start(QStringLiteral("tar"),
              QStringList{QStringLiteral("-czf"), QStringLiteral("-")} + extraTarArguments + names);
    tar.waitForFinished();
    return tar.readAllStandardOutput();
}

QByteArray sha(const QByteArray &b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

QByteArray read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(UpdateInstaller, InstallsOnlyAVerifiedPackageOfThisProduct)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    QFile old(QDir(program).filePath(QStringLiteral("orvia")));
    old.open(QIODevice::WriteOnly);
    old.write("old program");
    old.close();
    const QString product = QStringLiteral("Orvia Programmen 2015");
    UpdateInstaller installer(program, product);

    const QByteArray good = makePackage(
        dir.filePath(QStringLiteral("a")),
        {{QStringLiteral("orvia"), "new program"}, {QStringLiteral("Manualer/guide.pdf"), "pdf"}},
        product);
    // A wrong hash, and a package of another product, replace nothing.
    EXPECT_THROW(installer.install(good, QByteArray(64, '0')), Error);
    const QByteArray foreign =
        makePackage(dir.filePath(QStringLiteral("b")), {{QStringLiteral("orvia"), "evil"}},
                    QStringLiteral("Något annat"));
    EXPECT_THROW(installer.install(foreign, sha(foreign)), Error);
    // An entry that climbs out of the program folder is refused before anything is unpacked.
    QDir().mkpath(dir.filePath(QStringLiteral("c/x")));
    const QByteArray climbing =
        makePackage(dir.filePath(QStringLiteral("c/x")), {{QStringLiteral("orvia"), "x"}}, product,
                    {QStringLiteral("--transform=s,^orvia$,../../escaped,")});
    EXPECT_THROW(installer.install(climbing, sha(climbing)), Error);
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("orvia"))), QByteArray("old program"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("escaped"))));

    installer.install(good, sha(good));
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("orvia"))), QByteArray("new program"));
    EXPECT_EQ(read(QDir(program).filePath(QStringLiteral("Manualer/guide.pdf"))),
              QByteArray("pdf"));
    EXPECT_FALSE(QFile::exists(QDir(program).filePath(QStringLiteral("ORVIA-PRODUCT"))));
    EXPECT_FALSE(QFile::exists(QDir(program).filePath(QStringLiteral("orvia.orvia-old"))));
}

TEST(QtTexts, QtsOwnDialogsAndButtonsSpeakSwedish)
{
    ASSERT_GE(installQtTranslations(*QCoreApplication::instance()), 1)
        << "Qt's Swedish catalogue is missing (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Avbryt"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Leta i:"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Files of type:"),
              QStringLiteral("Filer av typen:")); // from Qt's own catalogue
}

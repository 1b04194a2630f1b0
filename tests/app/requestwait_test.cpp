// The wait a long request shows: after a second, what has come of the answer, and "Avbryt".
#include "app/errorhandler.h"
#include "app/requestwaitdialog.h"
#include "platform/net/httpclient.h"
#include "tricklingserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;

// Sends requests to a local server that trickles its answer, with a wait dialog set as the HTTP
// client's indicator after 1000 ms. The request runs the event loop while it waits, so timers
// armed before the blocking call can look at the dialog and click in it. The default locale is
// shared by the whole process, so both tests set Swedish for the decimal comma and put the C
// locale back at the end.
TEST(RequestWait, ALongRequestShowsWhatHasComeAndAvbrytGivesItUpQuietly)
{
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    QWidget main;
    main.show();
    RequestWaitDialog dialog(&main);
    net::HttpClient http(net::HttpClient::Options{10000, {}, {}});
    http.setWaitIndicator(&dialog, 1000);

    // 40 pieces of 2.5 kB, 100 ms apart: four seconds in all.
    orvia::testing::TricklingServer slow(100000, 2500, 100);
    QString shown;
    bool wasModal = false;
    int barValue = -1;
    // Fires 1.8 s into the request: past the 1 s threshold, yet well before the four seconds the
    // whole answer takes, so a part has come.
    QTimer::singleShot(1800, [&] {
        wasModal = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        shown = dialog.findChild<QLabel *>(QStringLiteral("RequestWaitStatus"))->text();
        barValue = dialog.findChild<QProgressBar *>()->value();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("RequestWaitCancel")),
                          Qt::LeftButton);
    });
    QString failure;
    QElapsedTimer took;
    took.start();
    try {
        http.get(slow.url());
    } catch (const net::RequestCancelled &e) {
        failure = QString::fromStdString(e.what());
    }
    // An uncancelled request would take about 4 s, so 3.5 s tells the two apart.
    EXPECT_LT(took.elapsed(), 3500) << "the request was not given up";
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(shown.startsWith(QLatin1String("Tagit emot "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1String(" av 100,0 kB."))) << shown.toStdString();
    EXPECT_GT(barValue, 0);
    EXPECT_LT(barValue, 1000);
    EXPECT_FALSE(dialog.isVisible());
    // The program's error handler says nothing of a request the user gave up.
    EXPECT_EQ(classifyError(failure), ErrorReaction::Cancelled) << failure.toStdString();

    // A quick answer shows no wait at all.
    orvia::testing::TricklingServer quick(1000, 1000, 10);
    bool appeared = false;
    QTimer poll;
    // The flag is set but not cleared, so one visible tick is remembered.
    QObject::connect(&poll, &QTimer::timeout, [&] { appeared |= dialog.isVisible(); });
    poll.start(5);
    EXPECT_EQ(http.get(quick.url()).body.size(), 1000);
    EXPECT_FALSE(appeared);
    QLocale::setDefault(QLocale::c());
}

TEST(RequestWait, SaysHowMuchHasComeInTheUsersWords)
{
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(RequestWaitDialog::receivedText(0, -1),
              QStringLiteral("Servern arbetar med svaret."));
    // The units are decimal: 1200000 / 1000000 gives 1,2, where 1048576 would give 1,1.
    EXPECT_EQ(RequestWaitDialog::receivedText(1200000, 5300000),
              QStringLiteral("Tagit emot 1,2 MB av 5,3 MB."));
    EXPECT_EQ(RequestWaitDialog::receivedText(2500, -1), QStringLiteral("Tagit emot 2,5 kB."));
    QLocale::setDefault(QLocale::c());
}

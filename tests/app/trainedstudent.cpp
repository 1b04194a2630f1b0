#include "trainedstudent.h"

#include "app/orviaprogram.h"
#include "data/tclientmodule1.h"
#include "training/exercisestart.h"
#include "training/tvisaform.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

namespace orvia::testing {

QSqlQuery query(const TestServer &server, const QString &sql)
{
    QSqlDatabase db =
        QSqlDatabase::contains(QStringLiteral("results"))
            ? QSqlDatabase::database(QStringLiteral("results"))
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("results"));
    db.setDatabaseName(server.databasePath());
    db.open();
    QSqlQuery q(db);
    q.exec(sql);
    return q;
}

int scalar(const TestServer &server, const QString &sql)
{
    QSqlQuery q = query(server, sql);
    return q.next() ? q.value(0).toInt() : -1;
}

bool Trained::start(bool removalWanted)
{
    if (!server.running())
        return false;
    query(server, QStringLiteral("UPDATE anvandare SET tabortovn = %1 WHERE roll = 0")
                      .arg(removalWanted ? 1 : 0));
    test = std::make_unique<orvia::testing::TestProgram>(server);
    if (!test->logIn(server.credentialFile(QStringLiteral("elev.idf"))))
        return false;
    dataset::Dataset *toDo = data().dataset(u"AttGoraCDS");
    for (int r = 1; r <= toDo->recordCount() && toDo->integer(u"program") != 1; ++r)
        toDo->moveTo(r);
    if (toDo->integer(u"program") != 1)
        return false;
    trainedKey = toDo->value(u"elevtodoid");
    toDoRows = toDo->recordCount();
    dataset::Dataset *presentation = data().dataset(u"OberPlatIniCDS");
    if (!presentation->locate(u"program", 1))
        return false;
    presentation->edit();
    presentation->setInteger(u"pres", 0);
    presentation->setInteger(u"vistid", 100);
    presentation->setInteger(u"mintid", 50);
    presentation->setInteger(u"pressfactor", 0);
    presentation->setInteger(u"antalrimeseg", 8);
    presentation->setInteger(u"slump", 0);
    presentation->post();
    return true;
}

void Trained::train(const std::function<bool(int counted)> &wrong,
                    const std::function<void(int answered)> &afterAnswer)
{
    TVisaForm &runner = program().spellingRunner();
    dataset::Dataset *table = data().dataset(u"TraningTable");
    int answered = 0;
    auto c = QObject::connect(&runner, &TVisaForm::answerReady, &runner, [&] {
        QTimer::singleShot(0, &runner, [&] {
            const QString word = table->text(u"helord");
            const bool miss = answered >= 2 && wrong(answered - 2);
            runner.answerEdit()->setText(miss ? word + QStringLiteral("x") : word);
            runner.RattaBtnClick();
            ++answered;
            if (afterAnswer)
                afterAnswer(answered);
            runner.NastaBtnClick();
        });
    });
    QTimer::singleShot(200, [] {
        if (auto *ready = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            ready->accept();
    });
    test->dialogs.answerNext(true); // "Övningen är slut! Vill du se resultatet?"
    program().exerciseStart().start();
    QElapsedTimer guard;
    guard.start();
    while (runner.isVisible() && guard.elapsed() < 60000)
        QTest::qWait(20);
    QObject::disconnect(c);
}

} // namespace orvia::testing

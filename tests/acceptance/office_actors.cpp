// The school's office and a second teacher: the administrator hands out the teachers' credential
// files; the colleague says his teacher ID in the morning and finds the handed-over student in
// the afternoon.
#include "actor.h"
#include "admin/admintexts.h"
#include "app/apptexts.h"
#include "app/login/loginfiles.h"
#include "app/login/tvaljloginform.h"
#include "app/thuvudform.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::schoolday;

namespace {

// Saves the teacher's credential file from "Lärare och Inloggningskonton" into the exchange.
void saveTeacherFile(Actor &admin, const QString &teacher, const QString &file)
{
    auto *page = admin.find<QWidget>("THanteraLarareFrame");
    Actor::clickRow(admin.find<QAbstractItemView>("LararInloggDBGrid", page), teacher);
    EXPECT_EQ(admin.find<QLineEdit>("NamnDBEdit", page)->text(), teacher);
    const QString path = admin.exchange().path(file);
    const auto save = Actor::whenModal<QFileDialog>(
        [&](QFileDialog *dialog) { Actor::answerFileDialog(dialog, path); });
    Actor::click(admin.find<QPushButton>("LarareSparaFilBtn", page));
    save->check("to save the credential file");
    EXPECT_TRUE(QFile::exists(path)) << file.toStdString();
    EXPECT_EQ(admin.dialogs.last(), texts::admin::needsCopy(teacher));
}

} // namespace

TEST(Actor, AdministratorIssuesTheTeachersFiles)
{
    // Opened with the credential file, as the desktop does for an .idf file.
    Actor admin({qEnvironmentVariable("ORVIA_CREDENTIAL")});
    admin.dialogs.answerNext(texts::activateFileQuestion(QStringLiteral("administrator.idf")),
                             true);
    admin.start();
    Actor::waitUntil([&] { return !admin.window().userNameLabel()->text().isEmpty(); },
                     "the administrator's login");
    EXPECT_EQ(admin.window().userNameLabel()->text(), QStringLiteral("Agneta Admin"));
    admin.openPage(QStringLiteral("Lärare och Inloggningskonton"));
    Actor::picture(&admin.window(), QStringLiteral("administrator-teachers"));
    saveTeacherFile(admin, kTeacher, QStringLiteral("teacher.idf"));
    saveTeacherFile(admin, kSecondTeacher, QStringLiteral("colleague.idf"));
    admin.quit();
}

TEST(Actor, ColleagueTellsHisTeacherId)
{
    Actor colleague({Actor::exchange().path(QStringLiteral("colleague.idf"))});
    colleague.dialogs.answerNext(texts::activateFileQuestion(QStringLiteral("colleague.idf")),
                                 true);
    colleague.start();
    Actor::waitUntil([&] { return !colleague.window().userNameLabel()->text().isEmpty(); },
                     "the colleague's login");
    EXPECT_EQ(colleague.window().userNameLabel()->text(), kSecondTeacher);
    QString id;
    const auto details = Actor::whenModal<QDialog>(
        [&](QDialog *dialog) { id = Actor::find<QLabel>("LararIdText", dialog)->text(); },
        "TMinaAnvUppgForm");
    colleague.chooseFromMenu("Anvandaruppgifter");
    details->check("Användaruppgifter");
    ASSERT_GT(id.toInt(), 0) << "no teacher ID in \"Användaruppgifter\"";
    ASSERT_TRUE(colleague.exchange().put(QStringLiteral("colleague-id"), id));
    colleague.quit();
}

TEST(Actor, ColleagueFindsTheHandedOverStudent)
{
    // No file this time: the login the morning activated logs him in.
    Actor colleague;
    colleague.start();
    Actor::waitUntil([&] { return !colleague.window().userNameLabel()->text().isEmpty(); },
                     "the colleague's login");
    colleague.openPage(QStringLiteral("Mina elever"));
    auto *students = colleague.find<QAbstractItemView>("EleverDBGrid");
    EXPECT_GE(Actor::rowShowing(students, kStruggling), 0);
    EXPECT_LT(Actor::rowShowing(students, kStudents[1]), 0);
    colleague.openPage(QStringLiteral("Resultatloggar"));
    Actor::choose(colleague.find<QComboBox>("ElevComboBox"), kStruggling);
    auto *logs = colleague.find<QAbstractItemView>("ElevLoggarDBGrid");
    EXPECT_GE(Actor::rowShowing(logs, kSpellingHeading), 0) << "the logs went with the student";
    EXPECT_GE(Actor::rowShowing(logs, kReadingHeading), 0);
    colleague.quit();
}

TEST(Actor, TeacherActivatesTheClassroomComputer)
{
    const QString file = qEnvironmentVariable("ORVIA_IDF");
    const QString name = qEnvironmentVariable("ORVIA_PERSON");
    // Opened with the file, as the desktop opens an .idf.
    Actor teacher({Actor::exchange().path(file)});
    teacher.dialogs.answerNext(texts::activateFileQuestion(file), true);
    // A second account on this computer: the login after the activation asks which to use and
    // offers the one just activated; Enter takes it.
    std::unique_ptr<ModalStep> chooser;
    if (teacher.program().loginFiles().loginFileExists())
        chooser = Actor::whenModal<TValjLoginForm>([&](TValjLoginForm *form) {
            const int row = form->list()->currentIndex().row();
            const QString offered = form->list()->model()->index(row, 0).data().toString();
            if (!offered.startsWith(name))
                throw StepFailed("the chooser offers \"" + offered.toStdString() + "\"");
            Actor::picture(form, QStringLiteral("classroom-chooser"));
            Actor::requireKeyboardIn(form);
            Actor::press(Qt::Key_Return);
        });
    teacher.start();
    Actor::waitUntil([&] { return teacher.window().userNameLabel()->text() == name; },
                     "the teacher's login");
    if (chooser)
        chooser->check("the chooser");
    teacher.quit();
}

/*
 * Drives the teacher's and the administrator's account pages in memory, with rows loaded straight
 * into the datasets and no server behind them. The fixture builds both pages on one shared data
 * module, credential issuer and scripted dialog service. Tests move the dataset cursor or type
 * into a field, then check button states and what the doubles recorded: dialog texts, alert count
 * and requested file names. Rows have to be loaded before a test positions the cursor or edits.
 */
#include "admin/admintexts.h"
#include "admin/credentialissuer.h"
#include "admin/televkontonframe.h"
#include "admin/thanteralarareframe.h"
#include "data/tclientmodule1.h"
#include "platform/speech/alertsound.h"
#include "platform/ui/scripteddialogservice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using namespace orvia::admin;

namespace {

const QString kLock = QStringLiteral("orvlas");

// Counts alerts instead of playing them, so a test can check for the sound without waiting for it.
class CountingAlert final : public speech::AlertSound {
public:
    int played = 0;
    void playAndWait() override { ++played; }
};

// Rows given by field name, loaded as if the server had sent them.
void load(dataset::Dataset *ds, const QList<QVariantMap> &rows)
{
    // The table borrows the dataset's own field list, so the positions from fieldIndex below match
    // its columns.
    dataset::Table table{ds->fields(), {}};
    for (const QVariantMap &row : rows) {
        // Sized for all fields; those a row does not name keep their default value.
        dataset::RowValues values(ds->fields().size());
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            values[ds->fieldIndex(it.key())] = it.value();
        // Marked Unchanged so that the rows count as stored data, not as pending edits.
        table.records.append({dataset::RowState::Unchanged, values, {}});
    }
    ds->close();
    ds->loadFromTable(table);
}

class Pages : public ::testing::Test {
protected:
    // The pages and the issuer keep to the member order below: module comes first because the
    // others are handed its address.
    Pages()
        : module(TClientModule1::Dependencies{}),
          issuer({&module, [] { return QStringLiteral("Demoskolan"); },
                  [] { return QStringLiteral("1"); }, QStringLiteral("TestKodNyckel15"),
                  QString()}),
          teacherPage({&module, &issuer, nullptr, &dialogs, kLock, {}, chooser(), {}}),
          adminPage({&module, &issuer, &dialogs, &alert, kLock, {}, chooser()})
    {}

    // Records the suggested name and answers with an empty path, so no file is written and
    // `chosen` shows whether a page got as far as asking.
    std::function<QString(QWidget *, const QString &)> chooser()
    {
        return [this](QWidget *, const QString &name) {
            chosen.append(name);
            return QString();
        };
    }
    template <typename T> T *in(QWidget &page, const char *name)
    {
        return page.findChild<T *>(QString::fromLatin1(name));
    }

    TClientModule1 module;
    CredentialIssuer issuer;
    ui::ScriptedDialogService dialogs;
    CountingAlert alert;
    QStringList chosen;
    TElevKontonFrame teacherPage;
    THanteraLarareFrame adminPage;
};

} // namespace

TEST_F(Pages, EachLockFieldEnablesItsButtonsOnlyForTheExactLockCode)
{
    // Both pages have a field named NollStallPwEdit, so each entry carries its page as well as the
    // field name.
    const struct {
        QWidget *page;
        const char *field;
        QList<const char *> buttons;
    } locks[] = {
        {&teacherPage, "NollStallPwEdit", {"NollStallKontotBtn", "BytNyckelBtn"}},
        {&adminPage, "NollStallPwEdit", {"NollStallKontotBtn", "BytNyckelBtn"}},
        {&adminPage, "BytPwEdit", {"LarareBytaAktFilBtn"}},
    };
    for (const auto &lock : locks) {
        auto *field = in<QLineEdit>(*lock.page, lock.field);
        ASSERT_NE(field, nullptr) << lock.field;
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // Looks the buttons up again at each call, giving their state after the latest key.
        const auto enabled = [&] {
            QList<bool> states;
            for (const char *b : lock.buttons)
                states.append(in<QPushButton>(*lock.page, b)->isEnabled());
            return states;
        };
        const QList<bool> none(lock.buttons.size(), false);
        const QList<bool> all(lock.buttons.size(), true);
        EXPECT_EQ(enabled(), none);
        // Five of the six characters, "orvla", leave the buttons disabled; the final "s" enables
        // them, and a further "x" makes "orvlasx", which disables them again.
        QTest::keyClicks(field, kLock.left(5));
        EXPECT_EQ(enabled(), none);
        QTest::keyClicks(field, kLock.right(1));
        EXPECT_EQ(enabled(), all) << lock.field;
        QTest::keyClicks(field, QStringLiteral("x"));
        EXPECT_EQ(enabled(), none);
    }
}

// A teacher whose own record is missing: the record stays on the previous teacher, so the page
// must not edit it nor issue a file in the wrong name.
TEST_F(Pages, ATeacherWithoutARecordGetsNoEditAndNoFile)
{
    load(module.dataset(u"AdmLicLarareCDS"),
         {{{"anvid", 5}, {"namn", QStringLiteral("Lena Lärare")}}});
    load(module.dataset(u"AdmLararInloggCDS"),
         {{{"anvid", 5}, {"inloggid", QStringLiteral("demo-larare")}, {"loginguid", "g5"}},
          {{"anvid", 6}, {"inloggid", QStringLiteral("demo-per")}, {"loginguid", "g6"}}});
    auto *logins = module.dataset(u"AdmLararInloggCDS");
    auto *teachers = module.dataset(u"AdmLicLarareCDS");
    // Login row 5 has a matching teacher row, which gives the enabled state to compare with.
    logins->first();
    ASSERT_TRUE(adminPage.teacherInStep());
    EXPECT_TRUE(in<QPushButton>(adminPage, "LarareSparaFilBtn")->isEnabled());
    EXPECT_TRUE(in<QLineEdit>(adminPage, "NamnDBEdit")->isEnabled());

    // Login row 6 has no teacher row.
    logins->next();
    EXPECT_EQ(teachers->integer(u"anvid"), 5); // the failed locate left it there
    EXPECT_FALSE(adminPage.teacherInStep());
    EXPECT_FALSE(in<QPushButton>(adminPage, "LarareSparaFilBtn")->isEnabled());
    EXPECT_FALSE(in<QPushButton>(adminPage, "SparaCDSBtn")->isEnabled());
    EXPECT_FALSE(in<QLineEdit>(adminPage, "NamnDBEdit")->isEnabled());
    // Called directly because a click on the disabled button would never reach the handler, whose
    // own check is tested here.
    adminPage.LarareSparaFilBtnClick();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{texts::admin::teacherNotFound});
}

TEST_F(Pages, ATeacherNameOfTwoCharactersIsRefusedWithSoundAndRedField)
{
    load(module.dataset(u"AdmLicLarareCDS"),
         {{{"anvid", 5}, {"namn", QStringLiteral("Lena Lärare")}}});
    load(module.dataset(u"AdmLararInloggCDS"), {{{"anvid", 5}, {"inloggid", "demo-larare"}}});
    auto *name = in<QLineEdit>(adminPage, "NamnDBEdit");
    // Selecting the old name makes the typed text replace it, leaving exactly "Le".
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Le"));
    adminPage.SparaCDSBtnClick();
    EXPECT_EQ(alert.played, 1);
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(Qt::red));
    // The refused save leaves the record in edit, so the name can still be corrected.
    EXPECT_EQ(module.dataset(u"AdmLicLarareCDS")->state(), dataset::Dataset::State::Edit);
}

// Exercise authoring in the whole program against the real server and blob store: a teacher
// writes a spelling and a diagnosis exercise on "Göra egna övningar", records a word and shares
// the work; a student opens it in "Visa övning", hears the recording and prints it.
#include "app/orviaprogram.h"
#include "app/thuvudform.h"
#include "azurite.h"
#include "data/tclientmodule1.h"
#include "pdftext.h"
#include "platform/audio/audiodevice.h"
#include "platform/report/report.h"
#include "platform/ui/styledgrid.h"
#include "student/tattgoraframe.h"
#include "teacher/editor/editortexts.h"
#include "teacher/editor/tredovnframe.h"
#include "teacher/viewer/tvisaovnordform.h"
#include "testprogram.h"
#include "testserver.h"
#include "training/recordings/recordingservice.h"
#include "training/recordings/tdigirecdlg.h"
#include "voice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <optional>

using namespace orvia;
using dataset::Dataset;

namespace {

// Does nothing unless ORVIA_SCREENSHOTS names a directory. The result of save() is ignored, so a
// picture that can't be written doesn't fail the test.
void saveShot(QWidget *w, const char *name)
{
    const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
    if (!shots.isEmpty())
        w->grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
}

// Finds a descendant by object name and type. The ASSERT macros need a function returning void, so
// a missing child is recorded with EXPECT, which names it, and null goes back to the caller.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// What the grid's cell editor hands to the model when the teacher types into a cell.
void type(ui::StyledGrid *grid, int row, int column, const QString &text)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    // setData() goes straight to the model, past the view's own check, so the editable flag is
    // tested first. A failure leaves only this function; the caller carries on with its next cell.
    ASSERT_TRUE(grid->model()->flags(index) & Qt::ItemIsEditable) << row << "/" << column;
    ASSERT_TRUE(grid->model()->setData(index, text));
}

// The program list as the keyboard moves it: one step per key, each a choice.
void chooseProgram(QComboBox *combo, int program)
{
    // Going from 0 to 3 sends three Down keys, so the page also handles programs 1 and 2 on the
    // way. The loops end only when the index gets there, so `program` must be an index the list
    // has.
    while (combo->currentIndex() < program)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > program)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Runs `inside` once the modal window of type T is showing (looked for every 20 ms: the window
// may ask the server before it shows), then lets the modal loop end.
template <typename T> void whenModal(std::function<void(T *)> inside)
{
    // Must be called before the action that opens the window, because that action doesn't return
    // until the modal loop ends. What `inside` captures by reference must still be alive then.
    // Each call serves one window; modal windows of other types are passed over while the timer
    // keeps ticking.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, inside] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        // Stopped before anything else, since the waits below run the event loop and another tick
        // would start `inside` a second time.
        timer->stop();
        timer->deleteLater();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        if (QGuiApplication::platformName() != u"offscreen") {
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        // The window got the size its contents ask for (the window system may configure it).
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        inside(w);
        // `inside` may have closed the window itself. If it hasn't, closing it here lets the
        // blocked call that opened it return.
        if (w->isVisible())
            w->close();
    });
    timer->start();
}

} // namespace

// Three logins share one server and one blob store, and their order matters. The teacher creates
// the exercises and keeps their ids, a separate data module then reads the diagnosis back from the
// server, and the student finally opens both by id. Windows that block are handled by arming
// whenModal() first and then triggering them; the checks after the trigger run once the window has
// closed.
TEST(ExerciseAuthoring, ATeacherWritesTwoExercisesAndAStudentSeesAndHearsThem)
{
    // Started before the server, whose configuration needs its endpoint. Locals are destroyed in
    // reverse order, so the store also outlives the server and both programs.
    orvia::testing::Azurite azurite;
    ASSERT_TRUE(azurite.started()) << azurite.error().toStdString();
    orvia::testing::TestServer::Options options;
    options.extraConfig = QStringLiteral("[blob]\nEndpoint=%1\nAccount=%2\nAccountKey=%3\n")
                              .arg(azurite.endpoint(), orvia::testing::Azurite::account(),
                                   QString::fromLatin1(orvia::testing::Azurite::key()));
    orvia::testing::TestServer server(options);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // Points the client program at the same store as the server. It gets the endpoint and account
    // only; the account key goes into the server's configuration.
    const auto store = [&](ClientSettings &s) {
        s.soundStoreUrl = azurite.endpoint();
        s.soundStoreAccount = orvia::testing::Azurite::account();
    };

    // Declared outside the teacher's block because the later logins look the exercises up by these
    // ids.
    int spellingId = 0;
    int diagnosisId = 0;
    {
        orvia::testing::TestProgram teacher(server, store);
        ASSERT_TRUE(teacher.logIn(server.credentialFile(QStringLiteral("larare.idf"))));
        OrviaProgram &program = teacher.program();
        // Driven by hand, so the length of the recording comes from the advance() call below and
        // not from the clock.
        audio::NullAudioDevice microphone(audio::NullAudioDevice::Driven::ByHand);
        program.setRecorderDevice(&microphone);
        THuvudForm &window = program.mainWindow();
        window.pages()->setCurrentWidget(window.page(QStringLiteral("OvnRedPage")));
        auto *page = window.findChild<TRedOvnFrame *>(QStringLiteral("TRedOvnFrame"));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window.frame(QStringLiteral("OvnRedPage")), page);
        Dataset *exercises = program.clientModule().dataset(u"RedOvnCDS");
        Dataset *words = program.clientModule().dataset(u"RedOrdlistaCDS");
        ASSERT_TRUE(exercises->isOpen());
        ASSERT_TRUE(words->isOpen()) << "the demonstration teacher has exercises with words";
        // Forgets the dialogs shown so far, so that the comparison with `questions` further down
        // covers only what the editing itself asks.
        teacher.dialogs.clear();
        // The book windows are there, so their import buttons are live.
        EXPECT_TRUE(child<QPushButton>(page, "ImportVKBtn")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(page, "ImportZervaBtn")->isEnabled());
        ui::StyledGrid *grid = page->wordGrid();
        auto *programs = child<QComboBox>(page, "ProgCombo");
        auto *sharing = child<QComboBox>(page, "UtdeladCombo");
        auto *heading = child<QLineEdit>(page, "RubDBEdit");

        // A spelling exercise: ten rows, parts typed, the whole words filled in.
        QTest::mouseClick(child<QPushButton>(page, "NyOvnBtn"), Qt::LeftButton);
        // The id is there as soon as the exercise is created, before it is saved.
        spellingId = exercises->integer(u"ovnid");
        ASSERT_GT(spellingId, 0);
        // With the old heading selected, the typed text replaces it instead of being added to it.
        heading->selectAll();
        QTest::keyClicks(heading, QStringLiteral("Djur att stava"));
        chooseProgram(programs, 1);
        EXPECT_EQ(exercises->integer(u"program"), 1);
        child<QAction>(page, "Skapa10nyavningsord1")->trigger();
        ASSERT_EQ(words->recordCount(), 10);
        child<QAction>(page, "Redigera")->trigger();
        const QList<QStringList> parts{{"sko", "la"}, {"hu", "s"}, {"ka", "tt"}};
        // Column 1 holds the whole word and the parts start in column 2: "sko" goes to row 0,
        // column 2 and "la" to row 0, column 3.
        for (int r = 0; r < parts.size(); ++r) {
            for (int p = 0; p < parts[r].size(); ++p)
                type(grid, r, 2 + p, parts[r][p]);
        }
        // Three of the ten rows are filled, so seven empty ones are deleted from the end. The
        // answer is queued before the click because the question comes up during it.
        while (words->recordCount() > parts.size()) {
            words->last();
            teacher.dialogs.answerNext(true);
            QTest::mouseClick(child<QPushButton>(page, "RaderaOrdBtn"), Qt::LeftButton);
        }
        // Joins the parts of a row into column 1, so "sko" and "la" give "skola". The recording
        // below depends on it, as its file is named after the whole word.
        child<QAction>(page, "FyllHelord")->trigger();
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("skola"));
        QTest::mouseClick(child<QPushButton>(page, "SparaOvnBtn"), Qt::LeftButton);

        // "skola" recorded with the recorder opened from the page.
        page->wordCellClicked(0, 1);
        auto *rec = child<QToolButton>(page, "RecBtn");
        ASSERT_TRUE(rec->isEnabled());
        EXPECT_FALSE(child<QToolButton>(page, "PlayBtn")->isEnabled());
        // Armed here but run during the click on `rec` below, which opens the recorder.
        whenModal<recordings::TDigiRecDlg>([&](recordings::TDigiRecDlg *recorder) {
            EXPECT_EQ(recorder->soundFile(), QStringLiteral("skola.wav"));
            // The voice is set before recording starts, and advance() then moves the device by the
            // same 700, the length the student's player is checked for later.
            microphone.setCaptureSource(orvia::testing::spokenVoice(700));
            QTest::mouseClick(child<QPushButton>(recorder, "RecordBtn"), Qt::LeftButton);
            microphone.advance(700);
            QTest::mouseClick(child<QPushButton>(recorder, "StopBtn"), Qt::LeftButton);
            // Lets events queued by the stop be handled before the recording is saved.
            QCoreApplication::processEvents();
            QTest::mouseClick(child<QPushButton>(recorder, "SparaBtn"), Qt::LeftButton);
            saveShot(recorder, "editor-recorder.png");
        });
        QTest::mouseClick(rec, Qt::LeftButton);
        EXPECT_TRUE(child<QToolButton>(page, "PlayBtn")->isEnabled())
            << teacher.dialogs.texts().join(u'|').toStdString();

        // A diagnosis: the correct answer and wrong alternatives, headed by their error types,
        // shared with the school's teachers.
        QTest::mouseClick(child<QPushButton>(page, "NyOvnBtn"), Qt::LeftButton);
        diagnosisId = exercises->integer(u"ovnid");
        heading->selectAll();
        QTest::keyClicks(heading, QStringLiteral("Diagnos djur"));
        chooseProgram(programs, 3);
        // Program 3 has no whole word to type: column 1 is locked, and the four answers of an item
        // go in columns 2 to 5.
        EXPECT_TRUE(grid->isColumnReadOnly(1));
        EXPECT_TRUE(grid->isColumnHidden(7));
        // One row for each entry in `items`; the rows must exist before type() can address them.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(child<QPushButton>(page, "NyttOrdBtn"), Qt::LeftButton);
        child<QAction>(page, "Redigera")->trigger();
        const QList<QStringList> items{{"ko", "kå", "kol", "ok"}, {"get", "jet", "ged", "gett"}};
        for (int r = 0; r < items.size(); ++r) {
            for (int c = 0; c < items[r].size(); ++c)
                type(grid, r, 2 + c, items[r][c]);
        }
        // Each pair is a grid column and the error code for its heading. Column 2 holds the
        // correct answer and gets none. Only the first pair spells out its type; the others take
        // it from there.
        for (const auto &[column, code] : {std::pair{3, 1}, {4, 20}, {5, 600}}) {
            // The current cell tells the menu which column's heading to set.
            grid->setCurrentIndex(grid->model()->index(0, column));
            ASSERT_TRUE(page->errorHeadingMenu()->isEnabled());
            QAction *item = nullptr;
            // findChildren() also searches nested menus. Entries that open a submenu are skipped,
            // since triggering one would not choose an error type.
            for (QAction *a : page->errorHeadingMenu()->findChildren<QAction *>()) {
                if (a->data().toInt() == code && !a->menu())
                    item = a;
            }
            ASSERT_NE(item, nullptr) << code;
            item->trigger();
        }
        EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("Förväxling"));
        // Two steps down the list give the value 2, which is read back from the server later.
        sharing->setFocus();
        QTest::keyClick(sharing, Qt::Key_Down);
        QTest::keyClick(sharing, Qt::Key_Down);
        EXPECT_EQ(exercises->integer(u"utdelad"), 2);
        QTest::mouseClick(child<QPushButton>(page, "SparaOvnBtn"), Qt::LeftButton);
        // Gives the window time to repaint before the picture is taken.
        QTest::qWait(20);
        saveShot(&window, "exercise-editor.png");

        // Back on the spelling exercise its words are there; the diagnosis asked for nothing.
        ASSERT_TRUE(exercises->locate(u"ovnid", spellingId));
        page->exerciseChosen();
        EXPECT_EQ(words->recordCount(), 3);
        QStringList questions;
        // Cutting ten rows to three asks seven questions, labelled 8 down to 2 in that order.
        // Comparing the whole list also shows that no other dialog came up.
        for (int label = 8; label >= 2; --label)
            questions << texts::editor::deleteWordQuestion(QString::number(label));
        EXPECT_EQ(teacher.dialogs.texts(), questions)
            << teacher.dialogs.texts().join(u'|').toStdString();

        // "Visa markerad övning" shows it beside the page.
        QTest::mouseClick(child<QPushButton>(page, "VisaOvnBtn"), Qt::LeftButton);
        EXPECT_TRUE(program.exerciseViewer().isVisible());
        // For the teacher the viewer doesn't block, so it is checked right after the click and
        // closed by hand. The student's is modal and needs whenModal().
        EXPECT_FALSE(program.exerciseViewer().isModal());
        program.exerciseViewer().close();
        teacher.close();
    }

    // What reached the server, read by another login of the same teacher.
    {
        auto data = orvia::testing::dataModuleFor(server, QStringLiteral("larare.idf"));
        Dataset *one = data->dataset(u"VisaEnOvnCDS");
        // Set before open(), so that the dataset is opened for this exercise.
        one->setParam(QStringLiteral("OVNID"), diagnosisId);
        one->open();
        ASSERT_EQ(one->recordCount(), 1);
        EXPECT_EQ(one->text(u"rubrik"), QStringLiteral("Diagnos djur"));
        EXPECT_EQ(one->integer(u"program"), 3);
        EXPECT_EQ(one->integer(u"utdelad"), 2);
        // The headings are numbered like the grid columns, the error codes from 1: column 3 is
        // stored in redrub3 and zefeltyp1, column 4 in redrub4 and zefeltyp2.
        EXPECT_EQ(one->text(u"redrub3"), QStringLiteral("Förväxling"));
        EXPECT_EQ(one->text(u"redrub4"), QStringLiteral("M-regeln"));
        EXPECT_EQ(one->integer(u"zefeltyp1"), 1);
        EXPECT_EQ(one->integer(u"zefeltyp2"), 20);
        EXPECT_EQ(one->integer(u"zefeltyp3"), 600);
    }

    // The student opens both, hears "skola" and prints them.
    orvia::testing::TestProgram student(server, store);
    ASSERT_TRUE(student.logIn(server.credentialFile(QStringLiteral("elev.idf"))));
    OrviaProgram &program = student.program();
    std::optional<report::Report> printed;
    // Catches the report instead of showing it. `printed` stays empty until a print button is
    // used, which is what the ASSERTs below rely on.
    program.setReportViewer([&](const report::Report &r) { printed = r; });
    TVisaOvnOrdForm &viewer = program.exerciseViewer();
    whenModal<TVisaOvnOrdForm>([&](TVisaOvnOrdForm *shown) {
        EXPECT_EQ(shown, &viewer);
        EXPECT_EQ(child<QLabel>(shown, "RubrikLabel")->text(), QStringLiteral("Djur att stava"));
        EXPECT_EQ(shown->grid()->model()->rowCount(), 3);
        shown->cellClicked(0, 1);
        auto *play = child<QPushButton>(shown, "PlayBtn");
        // A failure here leaves only the lambda. whenModal() still closes the window, and the test
        // then stops at the check of `printed`.
        ASSERT_TRUE(play->isEnabled());
        QTest::mouseClick(play, Qt::LeftButton);
        // The same length as the teacher recorded, now played in another login.
        EXPECT_EQ(program.recordingPlayer().memoryPlayer().length(), 700);
        saveShot(shown, "exercise-viewer-spelling.png");
        QTest::mouseClick(child<QPushButton>(shown, "UtskriftBtn"), Qt::LeftButton);
    });
    program.showExerciseViewer(spellingId);
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->name, QStringLiteral("VisaVKOvnReport"));
    QString text =
        orvia::testing::exportedPdfText(*printed, QStringLiteral("exercise-printout-spelling"));
    for (const char *word : {"skola", "sko", "la", "hus", "hu", "katt", "ka", "tt"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    EXPECT_FALSE(program.clientModule().dataset(u"GetOvnOrdCDS")->isOpen());

    // Emptied so that the spelling report can't pass for the diagnosis report.
    printed.reset();
    whenModal<TVisaOvnOrdForm>([&](TVisaOvnOrdForm *shown) {
        EXPECT_EQ(shown->grid()->model()->headerData(4, Qt::Horizontal).toString(),
                  QStringLiteral("M-regeln"));
        saveShot(shown, "exercise-viewer-diagnosis.png");
        QTest::mouseClick(child<QPushButton>(shown, "UtskriftBtn"), Qt::LeftButton);
    });
    program.showExerciseViewer(diagnosisId);
    ASSERT_TRUE(printed);
    // The report follows the exercise's program: VisaVKOvnReport for program 1 above,
    // VisaZeOvnReport for program 3.
    EXPECT_EQ(printed->name, QStringLiteral("VisaZeOvnReport"));
    text = orvia::testing::exportedPdfText(*printed, QStringLiteral("exercise-printout-diagnosis"));
    // The literals are UTF-8; reading them as Latin-1 would garble "kå" and "Förväxling".
    for (const char *word : {"ko", "kå", "kol", "ok", "get", "jet", "ged", "gett", "Förväxling"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;

    // A double click on a to-do row shows that exercise.
    THuvudForm &window = program.mainWindow();
    window.pages()->setCurrentWidget(window.page(QStringLiteral("MinaOvnPage")));
    auto *toDo = window.findChild<TAttGoraFrame *>(QStringLiteral("TAttGoraFrame"));
    ASSERT_NE(toDo, nullptr);
    // Read before the clicks, from the dataset's current record, and compared with what row 0
    // opens.
    const QString expected = program.clientModule().dataset(u"AttGoraCDS")->text(u"rubrik");
    QString seen;
    whenModal<TVisaOvnOrdForm>(
        [&](TVisaOvnOrdForm *shown) { seen = child<QLabel>(shown, "RubrikLabel")->text(); });
    ui::StyledGrid *toDoGrid = toDo->grid();
    // visualRect() is in viewport coordinates, and item views take their mouse events on the
    // viewport, so both clicks are sent there.
    const QRect cell = toDoGrid->visualRect(toDoGrid->model()->index(0, 0));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(toDoGrid->viewport(), Qt::LeftButton, {}, cell.center());
    // Returns only after the viewer has closed, so `seen` is already filled in; it would still be
    // empty if no viewer had opened.
    QTest::mouseDClick(toDoGrid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(seen, expected);
    student.close();
}

/*
 * Builds the client's long-lived objects in dependency order and joins them with callbacks, so
 * that pages, runners and result windows reach each other through this class. Most callbacks look
 * up members when they run, not when they are wired, which lets an early object refer to one
 * created later. Session data, such as role and organisation, is read the same way because it
 * arrives with the login. Once the main window has been shown, the start-up sequence runs from the
 * event loop and its errors go to the application-wide handler. A new object must be created
 * before the first wiring step that dereferences it directly.
 */
#include "app/orviaprogram.h"

#include "admin/credentialissuer.h"
#include "admin/soundstorecodefiles.h"
#include "admin/televkontonframe.h"
#include "admin/thanteralarareframe.h"
#include "app/apptexts.h"
#include "app/login/loginfiles.h"
#include "app/login/taktiverakodform.h"
#include "app/login/tvaljloginform.h"
#include "app/mainwindowtexts.h"
#include "app/requestwaitdialog.h"
#include "app/roleloader.h"
#include "app/session/session.h"
#include "app/taboutbox.h"
#include "app/thuvudform.h"
#include "app/update/publicationrecord.h"
#include "app/update/publishedfiles.h"
#include "app/update/signedfile.h"
#include "app/update/updatecontrol.h"
#include "app/update/updatelog.h"
#include "app/update/updatewindow.h"
#include "common/soundcontainer.h"
#include "data/tclientmodule1.h"
#include "platform/audio/audiodevice.h"
#include "platform/report/reportpreview.h"
#include "platform/speech/alertsound.h"
#include "platform/speech/guardedspeechengine.h"
#include "platform/speech/qtspeechengine.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/filedialoglook.h"
#include "platform/ui/reconciledialog.h"
#include "platform/ui/storedfont.h"
#include "platform/ui/styledgrid.h"
#include "platform/ui/waitcursor.h"
#include "student/tattgoraframe.h"
#include "student/tloggframe.h"
#include "student/tminaanvuppgform.h"
#include "teacher/books/tovnred.h"
#include "teacher/books/tzeovnred.h"
#include "teacher/classroom/tminaeleverframe.h"
#include "teacher/classroom/tupplaggframe.h"
#include "teacher/editor/tredovnframe.h"
#include "teacher/overview/overviewtexts.h"
#include "teacher/overview/tklassoversiktframe.h"
#include "teacher/results/televloggarframe.h"
#include "teacher/viewer/tvisaovnordform.h"
#include "teacher/viewer/viewertexts.h"
#include "training/exercisestart.h"
#include "training/recordings/recordingservice.h"
#include "training/recordings/soundnames.h"
#include "training/recordings/tdigirecdlg.h"
#include "training/recordings/teachersoundstore.h"
#include "training/resultsaving.h"
#include "training/resultwindowtexts.h"
#include "training/runnertexts.h"
#include "training/speech/speechstate.h"
#include "training/speech/speechtexts.h"
#include "training/speech/ttalinstdlg.h"
#include "training/trainingsession.h"
#include "training/tresform.h"
#include "training/tvisaform.h"
#include "training/tzeresform.h"
#include "training/tzevisaform.h"
#include "training/unsentresults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>

#include <exception>

namespace orvia {

namespace {

// A file for a document the program writes: in Documents (or home), under a suggested name, the
// extension added when the name is typed without it.
QString chooseDocumentToSave(QWidget *parent, const QString &caption, const QString &filter,
                             const QString &suffix, const QString &suggested)
{
    QFileDialog dialog(parent, caption);
    ui::fitFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.selectFile(suggested);
    // An accepted dialog without a selection gives an empty string through value(0), the same
    // answer as a cancelled one.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

// Applies the configured font family to the application and to the main window; an empty setting
// leaves the platform's font alone. The main window must exist before the call.
void OrviaProgram::useSchoolFont()
{
    const QString family = m_settings.displayFont;
    if (family.isEmpty())
        return;
    // A missing font is only logged. The family is still set below, and Qt picks the nearest match
    // it has.
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        qWarning("[display] Font: \"%s\" is not installed; a similar font stands in",
                 qPrintable(family));
    // Starting from the current font keeps its size and weight, so that just the family changes.
    QFont everywhere = QApplication::font();
    everywhere.setFamily(family);
    QApplication::setFont(everywhere);
    m_mainWindow->useFontFamily(family);
}

// The body must read m_settings and m_commandLine, because the parameters of those names have been
// moved from by the time it starts. The steps below are ordered so that an object passed by
// reference or raw pointer already exists.
OrviaProgram::OrviaProgram(ClientSettings settings, const SystemFacts &facts,
                           CommandLine commandLine, ui::DialogService &dialogs, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_commandLine(std::move(commandLine)),
      m_dialogs(dialogs)
{
    // 1: the main window, and with it the client environment.
    m_mainWindow = std::make_unique<THuvudForm>();
    m_environment = ClientEnvironment::build(facts);
    m_environment.createApplicationDataFolder();
    // The file name is appended directly, so appdata must end in a separator: "/home/a/orvia/"
    // gives "/home/a/orvia/folders.ini".
    m_rememberedFolders =
        ui::RememberedFolders(m_environment.appdata + QStringLiteral("folders.ini"));
    // Relative paths are resolved against the program folder from here on, whatever folder the
    // program was started from.
    QDir::setCurrent(facts.programFolder);
    m_mainWindow->manualsFolder = m_environment.manualsFolder;
    useSchoolFont();

    // 5: the data module.
    m_reconcileDialog = std::make_unique<ui::StandardReconcileDialog>(m_mainWindow.get());
    TClientModule1::Dependencies data;
    data.settings = m_settings;
    // Passed as a function so that a value put into the environment after this point, such as
    // during the start-up sequence, is still seen when the module asks.
    data.certificateOverride = [this] { return m_environment.certificateOverride; };
    data.reconcileDialog = m_reconcileDialog.get();
    m_clientModule = std::make_unique<TClientModule1>(std::move(data));
    m_clientModule->setClientIdentifier(m_environment.clientId);
    m_waitDialog = std::make_unique<RequestWaitDialog>(m_mainWindow.get());
    // The wait dialog needs the main window as its parent and the module needs the wait dialog, so
    // the link is made after both exist.
    m_clientModule->http().setWaitIndicator(m_waitDialog.get());

    // 21: the about box.
    m_aboutBox = std::make_unique<TAboutBox>(m_mainWindow.get());

    // The speech settings dialog and the voice it owns; the engine connects on first use.
    dataset::Dataset *speechRow = m_clientModule->dataset(u"LjudIniCDS");
    // ORVIA_SPEECH_ENGINE, when set, overrides the setting (tests run without a speech daemon).
    auto guarded =
        std::make_unique<speech::GuardedSpeechEngine>(std::make_unique<speech::QtSpeechEngine>(
            qEnvironmentVariableIsEmpty("ORVIA_SPEECH_ENGINE")
                ? m_settings.speechEngine
                : speech::QtSpeechEngine::defaultEngineName()));
    // Connected through the concrete type before ownership moves to m_speechEngine. Moving the
    // unique_ptr does not move the engine itself, so the connection stays valid.
    connect(guarded.get(), &speech::GuardedSpeechEngine::unavailable, this,
            &OrviaProgram::reportSpeechStalled);
    m_speechEngine = std::move(guarded);
    m_alertSound = std::make_unique<speech::ExclamationSound>();
    // The engine, the alert sound and the settings row are shared with this state object, and the
    // dialog below works on the same row. All of them therefore have to be in place by now.
    m_speech = std::make_unique<SpeechState>(*m_speechEngine, *m_alertSound, speechRow);
    // Decided once: without a sound output no voice is set up and nothing waits on one.
    m_speech->setSoundOutput(audio::hasSoundOutput());
    connect(m_speech.get(), &SpeechState::speakingTimedOut, this,
            &OrviaProgram::reportSpeechStalled);
    // Role and client id are passed as functions: the login comes long after the dialog is built,
    // and a copied value would stay at what it was before.
    m_speechDialog = std::make_unique<TTalInstDlg>(
        TTalInstDlg::Context{m_speech.get(), speechRow, [this] { return m_session.role; },
                             [this] { return m_environment.clientId; }},
        m_mainWindow.get());

    // 10: the spelling runner, with the words' recordings read from the sound store.
    m_training = std::make_unique<TrainingSession>();
    m_recordingPlayer =
        std::make_unique<recordings::RecordingService>(recordings::RecordingService::Options{
            &m_clientModule->http(), m_settings.soundStoreUrl, m_environment.tempFolder, {}, 11});
    TVisaForm::Dependencies runner;
    runner.speech = m_speech.get();
    runner.recordings = m_recordingPlayer.get();
    runner.dialogs = &m_dialogs;
    // Goes through the member function object, which wireResults fills in further down. Until then
    // it is empty, and the test makes the call do nothing.
    runner.showResult = [this] {
        if (m_showSpellingResult)
            m_showSpellingResult();
    };
    // The result window does not exist yet at this point. It is created in wireResults, before any
    // exercise can be started from the window, and is looked up when the run ends.
    runner.correctionRunEnded = [this] { m_spellingResult->correctionRunEnded(); };
    const auto realTime = [] { return std::make_unique<realtime::RealtimeScope>(); };
    runner.raisePriority = realTime;
    runner.schoolFont = m_settings.displayFont;
    runner.readAloud = [this](const QString &text) { readAloud(text); };
    m_spellingRunner =
        std::make_unique<TVisaForm>(*m_clientModule, *m_training, runner, m_mainWindow.get());
    // Beside it the reading runner of programs 2 to 6, on the same speech and recordings.
    TZeVisaForm::Dependencies reading;
    reading.speech = m_speech.get();
    reading.recordings = m_recordingPlayer.get();
    reading.dialogs = &m_dialogs;
    reading.showResult = [this] {
        if (m_showReadingResult)
            m_showReadingResult();
    };
    reading.correctionRunEnded = [this] { m_readingResult->correctionRunEnded(); };
    reading.raisePriority = realTime;
    reading.schoolFont = m_settings.displayFont;
    // Reuses the function from the spelling runner's dependencies. They were passed above as a
    // named object and not moved, which keeps the function usable here.
    reading.readAloud = runner.readAloud;
    m_readingRunner =
        std::make_unique<TZeVisaForm>(*m_clientModule, *m_training, reading, m_mainWindow.get());

    m_exerciseStart =
        std::make_unique<ExerciseStart>(*m_clientModule, *m_training, m_environment.plattform);
    m_exerciseStart->setSchoolFont(m_settings.displayFont);
    m_exerciseStart->hooks().runSpelling = [this] { m_spellingRunner->setUp(); };
    // Asks for a reason once and uses it twice: a text is shown to the person and refuses the
    // start, an empty one lets the exercise begin.
    m_exerciseStart->hooks().canBeHeard = [this] {
        const QString why = whyTheExerciseCannotBeHeard();
        if (!why.isEmpty())
            m_dialogs.notify(why, ui::DialogIcon::Warning);
        return why.isEmpty();
    };
    // Placed after the exercise start because it sets a hook on it directly, and before
    // wireResultLogs, which takes the raw pointers of the result windows created here.
    wireResults();
    // The student's to-do page: its fonts and background go into the start, and a restore
    // shows the restored settings on it.
    m_fontDialogs = std::make_unique<ui::StandardFontColourDialogs>();
    m_toDoPage = new TAttGoraFrame(
        {m_clientModule.get(),
         m_training.get(),
         m_exerciseStart.get(),
         &m_dialogs,
         m_fontDialogs.get(),
         [this] { m_speechDialog->exec(); },
         [this] { showExerciseViewer(m_clientModule->dataset(u"AttGoraCDS")->integer(u"ovnid")); },
         {},
         [this](const QString &text) { readAloud(text); }});
    m_mainWindow->setFrame(QStringLiteral("MinaOvnPage"), m_toDoPage);
    // Two directions between page and start: before an exercise the page's fonts and colours are
    // copied into it, and after a restore the page reloads what was restored. Both hooks need
    // m_toDoPage, so they are set once it exists.
    m_exerciseStart->hooks().copyDisplaySettings = [this] { m_toDoPage->copyDisplaySettings(); };
    m_exerciseStart->hooks().defaultsRestored = [this](int) { m_toDoPage->loadDisplaySettings(); };

    m_loginFileDialogs = std::make_unique<LoginFileDialogs>();
    m_loginFiles = std::make_unique<LoginFiles>(*m_clientModule, m_environment, m_dialogs);
    m_published = std::make_unique<PublishedFiles>(*m_clientModule, m_settings, m_environment);
    m_published->setWarning(
        [this](const QString &text) { m_dialogs.notify(text, ui::DialogIcon::Warning); });
    m_roleLoader = std::make_unique<RoleLoader>(*m_clientModule, *m_mainWindow, m_environment);
    m_soundStore = std::make_unique<recordings::TeacherSoundStore>(
        m_clientModule->http(),
        [this](const QString &message) { m_dialogs.notify(message, ui::DialogIcon::Error); });
    // Key and container are read from the session when the hook runs, so the login must have
    // filled them in by then. The reconnect hook in wireSession repeats the same call with the
    // renewed key.
    m_roleLoader->hooks().openSoundStore = [this] {
        m_soundStore->open(m_settings.soundStoreUrl, m_settings.soundStoreAccount,
                           m_session.azuljudkey, m_session.egencontainer);
    };
    // Beside the login: a speech service that is slow or gone holds nothing up.
    m_roleLoader->hooks().prepareSpeech = [this] {
        // The label says "starting" only when a voice is wanted, a sound output exists and speech
        // has not stalled. In any other case, for example after a stall, nothing is about to
        // change and the actual state is shown at once. The speechStarted signal below replaces
        // the text when the background start is through.
        showSpeechAvailability(m_speech->synthesisUsed() && m_speech->soundOutput() &&
                                       !m_speech->stalled()
                                   ? texts::speech::availabilityStarting
                                   : m_speech->availability());
        m_speechDialog->startSpeechInTheBackground();
    };
    connect(m_speechDialog.get(), &TTalInstDlg::speechStarted, this,
            [this] { showSpeechAvailability(m_speech->availability()); });
    m_exerciseStart->hooks().runReading = [this] { m_readingRunner->setUp(); };
    wireClassroom();
    wireAccounts();
    // Must run before wireOverview, which wraps the refreshResultLogs hook set here. In the
    // opposite order the assignment here would overwrite the wrapper, and the overview would no
    // longer be reset at login.
    wireResultLogs();
    wireOverview();
    wireEditor();
    // Sessions, error handling and the closing steps are wired after the pages, and use the login
    // files created above by reference.
    wireSession();
    wireStartup();
    wireMenu();
    // Queued, so the sequence starts from the event loop after the show event has returned. Its
    // dialogs and server calls then run with the window already on the screen.
    connect(m_mainWindow.get(), &THuvudForm::firstShown, this, &OrviaProgram::runStartupSequence,
            Qt::QueuedConnection);
}

// Creates the training setup page and the students page and keeps them in step: a change among the
// students is passed on to the setup page.
void OrviaProgram::wireClassroom()
{
    m_trainingSetupPage = new TUpplaggFrame(
        {m_clientModule.get(), &m_dialogs, [this](int ovnid) { showExerciseViewer(ovnid); }, {}});
    m_mainWindow->setFrame(QStringLiteral("OvnPaketPage"), m_trainingSetupPage);
    m_studentsPage = new TMinaEleverFrame({m_clientModule.get(), &m_dialogs, m_alertSound.get(),
                                           m_settings.lockCode,
                                           [this] { m_trainingSetupPage->studentsChanged(); }});
    m_mainWindow->setFrame(QStringLiteral("EleverPage"), m_studentsPage);
    // The role loader knows nothing of the page; its resets of the two pick lists are carried out
    // by the page's own list-opened methods.
    m_roleLoader->hooks().studentPickListReset = [this] {
        m_trainingSetupPage->studentListOpened();
    };
    m_roleLoader->hooks().packagePickListReset = [this] {
        m_trainingSetupPage->packageListOpened();
    };
}

// Sets up the issuing of credentials and the two account pages that use it, for students and for
// teachers. One issuer serves both pages, so they work with the same key, organisation and
// temporary folder.
void OrviaProgram::wireAccounts()
{
    admin::CredentialIssuer::Context issuing;
    issuing.module = m_clientModule.get();
    // The organisation and the issuing account are asked for at the moment of use. Both belong to
    // the current login, and the pages outlive a change of it.
    issuing.organisation = [this] { return m_session.markn; };
    issuing.issuedBy = [this] {
        return m_clientModule->dataset(u"MinaAnvUppgCDS")->value(u"anvid").toString();
    };
    // The activation form in wireMenu is given this same setting. The two must stay the same, or
    // what is issued here would not fit what is entered there.
    issuing.codeKey = m_settings.codeCipherKey;
    issuing.tempFolder = m_environment.tempFolder;
    m_credentialIssuer = std::make_unique<admin::CredentialIssuer>(std::move(issuing));
    m_codeFiles = std::make_unique<admin::SoundStoreCodeFiles>(*m_soundStore);
    const auto chooseSaveFile = [this](QWidget *parent, const QString &name) {
        return m_loginFileDialogs->chooseFileToSave(parent, name);
    };
    m_studentAccountsPage = new admin::TElevKontonFrame(
        {m_clientModule.get(), m_credentialIssuer.get(), m_codeFiles.get(), &m_dialogs,
         m_settings.lockCode, [this] { return m_session.markn; }, chooseSaveFile,
         [this] { m_trainingSetupPage->studentsChanged(); }});
    m_mainWindow->setFrame(QStringLiteral("ElevInloggPage"), m_studentAccountsPage);
    m_teachersPage =
        new admin::THanteraLarareFrame({m_clientModule.get(),
                                        m_credentialIssuer.get(),
                                        &m_dialogs,
                                        m_alertSound.get(),
                                        m_settings.lockCode,
                                        [this] { return m_session.markn; },
                                        chooseSaveFile,
                                        {},
                                        [this](QWidget *parent, const QString &title) {
                                            return m_loginFileDialogs->chooseFolder(parent, title);
                                        }});
    m_mainWindow->setFrame(QStringLiteral("LararInloggPage"), m_teachersPage);
}

// Creates the two result windows and the report preview, and fills in the function members that
// the runners and pages call through. Called after the runners and the exercise start exist; the
// error handler comes later and is reached only from inside a callback.
void OrviaProgram::wireResults()
{
    m_showReport = [this](const report::Report &r) {
        report::PreviewServices services;
        services.pdfInfo = {QStringLiteral("Orvia programmen"), QStringLiteral("Orvia"),
                            QStringLiteral("PDF export")};
        services.choosePdfFile = [](QWidget *parent, const QString &suggestedName) {
            return chooseDocumentToSave(parent, texts::savePdfCaption,
                                        QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"),
                                        suggestedName);
        };
        // The PDF is already on disk when this runs. The answer from the desktop decides just the
        // wording: saved, or saved but not opened.
        services.openFile = [this](const QString &path) {
            const QString shown = QDir::toNativeSeparators(path);
            if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
                m_dialogs.notify(texts::pdfSaved(shown));
            else
                m_dialogs.notify(texts::pdfNotOpened(shown));
        };
        services.notify = [this](const QString &text) { m_dialogs.notify(text); };
        report::showPreview(r, services, m_mainWindow.get());
    };
    // The main window's labels are the one source for both texts. Reading them at each call gives
    // a report the names of the present login without a second copy to keep up to date.
    const auto userName = [this] { return m_mainWindow->userNameLabel()->text(); };
    const auto organisation = [this] { return m_mainWindow->organisationLabel()->text(); };
    const auto reportError = [this](const QString &message) { m_errorHandler->handle(message); };
    // Calls through m_showReport at the time of use, so a function put into the member later takes
    // effect here too, and an empty member shows no report.
    const auto showReport = [this](const report::Report &r) {
        if (m_showReport)
            m_showReport(r);
    };
    // One store is shared by both result windows and by offerUnsentResults, so a result kept by
    // either window is found again at a later login.
    m_unsentResults =
        std::make_unique<UnsentResults>(m_environment.appdata + QStringLiteral("unsent-results"));
    m_spellingResult = std::make_unique<TResForm>(
        *m_clientModule, *m_training,
        TResForm::Dependencies{&m_dialogs, userName, organisation,
                               [this] { m_spellingRunner->startCorrectionRun(); }, showReport,
                               reportError, m_unsentResults.get()},
        m_mainWindow.get());
    m_readingResult = std::make_unique<TZeResForm>(
        *m_clientModule, *m_training,
        TZeResForm::Dependencies{&m_dialogs, userName, organisation,
                                 [this] {
                                     if (m_startReadingCorrection)
                                         m_startReadingCorrection();
                                 },
                                 showReport, reportError, m_unsentResults.get()},
        m_mainWindow.get());
    // From here on the runners' showResult callbacks have something to call; before this they do
    // nothing.
    m_showSpellingResult = [this] { m_spellingResult->showResult(); };
    m_showReadingResult = [this] { m_readingResult->showResult(); };
    m_startReadingCorrection = [this] { m_readingRunner->startCorrectionRun(); };
    // A new start closes both result windows; an unsaved one first asks whether to save.
    m_exerciseStart->hooks().closeResultWindow = [this] {
        for (QWidget *w : {static_cast<QWidget *>(m_spellingResult.get()),
                           static_cast<QWidget *>(m_readingResult.get())}) {
            // close() gives false when the window refuses, for instance when the question about
            // saving is cancelled. The loop stops there, so a refusing spelling window leaves the
            // reading window untouched, and the new exercise does not start. Hidden windows are
            // skipped and ask nothing.
            if (w->isVisible() && !w->close())
                return false;
        }
        return true;
    };
}

void OrviaProgram::wireResultLogs()
{
    const auto userName = [this] { return m_mainWindow->userNameLabel()->text(); };
    const auto organisation = [this] { return m_mainWindow->organisationLabel()->text(); };
    const auto showReport = [this](const report::Report &r) {
        if (m_showReport)
            m_showReport(r);
    };
    // Plain pointers to the windows owned by this class, copied into both log pages so that a
    // logged result opens in the same windows as a fresh one. wireResults must have created them.
    const resultlogs::ResultWindows windows{m_spellingResult.get(), m_readingResult.get()};
    m_resultLogsPage = new TElevLoggarFrame({m_clientModule.get(), m_training.get(), &m_dialogs,
                                             windows, userName, organisation, showReport});
    m_mainWindow->setFrame(QStringLiteral("ElevLoggarPage"), m_resultLogsPage);
    m_roleLoader->hooks().refreshResultLogs = [this] { m_resultLogsPage->loginReset(); };
    m_completedPage = new TLoggFrame(
        {m_clientModule.get(), m_training.get(), windows, userName, organisation, showReport});
    m_mainWindow->setFrame(QStringLiteral("LoggPage"), m_completedPage);
    m_roleLoader->hooks().resetCompletedPage = [this] { m_completedPage->loginReset(); };
}

// The class overview beside the result logs: a double click there opens the logs it sums.
void OrviaProgram::wireOverview()
{
    TKlassOversiktFrame::Dependencies d;
    d.module = m_clientModule.get();
    d.dialogs = &m_dialogs;
    d.userName = [this] { return m_mainWindow->userNameLabel()->text(); };
    d.organisation = [this] { return m_mainWindow->organisationLabel()->text(); };
    d.showReport = [this](const report::Report &r) {
        if (m_showReport)
            m_showReport(r);
    };
    d.csvFileName = [this](const QString &suggested) {
        // An empty name means the dialog was cancelled, as with the PDF.
        return chooseDocumentToSave(m_mainWindow.get(), texts::overview::csvDialogTitle,
                                    texts::overview::csvFilter, QStringLiteral("csv"), suggested);
    };
    // The logs page answers false when it cannot show the student. The overview then stays in
    // front with a message, and no switch is made to a page without matching content.
    d.showLogs = [this](int anvid, int program, QDate from, QDate until) {
        if (!m_resultLogsPage->showStudentLogs(anvid, program, from, until)) {
            m_dialogs.notify(texts::overview::studentGone, ui::DialogIcon::Information);
            return;
        }
        m_mainWindow->pages()->setCurrentWidget(
            m_mainWindow->page(QStringLiteral("ElevLoggarPage")));
        // Comes after the switch, so that the keyboard works in the list that has just been
        // brought forward.
        m_resultLogsPage->grid()->setFocus();
    };
    m_overviewPage = new TKlassOversiktFrame(std::move(d));
    m_mainWindow->setFrame(QStringLiteral("KlassOversiktPage"), m_overviewPage);
    auto &resetLogs = m_roleLoader->hooks().refreshResultLogs;
    // The old hook is copied into the lambda before the new one is assigned. Capturing the
    // reference instead would make the hook call itself without end. After the assignment one call
    // resets the logs page first and the overview second.
    resetLogs = [this, logs = resetLogs] {
        if (logs)
            logs();
        m_overviewPage->loginReset();
    };
    // Reloaded at each visit, so results that came in since the last one are part of the figures.
    connect(m_mainWindow.get(), &THuvudForm::pageChanged, this, [this](const QString &page) {
        if (page == u"KlassOversiktPage")
            m_overviewPage->reload();
    });
}

// The teacher's exercise editor on "Göra egna övningar" and the exercise viewer that the editor,
// the student's to-do list and the training setup open.
void OrviaProgram::wireEditor()
{
    // These functions are shared by the viewer and the editor, so both follow the same voice and
    // the same setting for speech synthesis.
    const auto speak = [this](const QString &text) { m_speech->speak(text); };
    const auto synthesisOn = [this] { return m_speech->synthesisUsed(); };
    const auto organisation = [this] { return m_mainWindow->organisationLabel()->text(); };
    m_exerciseViewer = std::make_unique<TVisaOvnOrdForm>(
        TVisaOvnOrdForm::Dependencies{m_clientModule.get(), m_recordingPlayer.get(), speak,
                                      synthesisOn, organisation,
                                      [this](const report::Report &r) {
                                          if (m_showReport)
                                              m_showReport(r);
                                      }},
        m_mainWindow.get());
    TRedOvnFrame::Dependencies editor;
    editor.module = m_clientModule.get();
    editor.dialogs = &m_dialogs;
    editor.recordings = m_recordingPlayer.get();
    editor.speak = speak;
    editor.synthesisOn = synthesisOn;
    editor.recordWord = [this](const QString &word) { recordWord(word); };
    editor.organisation = organisation;
    editor.userName = [this] { return m_mainWindow->userNameLabel()->text(); };
    editor.showExercise = [this](int ovnid) { showExerciseViewer(ovnid); };
    editor.openSpellingBook = [this] { openSpellingBook(); };
    editor.openReadingBook = [this] { openReadingBook(); };
    // Asking for the window creates it on first use; later calls reach the same window.
    editor.newSpellingBook = [this] { spellingBookWindow().openNewBook(); };
    editor.newReadingBook = [this] { readingBookWindow().openNewBook(); };
    m_exerciseEditor = new TRedOvnFrame(std::move(editor));
    m_mainWindow->setFrame(QStringLiteral("OvnRedPage"), m_exerciseEditor);
    m_roleLoader->hooks().layOutExerciseEditor = [this] { m_exerciseEditor->layOut(); };
    m_roleLoader->hooks().fitWordGridColumns = [this] { m_exerciseEditor->fitColumns(); };
}

// Opens the recording dialog for one word and returns when it is closed. A device already set in
// m_recorderDevice is used as it is; otherwise a default one is created at the first recording and
// kept for the following ones. m_recorderDevice does not own what it points to; the default device
// is owned by m_defaultRecorderDevice.
void OrviaProgram::recordWord(const QString &word)
{
    if (!m_recorderDevice) {
        if (!m_defaultRecorderDevice)
            m_defaultRecorderDevice = audio::createDefaultAudioDevice();
        m_recorderDevice = m_defaultRecorderDevice.get();
    }
    recordings::TDigiRecDlg recorder({m_soundStore.get(),
                                      [this](const QString &container, const QString &file) {
                                          return m_recordingPlayer->recordingExists(container,
                                                                                    file);
                                      },
                                      m_environment.tempFolder, m_recorderDevice, &m_dialogs},
                                     m_mainWindow.get());
    recorder.setWord(word);
    recorder.exec();
}

// Shows one exercise's words in the shared viewer. When loading fails, a message is all that
// appears and the viewer's window is left as it was.
void OrviaProgram::showExerciseViewer(int ovnid)
{
    if (!m_exerciseViewer->load(ovnid)) {
        m_dialogs.notify(texts::viewer::notAvailable);
        return;
    }
    // Role 0 gets a modal viewer and must close it before going on. For other roles it stays
    // beside the main window, and raise() brings forward a viewer that is already open behind
    // something else.
    if (m_session.role == 0) {
        m_exerciseViewer->exec();
    } else {
        m_exerciseViewer->show();
        m_exerciseViewer->raise();
    }
}

OrviaProgram::~OrviaProgram()
{
    // The keep-alive goes before the data module it calls.
    m_sessionControl.reset();
}

// Reached both when the engine reports itself unavailable and when an utterance times out, so it
// can run many times. The state and the label are updated at each call; the message appears just
// the first time, because exchange gives the old value, false once and true from then on.
void OrviaProgram::reportSpeechStalled()
{
    m_speech->markStalled();
    showSpeechAvailability(m_speech->availability());
    // Said once, without holding up what the person is doing.
    if (!std::exchange(m_speechStallReported, true))
        m_dialogs.inform(texts::speechStalled, ui::DialogIcon::Warning);
}

// Returns the reason an exercise cannot be heard, or an empty string when it can. Sound output is
// tested first, since recordings need it as much as a voice does. A ready voice can say any word,
// so the recordings are looked at only without one.
QString OrviaProgram::whyTheExerciseCannotBeHeard()
{
    if (!m_speech->soundOutput())
        return texts::runner::cannotBeHeardNoSound;
    if (m_speech->synthesisUsed() && m_speech->ready())
        return {};
    // Without speech every word needs its recording, in its teacher's container.
    const QString container =
        soundContainerOf(m_clientModule->dataset(u"AttGoraCDS")->integer(u"anvid"));
    const dataset::Dataset *table = m_clientModule->dataset(u"TraningTable");
    const int word = table->fieldIndex(u"helord");
    // The first word without a recording settles it: with ten words and nine recordings the
    // exercise is refused. An empty table finds nothing missing and gives no reason.
    for (int row = 0; row < table->recordCount(); ++row) {
        const QString file = recordings::soundFileName(table->valueAt(row, word).toString());
        if (!m_recordingPlayer->recordingExists(container, file))
            return texts::runner::cannotBeHeardNoSpeech;
    }
    return {};
}

void OrviaProgram::readAloud(const QString &text)
{
    // Without a voice to say it the student is told why, not given the exclamation sound.
    QString why;
    // Ordered from the most basic obstacle to the most passing one, so that the person hears of
    // the one to deal with first. With no sound output and synthesis switched off, the missing
    // output is named.
    if (!m_speech->soundOutput())
        why = texts::speech::availabilityNoSound;
    else if (!m_speech->synthesisUsed())
        why = texts::speech::readAloudSwitchedOff;
    else if (m_speech->stalled() || !m_speech->ready())
        why = m_speech->availability();
    if (!why.isEmpty()) {
        m_dialogs.inform(why);
        return;
    }
    m_speech->readAloud(text);
}

void OrviaProgram::showSpeechAvailability(const QString &text)
{
    QLabel *label = m_mainWindow->speechStatusLabel();
    label->setText(text);
    // Red is kept for a voice that is wanted but cannot be heard. With synthesis switched off the
    // label stays grey, even on a computer without sound output.
    const bool trouble =
        m_speech->synthesisUsed() && (!m_speech->soundOutput() || m_speech->stalled());
    label->setStyleSheet(trouble ? QStringLiteral("color: #b00020; padding-right: 8px;")
                                 : QStringLiteral("color: #4a5a70; padding-right: 8px;"));
}

// Joins login, reconnecting, error handling and closing. The session works on m_session, and
// everything else here reads that object or listens to it, so a login's data has one home.
void OrviaProgram::wireSession()
{
    Session::Hooks hooks;
    // The chooser leaves LoginCDS on the selected row, so the answer needs to say no more than
    // whether the choice was accepted.
    hooks.chooseAccount = [this] {
        TValjLoginForm chooser(*m_clientModule->dataset(u"LoginCDS"), *m_loginFiles, m_dialogs,
                               m_mainWindow.get());
        return chooser.exec() == QDialog::Accepted;
    };
    hooks.showOrganisation = [this](const QString &text) {
        m_mainWindow->organisationLabel()->setText(text);
    };
    hooks.sessionStarted = [this] {
        m_mainWindow->pages()->setCurrentWidget(m_mainWindow->startPage());
        m_mainWindow->enablePersonalSettings();
    };
    hooks.openRolePages = [this](int role, const std::function<void()> &step) {
        // The pages are opened before the timer is set. The zero delay puts the questions about
        // unsent results into the event loop, to run after the present call chain has returned.
        m_roleLoader->open(role, step);
        // Once the login is through and its splash gone.
        if (role == 0)
            QTimer::singleShot(0, this, &OrviaProgram::offerUnsentResults);
    };
    hooks.closeMainWindow = [this] { m_mainWindow->close(); };
    hooks.releaseSoundStore = [this] { m_soundStore->release(); };
    // The teacher's store signature is renewed with the new login's, so a long day keeps writing.
    hooks.reconnected = [this] {
        // A store that was never opened stays closed, and role 0 has none to renew. Release must
        // come before open, as the old key gives way to the one now in m_session.
        if (m_session.role == 1 && m_soundStore->isOpen()) {
            m_soundStore->release();
            m_soundStore->open(m_settings.soundStoreUrl, m_settings.soundStoreAccount,
                               m_session.azuljudkey, m_session.egencontainer);
        }
        // After the question that led here has gone: what fails on the way is handled afresh.
        QTimer::singleShot(0, this, [this] {
            // The two windows are of different classes, and the list needs one common type, hence
            // the casts.
            for (ResultWindow *result : {static_cast<ResultWindow *>(m_spellingResult.get()),
                                         static_cast<ResultWindow *>(m_readingResult.get())}) {
                if (result)
                    result->connectionRestored();
            }
            if (m_exerciseEditor && m_session.role == 1)
                m_exerciseEditor->connectionRestored();
        });
    };
    m_sessionControl = std::make_unique<Session>(*m_clientModule, m_environment, m_session,
                                                 *m_loginFiles, m_dialogs, hooks);
    // The session takes the login files by reference, and they in turn need to start a session.
    // The second half of this circle can be closed only now, when both exist.
    m_loginFiles->setStartSession([this] { m_sessionControl->start(); });

    // Every action goes through this object when it is carried out, so the handler holds no
    // pointer of its own to the session, the module or the window.
    m_errorHandler = std::make_unique<ApplicationErrorHandler>(
        m_session, m_dialogs,
        ApplicationErrorHandler::Actions{[this] { m_sessionControl->reconnect(); },
                                         [this] { m_clientModule->closeConnection(); },
                                         [this] { m_mainWindow->close(); },
                                         [this](std::function<void()> step) {
                                             m_clientModule->http().whenIdle(std::move(step));
                                         }});

    connect(&m_session, &SessionState::connectedChanged, m_mainWindow.get(),
            &THuvudForm::setConnected);
    // Follows each opening of the dataset, so another login brings its own name into the window.
    // An edit does not reopen it, which is why showUserDetails sets the name itself.
    connect(m_clientModule->dataset(u"MinaAnvUppgCDS"), &dataset::Dataset::afterOpen, this, [this] {
        m_mainWindow->setUserName(m_clientModule->dataset(u"MinaAnvUppgCDS")->text(u"namn"));
    });

    THuvudForm::Closing closing;
    closing.stopSpeech = [this] { m_speech->clearReady(); };
    // Ending a session talks to the server, so it is left out when there is no open connection,
    // and closing does not wait for one that is gone.
    closing.endSession = [this] {
        if (m_clientModule->connectionOpen())
            m_sessionControl->end();
    };
    m_mainWindow->setClosing(closing);
    m_mainWindow->setAskYesNo(
        [this](const QString &q) { return m_dialogs.askYesNo(q, ui::DialogIcon::Question); });
    m_mainWindow->setNotify([this](const QString &text) { m_dialogs.notify(text); });

    // The newest message shows when the student opens the to-do page.
    connect(m_mainWindow.get(), &THuvudForm::pageChanged, this, [this](const QString &page) {
        dataset::Dataset *messages = m_clientModule->dataset(u"ElevMeddCDS");
        if (page == u"MinaOvnPage" && messages->isOpen())
            messages->last();
    });
}

// Fills m_hooks, through which the start-up sequence reaches the services owned here. It must be
// done before runStartupSequence passes them on.
void OrviaProgram::wireStartup()
{
    m_hooks.checkForUpdate = [this] {
        // Only a positive answer touches the window; a failed or skipped check leaves its state as
        // it was.
        if (checkForUpdate())
            m_mainWindow->setNewVersionAvailable(true);
    };
    m_hooks.showVersion = [this](const QString &text) { m_aboutBox->setVersionText(text); };
    m_hooks.prepareLoginDialogs = [this](const QString &home) {
        m_loginFileDialogs->setInitialFolder(home);
    };
    m_hooks.downloadConfiguration = [this] { m_published->downloadConfiguration(); };
    m_hooks.loadInformationDocument = [this] {
        m_published->loadInformationDocument(*m_mainWindow->informationViewer());
    };
    m_hooks.activateLoginFile = [this](const QString &path) {
        m_loginFiles->activateFromFile(path);
    };
    m_hooks.startSession = [this] { m_sessionControl->start(); };
}

void OrviaProgram::wireMenu()
{
    THuvudForm *w = m_mainWindow.get();
    connect(w, &THuvudForm::activateWithCodeRequested, this, [this] {
        TAktiveraKodForm form({m_settings.codeCipherKey, m_settings.soundStoreUrl, &m_environment,
                               &m_clientModule->http(), m_loginFiles.get(), &m_dialogs},
                              m_mainWindow.get());
        form.exec();
    });
    connect(w, &THuvudForm::activateWithFileRequested, this, [this] {
        const QString path = m_loginFileDialogs->chooseFileToOpen(m_mainWindow.get());
        // Empty means the dialog was cancelled, and the present login file stays in use.
        if (path.isEmpty())
            return;
        m_loginFiles->activateFromFile(path); // under its own wait cursor
    });
    connect(w, &THuvudForm::deactivateRequested, this, [this] { m_loginFiles->deactivate(); });
    connect(w, &THuvudForm::aboutRequested, this, [this] { m_aboutBox->exec(); });
    connect(w, &THuvudForm::speechSettingsRequested, this, [this] { m_speechDialog->exec(); });
    connect(w, &THuvudForm::updateRequested, this, &OrviaProgram::updateNow);
    connect(w, &THuvudForm::userDetailsRequested, this, &OrviaProgram::showUserDetails);
}

// Creates a book window at its first use and gives back the same one afterwards. Both kinds share
// this code, one book database and the remembered folders; the caller's unique_ptr member holds
// the window and tells whether it exists yet.
template <typename Window> Window &OrviaProgram::bookWindow(std::unique_ptr<Window> &window)
{
    if (!window) {
        if (!m_bookDatabase)
            m_bookDatabase = std::make_unique<books::BookDatabase>(*m_clientModule);
        books::BookWindow::Services services;
        services.dialogs = &m_dialogs;
        services.files = m_bookFileDialogs;
        services.database = m_bookDatabase.get();
        services.speak = [this](const QString &text) { m_speech->speak(text); };
        services.speechOn = [this] { return m_speech->synthesisUsed(); };
        services.folder = m_settings.bookFolder;
        services.folders = &m_rememberedFolders;
        // A book stored in the database is also an exercise in the editor's list, so the editor is
        // told which one was saved.
        services.savedToDatabase = [this](int ovnid) { m_exerciseEditor->exerciseSaved(ovnid); };
        window = std::make_unique<Window>(services);
        // Closing a book brings the main window back to the front. While the program itself is
        // closing this must not happen, or the main window would be shown again in the middle of
        // its own closing.
        connect(window.get(), &books::BookWindow::closed, this, [this] {
            if (m_bookWindowsClosing)
                return;
            m_mainWindow->show();
            m_mainWindow->raise();
        });
        // A book is the teacher's own file: it is offered for saving before the session ends,
        // and no book window stays behind a closed program.
        connect(m_mainWindow.get(), &THuvudForm::closing, window.get(), [this, w = window.get()] {
            // The flag is raised just around close(), whose closed signal arrives during the call,
            // and lowered again so that a book closed by hand later still brings the main window
            // back.
            m_bookWindowsClosing = true;
            w->close();
            m_bookWindowsClosing = false;
        });
    }
    return *window;
}

books::TOvnRed &OrviaProgram::spellingBookWindow()
{
    return bookWindow(m_spellingBook);
}

books::TZeOvnRed &OrviaProgram::readingBookWindow()
{
    return bookWindow(m_readingBook);
}

void OrviaProgram::openSpellingBook()
{
    spellingBookWindow().chooseAndOpen();
}

void OrviaProgram::openReadingBook()
{
    readingBookWindow().chooseAndOpen();
}

// Lets the person edit their own details. The name shown in the main window is refreshed from the
// dataset after an accepted edit; a cancelled one changes nothing on the screen.
void OrviaProgram::showUserDetails()
{
    TMinaAnvUppgForm form({m_clientModule->dataset(u"MinaAnvUppgCDS"), &m_dialogs,
                           m_alertSound.get(), m_session.role},
                          m_mainWindow.get());
    if (form.exec() == QDialog::Accepted)
        m_mainWindow->setUserName(m_clientModule->dataset(u"MinaAnvUppgCDS")->text(u"namn"));
}

// Tells whether the server offers a version newer than this one. It goes from existence to
// signature to content and stops with false at the first step that fails, writing one line to the
// update log for each search. With selfUpdate off it neither asks the server nor writes to the
// log.
bool OrviaProgram::checkForUpdate()
{
    if (!m_settings.selfUpdate)
        return false;
    namespace t = texts::update;
    const QUrl url = m_published->updateControlUrl();
    const UpdateLog log(m_environment.updateLog);
    // The first part of the log line, shared by the outcomes below. The query and the user
    // information are cut from the address, so what they carry does not end up in the log file.
    const QString searched = QStringLiteral("%1 %2 %3 (%4)")
                                 .arg(t::searchAtStart, t::currentVersion, m_environment.klientver,
                                      url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    try {
        if (!m_published->exists(url)) {
            log.write(searched + QStringLiteral(": ") + t::noUpdateOnServer);
            return false;
        }
        PublicationRecord record(PublicationRecord::pathIn(m_environment.appdata));
        const SignedFile file =
            SignedFile::fetch(m_clientModule->http(), url, m_settings.publisherKey,
                              UpdateControl::kMaxFileBytes, record);
        // The body is parsed only after its signature has been verified. Otherwise the log gets
        // the stated problem, or the plain "no update" text when none was given.
        if (file.outcome != SignedFile::Outcome::Verified) {
            log.write(searched + QStringLiteral(": ") +
                      (file.problem.isEmpty() ? t::noUpdateOnServer : file.problem));
            return false;
        }
        const auto control = UpdateControl::parse(file.body, url);
        // The test of control comes first, so a file that could not be parsed counts as not newer
        // and is not dereferenced.
        const bool newer =
            control && control->isNewerFor(m_environment.klientver, m_settings.productSignature);
        log.write(searched + QStringLiteral(": ") +
                  (!control ? t::noUpdateOnServer
                            : (newer ? t::found : t::noNewVersion) + QLatin1Char(' ') +
                                  control->version));
        return newer;
    } catch (const std::exception &error) {
        // The update check never stops the start.
        log.write(searched + QStringLiteral(": ") + t::cannotConnect + QLatin1Char(' ') +
                  t::noUpdateOnServer + QLatin1Char(' ') + QString::fromUtf8(error.what()));
        return false;
    }
}

// Goes through the results kept on this computer for the current account and asks about each one.
// Yes sends it; no followed by yes to the second question discards it; no twice keeps it for a
// later login. An exception from sending leaves the loop, so the remaining ones are asked about
// another time.
void OrviaProgram::offerUnsentResults()
{
    dataset::Dataset *me = m_clientModule->dataset(u"MinaAnvUppgCDS");
    // Tested again here because the call comes from the event loop, and the session may have
    // changed since it was planned.
    if (!me->isOpen() || m_session.role != 0)
        return;
    for (const UnsentResults::Result &kept : m_unsentResults->of(me->value(u"anvid"))) {
        // The stored time is ISO text: "2024-05-03T14:05:00.000" is shown as "2024-05-03 14:05". A
        // missing or unreadable time gives an empty text, and the question is asked without it.
        const QDateTime trained = QDateTime::fromString(
            kept.log.value(QStringLiteral("datum")).toJsonValue().toString(), Qt::ISODateWithMs);
        const QString when =
            trained.isValid() ? trained.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
        if (m_dialogs.askYesNo(texts::result::unsentQuestion(kept.trained.rubrik, when),
                               ui::DialogIcon::Question)) {
            // A failure goes to the handler (connect again?) and the result stays kept.
            resultsaving::sendKept(*m_clientModule, *m_unsentResults, kept, &m_dialogs);
            // Reached only when sending has returned without an exception, so the person is not
            // told of a save that failed.
            m_dialogs.notify(texts::result::unsentSaved(kept.trained.rubrik));
        } else if (m_dialogs.askYesNo(texts::result::unsentDiscardQuestion,
                                      ui::DialogIcon::Warning)) {
            m_unsentResults->forget(kept.file);
        }
    }
}

// Runs the update after a yes. The session is ended before the update window opens, while the
// server can still be reached, and the window gets a function that restarts the program.
void OrviaProgram::updateNow()
{
    if (!m_dialogs.askYesNo(texts::update::question, ui::DialogIcon::Question))
        return;
    if (m_clientModule->connectionOpen())
        m_sessionControl->end();
    UpdateWindow window({&m_clientModule->http(), m_published->updateControlUrl(),
                         m_environment.klientver, m_settings.productSignature,
                         QCoreApplication::applicationDirPath(),
                         [this] {
                             // Closed first: from its closing on, the new copy waits for this
                             // one to be gone instead of handing over to it and leaving.
                             if (!m_mainWindow->close())
                                 return;
                             // Started from the same path, where the new files now lie, and with
                             // the same arguments; mid(1) drops the program name, so "orvia",
                             // "a.idf" becomes "a.idf". A refused close above returns before this,
                             // and the running copy stays.
                             QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                                     QCoreApplication::arguments().mid(1));
                             QCoreApplication::quit();
                         },
                         m_environment.updateLog, m_settings.maxPackageBytes,
                         m_settings.publisherKey, PublicationRecord::pathIn(m_environment.appdata)},
                        m_mainWindow.get());
    window.exec();
    m_mainWindow->setNewVersionAvailable(false);
}

// Runs the start-up steps through the hooks from wireStartup. An exception goes to the same
// handler as errors from event handlers, and startupFinished is sent afterwards whether the
// sequence succeeded or not, provided the handler itself returns.
void OrviaProgram::runStartupSequence()
{
    try {
        StartupSequence sequence(m_environment, *m_mainWindow, m_dialogs, m_commandLine,
                                 m_settings.certificateOverrideValue, m_hooks);
        sequence.run();
    } catch (const std::exception &error) {
        m_errorHandler->handle(QString::fromStdString(error.what()));
    }
    Q_EMIT startupFinished();
}

} // namespace orvia

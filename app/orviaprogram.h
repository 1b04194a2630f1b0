#pragma once

#include "app/clientenvironment.h"
#include "app/commandline.h"
#include "app/errorhandler.h"
#include "app/loginfiledialogs.h"
#include "app/sessionstate.h"
#include "app/startupsequence.h"
#include "common/clientsettings.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/focusframe.h"
#include "platform/ui/rememberedfolders.h"
#include "platform/ui/screenkeeper.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvia {

class UnsentResults;

class THuvudForm;
class RequestWaitDialog;
class TClientModule1;
class TAboutBox;
class TAktiveraKodForm;
class LoginFiles;
class PublishedFiles;
class RoleLoader;
class Session;
class SpeechState;
class TTalInstDlg;
class TAttGoraFrame;
class TUpplaggFrame;
class TMinaEleverFrame;
class TElevLoggarFrame;
class TKlassOversiktFrame;
class TLoggFrame;
class TRedOvnFrame;
class TVisaOvnOrdForm;
namespace audio {
class AudioDevice;
}
namespace speech {
class SpeechEngine;
class AlertSound;
} // namespace speech
namespace recordings {
class TeacherSoundStore;
class RecordingService;
} // namespace recordings
struct TrainingSession;
class ExerciseStart;
class TVisaForm;
class TZeVisaForm;
class TResForm;
class TZeResForm;
namespace report {
struct Report;
}
namespace books {
class BookFileDialogs;
class BookDatabase;
class TOvnRed;
class TZeOvnRed;
} // namespace books
namespace admin {
class CredentialIssuer;
class SoundStoreCodeFiles;
class TElevKontonFrame;
class THanteraLarareFrame;
} // namespace admin
namespace ui {
class DialogService;
class FontColourDialogs;
class ReconcileDialog;
} // namespace ui

// The program's objects for the whole run, created in their fixed order: the main window first
// (which fills the client environment), the data module fifth, the dialogs after it. Nothing
// here touches a dataset or the server until the main window is shown.
class OrviaProgram : public QObject {
    Q_OBJECT
public:
    OrviaProgram(ClientSettings settings, const SystemFacts &facts, CommandLine commandLine,
                 ui::DialogService &dialogs, QObject *parent = nullptr);
    ~OrviaProgram() override;

    const ClientSettings &settings() const { return m_settings; }
    ClientEnvironment &environment() { return m_environment; }
    THuvudForm &mainWindow() { return *m_mainWindow; }
    TClientModule1 &clientModule() { return *m_clientModule; }
    StartupSequence::Hooks &startupHooks() { return m_hooks; }
    SessionState &session() { return m_session; }
    ApplicationErrorHandler &errorHandler() { return *m_errorHandler; }
    LoginFiles &loginFiles() { return *m_loginFiles; }
    LoginFileDialogs &loginFileDialogs() { return *m_loginFileDialogs; }
    // Other open and save dialogs for credential files (tests choose the files themselves).
    void setLoginFileDialogs(std::unique_ptr<LoginFileDialogs> dialogs)
    {
        dialogs->setInitialFolder(m_loginFileDialogs->initialFolder());
        m_loginFileDialogs = std::move(dialogs);
    }
    Session &sessionControl() { return *m_sessionControl; }
    RoleLoader &roleLoader() { return *m_roleLoader; }
    TAboutBox &aboutBox() { return *m_aboutBox; }
    // The teacher's writing side of the sound store, open from a teacher's login to logout.
    recordings::TeacherSoundStore &soundStore() { return *m_soundStore; }
    // Speak(text) and the priority rule for the runners and pages; the "Talinställningar" dialog.
    SpeechState &speech() { return *m_speech; }
    // The training runtime: the session state, "Starta träning" and the spelling runner.
    TrainingSession &training() { return *m_training; }
    ExerciseStart &exerciseStart() { return *m_exerciseStart; }
    TVisaForm &spellingRunner() { return *m_spellingRunner; }
    TZeVisaForm &readingRunner() { return *m_readingRunner; }
    // Where "Ja" on the reading runner's closing question leads: the reading result window.
    void setReadingResultWindow(std::function<void()> show)
    {
        m_showReadingResult = std::move(show);
    }
    recordings::RecordingService &recordingPlayer() { return *m_recordingPlayer; }
    // Where "Ja" on the runner's closing question leads; by default the spelling result window.
    void setSpellingResultWindow(std::function<void()> show)
    {
        m_showSpellingResult = std::move(show);
    }
    // The result windows. The reading runner's "Ja" shows the reading one (showResult), its
    // correction run ends in correctionRunEnded, and "Rätta fel" there calls what
    // setReadingCorrectionRun gives.
    TResForm &spellingResult() { return *m_spellingResult; }
    TZeResForm &readingResult() { return *m_readingResult; }
    void setReadingCorrectionRun(std::function<void()> start)
    {
        m_startReadingCorrection = std::move(start);
    }
    // Where printouts go; by default the preview window.
    void setReportViewer(std::function<void(const report::Report &)> viewer)
    {
        m_showReport = std::move(viewer);
    }
    TTalInstDlg &speechDialog() { return *m_speechDialog; }
    // The student's "Till träning" page, owned by the main window.
    TAttGoraFrame &toDoPage() { return *m_toDoPage; }
    // The teacher's "Upplägg träning" and "Mina elever" pages, owned by the main window.
    TUpplaggFrame &trainingSetupPage() { return *m_trainingSetupPage; }
    TMinaEleverFrame &studentsPage() { return *m_studentsPage; }
    // The teacher's "Inloggningskonton" and the administrator's "Lärare och Inloggningskonton".
    admin::TElevKontonFrame &studentAccountsPage() { return *m_studentAccountsPage; }
    admin::THanteraLarareFrame &teachersPage() { return *m_teachersPage; }
    // The teacher's "Resultatloggar" and the student's "Genomförda övningar".
    TElevLoggarFrame &resultLogsPage() { return *m_resultLogsPage; }
    // The teacher's "Klassöversikt"; fetched each time the page is shown.
    TKlassOversiktFrame &overviewPage() { return *m_overviewPage; }
    TLoggFrame &completedPage() { return *m_completedPage; }
    // The teacher's "Göra egna övningar" page, owned by the main window.
    TRedOvnFrame &exerciseEditor() { return *m_exerciseEditor; }
    // "Visa övning" for one exercise: modal for a student, beside the main window for others.
    void showExerciseViewer(int ovnid);
    TVisaOvnOrdForm &exerciseViewer() { return *m_exerciseViewer; }
    // The sound device of the editor's word recorder; by default the machine's.
    void setRecorderDevice(audio::AudioDevice *device) { m_recorderDevice = device; }

    // "Användaruppgifter" of the menu, for every role.
    void showUserDetails();

    // The book windows of the exercise editor's "Import VK övning" and "Import Zerva övning": the
    // open dialog, then the window with the chosen book. Created on first use.
    void openSpellingBook();
    void openReadingBook();
    books::TOvnRed &spellingBookWindow();
    books::TZeOvnRed &readingBookWindow();
    // Tests choose the book files without a dialog; not owned.
    void setBookFileDialogs(books::BookFileDialogs *dialogs) { m_bookFileDialogs = dialogs; }

    // Runs the start-up sequence; an error ends it and goes to the error handler.
    void runStartupSequence();
    // The update check of the start-up sequence: true when a newer version is published.
    bool checkForUpdate();
    // "Uppdatera programmet": asks, ends the session, runs the update window.
    void updateNow();
    // A student's results that never reached the server, offered for saving after the login.
    void offerUnsentResults();

Q_SIGNALS:
    void startupFinished();

private:
    void wireSession();
    void wireStartup();
    void wireMenu();
    // Said once a run: the speech service stopped answering and the program goes on without.
    void reportSpeechStalled();
    void showSpeechAvailability(const QString &text);
    // Why an exercise that is only heard cannot be heard here; empty when it can.
    QString whyTheExerciseCannotBeHeard();
    void useSchoolFont();                // [display] Font, where the school set one
    void readAloud(const QString &text); // "Läs upp"
    void wireResults();
    void wireOverview();
    void wireResultLogs();
    template <typename Window> Window &bookWindow(std::unique_ptr<Window> &window);
    void wireClassroom();
    void wireAccounts();
    void wireEditor();
    void recordWord(const QString &word);

    ClientSettings m_settings;
    ClientEnvironment m_environment;
    CommandLine m_commandLine;
    ui::DialogService &m_dialogs;
    StartupSequence::Hooks m_hooks;
    SessionState m_session;
    std::unique_ptr<ApplicationErrorHandler> m_errorHandler;
    // Before any window: every window the program shows stays on the screen.
    ui::ScreenKeeper m_screenKeeper;
    ui::FocusFrame m_focusFrame;
    ui::AccessibleNames m_accessibleNames;
    std::unique_ptr<THuvudForm> m_mainWindow;
    std::unique_ptr<ui::ReconcileDialog> m_reconcileDialog;
    std::unique_ptr<RequestWaitDialog> m_waitDialog; // outlives the data module's requests
    std::unique_ptr<TClientModule1> m_clientModule;
    std::unique_ptr<TAboutBox> m_aboutBox;
    std::unique_ptr<speech::SpeechEngine> m_speechEngine;
    std::unique_ptr<speech::AlertSound> m_alertSound;
    std::unique_ptr<SpeechState> m_speech;
    std::unique_ptr<TTalInstDlg> m_speechDialog;
    std::unique_ptr<LoginFileDialogs> m_loginFileDialogs;
    std::unique_ptr<LoginFiles> m_loginFiles;
    std::unique_ptr<PublishedFiles> m_published;
    std::unique_ptr<RoleLoader> m_roleLoader;
    std::unique_ptr<Session> m_sessionControl;
    std::unique_ptr<recordings::TeacherSoundStore> m_soundStore;
    std::unique_ptr<TrainingSession> m_training;
    std::unique_ptr<UnsentResults> m_unsentResults;
    std::unique_ptr<recordings::RecordingService> m_recordingPlayer;
    std::unique_ptr<TVisaForm> m_spellingRunner;
    std::unique_ptr<TZeVisaForm> m_readingRunner;
    std::function<void()> m_showReadingResult;
    std::unique_ptr<ExerciseStart> m_exerciseStart;
    std::function<void()> m_showSpellingResult;
    std::unique_ptr<TResForm> m_spellingResult;
    std::unique_ptr<TZeResForm> m_readingResult;
    std::function<void()> m_startReadingCorrection;
    std::function<void(const report::Report &)> m_showReport;
    bool m_speechStallReported = false;
    std::unique_ptr<ui::FontColourDialogs> m_fontDialogs;
    TAttGoraFrame *m_toDoPage = nullptr;
    TElevLoggarFrame *m_resultLogsPage = nullptr;
    TKlassOversiktFrame *m_overviewPage = nullptr;
    TLoggFrame *m_completedPage = nullptr;
    books::BookFileDialogs *m_bookFileDialogs = nullptr;
    std::unique_ptr<books::BookDatabase> m_bookDatabase;
    ui::RememberedFolders m_rememberedFolders{QString()}; // in the application data folder
    std::unique_ptr<books::TOvnRed> m_spellingBook;
    std::unique_ptr<books::TZeOvnRed> m_readingBook;
    bool m_bookWindowsClosing = false;
    TUpplaggFrame *m_trainingSetupPage = nullptr;
    TMinaEleverFrame *m_studentsPage = nullptr;
    std::unique_ptr<admin::CredentialIssuer> m_credentialIssuer;
    std::unique_ptr<admin::SoundStoreCodeFiles> m_codeFiles;
    admin::TElevKontonFrame *m_studentAccountsPage = nullptr;
    admin::THanteraLarareFrame *m_teachersPage = nullptr;
    TRedOvnFrame *m_exerciseEditor = nullptr;
    std::unique_ptr<TVisaOvnOrdForm> m_exerciseViewer;
    std::unique_ptr<audio::AudioDevice> m_defaultRecorderDevice;
    audio::AudioDevice *m_recorderDevice = nullptr;
};

} // namespace orvia

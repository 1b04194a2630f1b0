/*
 * Lets a teacher listen to, record, save or delete the pronunciation of one word. FormActivate
 * fetches the stored sound into a local file, or writes a template wave there, and opens that file
 * in the player. The buttons then drive the player, while a timer polls it for mode, position and
 * level, and playerNotify decides when saving and quitting are possible again. Saving uploads the
 * local file, and closing passes through done, which shuts the player and removes that file.
 * setWord has to come before the dialog is shown, because the file name is derived from the word
 * at activation.
 */
#include "training/recordings/tdigirecdlg.h"

#include "platform/audio/wavefile.h"
#include "platform/ui/dialogservice.h"
#include "training/recordings/recordertexts.h"
#include "training/recordings/soundnames.h"
#include "training/recordings/teachersoundstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvia::recordings {
namespace {

QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
    // one of them by accident.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The device is dereferenced here, so it must not be null, while the store and the dialog service
// may be. m_player reads it from m_deps, not from the parameter, which has been moved from by
// then; this relies on m_deps being declared before m_player.
TDigiRecDlg::TDigiRecDlg(Dependencies dependencies, QWidget *parent)
    : QDialog(parent), m_deps(std::move(dependencies)), m_player(*m_deps.device)
{
    setObjectName(QStringLiteral("DigiRecDlg"));
    setWindowTitle(texts::title());
    m_ord = label(this, "LOrd");
    QFont big = m_ord->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_ord->setFont(big);
    m_filNamn = label(this, "LFilNamn");
    m_langd = label(this, "LLangd");
    m_mode = label(this, "LMode");
    m_pos = label(this, "LPos");
    m_mono = label(this, "LMono");
    m_bitar = label(this, "LBitar");
    m_herz = label(this, "LHerz");
    m_filstorlek = label(this, "LFilstorlek");

    auto *playerPanel = new QWidget(this);
    playerPanel->setObjectName(QStringLiteral("MediaPlayer1"));
    m_play = button(playerPanel, "PlayBtn", QStringLiteral("▶"));
    m_stop = button(playerPanel, "StopBtn", QStringLiteral("■"));
    m_record = button(playerPanel, "RecordBtn", QStringLiteral("●"));
    m_play->setToolTip(QStringLiteral("Spela upp"));
    m_stop->setToolTip(QStringLiteral("Stoppa"));
    m_record->setToolTip(QStringLiteral("Spela in"));
    auto *playerRow = new QHBoxLayout(playerPanel);
    playerRow->setContentsMargins(0, 0, 0, 0);
    playerRow->addWidget(m_play);
    playerRow->addWidget(m_stop);
    playerRow->addWidget(m_record);
    // What the microphone hears while recording, on a decibel scale from -60 to 0.
    auto *levelLabel = new QLabel(texts::level(), playerPanel);
    m_level = new QProgressBar(playerPanel);
    m_level->setObjectName(QStringLiteral("LjudNivaBar"));
    m_level->setRange(0, 100);
    m_level->setValue(0);
    m_level->setTextVisible(false);
    m_level->setAccessibleName(texts::level());
    levelLabel->setBuddy(m_level);
    playerRow->addSpacing(12);
    playerRow->addWidget(levelLabel);
    playerRow->addWidget(m_level, 1);
    m_nothingHeard = label(this, "TystLabel");
    m_nothingHeard->setText(texts::nothingHeard());
    m_nothingHeard->setWordWrap(true);
    m_nothingHeard->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    m_nothingHeard->hide();

    m_spara = button(this, "SparaBtn", texts::save());
    m_avsluta = button(this, "AvslutaBtn", texts::quit());
    m_radera = button(this, "RaderaBtn", texts::deleteRecording());

    auto *facts = new QGridLayout;
    facts->addWidget(m_filNamn, 0, 0, 1, 3);
    facts->addWidget(m_langd, 1, 0, 1, 2);
    facts->addWidget(m_filstorlek, 1, 2);
    facts->addWidget(m_mono, 2, 0);
    facts->addWidget(m_bitar, 2, 1);
    facts->addWidget(m_herz, 2, 2);
    facts->addWidget(m_mode, 3, 0, 1, 2);
    facts->addWidget(m_pos, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_radera);
    buttons->addStretch();
    buttons->addWidget(m_spara);
    buttons->addWidget(m_avsluta);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_ord);
    layout->addLayout(facts);
    layout->addWidget(playerPanel);
    layout->addWidget(m_nothingHeard);
    layout->addLayout(buttons);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Ten polls a second keep the level bar moving and catch the length limit within about a tenth
    // of a second. The timer is only prepared here; FormActivate starts it.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TDigiRecDlg::Timer1Timer);
    connect(m_play, &QPushButton::clicked, this, &TDigiRecDlg::playClick);
    connect(m_stop, &QPushButton::clicked, this, &TDigiRecDlg::stopClick);
    connect(m_record, &QPushButton::clicked, this, &TDigiRecDlg::recordClick);
    connect(m_spara, &QPushButton::clicked, this, &TDigiRecDlg::SparaBtnClick);
    connect(m_radera, &QPushButton::clicked, this, &TDigiRecDlg::RaderaBtnClick);
    connect(m_avsluta, &QPushButton::clicked, this, &TDigiRecDlg::AvslutaBtnClick);
    connect(&m_player, &audio::MediaPlayer::notify, this, &TDigiRecDlg::playerNotify);
}

TDigiRecDlg::~TDigiRecDlg() = default;

// Download, template, save and clean-up all work on the path given here for m_soundFile, so they
// stay on the same file.
QString TDigiRecDlg::localPath(const QString &name) const
{
    return QDir(m_deps.tempFolder).filePath(name);
}

void TDigiRecDlg::setVisible(bool visible)
{
    // The store is asked before the window exists: a request's event loop inside the show let
    // the window system's first configuration overtake the dialog's size (a 100x30 window on
    // X11).
    if (visible && !isVisible())
        FormActivate();
    QDialog::setVisible(visible);
}

// Puts the dialog in its starting state for m_word. It runs before each showing and again after a
// successful deletion, so it must reset whatever an earlier recording left behind.
void TDigiRecDlg::FormActivate()
{
    m_recorded = false;
    m_nothingHeard->hide();
    showLevel(0);
    m_spara->setEnabled(false);
    m_player.setWait(true);

    m_ord->setText(m_word);
    m_soundFile = soundFileName(m_word);
    m_filNamn->setText(m_soundFile);
    // The player lets go of the previous file before the download or the template writes to the
    // local path.
    m_player.close();

    QDir().mkpath(m_deps.tempFolder);
    TAzurePopulator *store = m_deps.store ? m_deps.store->populator() : nullptr;
    const QString own = m_deps.store ? m_deps.store->ownContainer() : QString();
    if (store && m_deps.recordingExists && m_deps.recordingExists(own, m_soundFile)) {
        // QDir drops the folder's closing slash, so one is put back for the file name to follow.
        store->DownloadFile(m_soundFile, QDir(m_deps.tempFolder).path() + QLatin1Char('/'));
        m_radera->setEnabled(true);
    } else {
        m_radera->setEnabled(false);
    }

    const QString local = localPath(m_soundFile);
    // The file on disk, not the answer of DownloadFile, decides which way to go: a failed download
    // that leaves no file ends in the template branch, with recording as the only choice.
    if (QFileInfo::exists(local)) {
        m_player.setFileName(local);
        m_player.open();
        showLengthAndSize();
        setPlayerButtons(Play | Record);
    } else {
        // The player needs a file to open even when nothing is recorded yet, and the format labels
        // below are read from it.
        QFile file(local);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(audio::templateWave());
        file.close();
        m_player.setFileName(local);
        setPlayerButtons(Record);
        m_player.open();
        // The template's own length and size are no recording's, so both labels stay blank.
        m_langd->clear();
        m_filstorlek->clear();
    }

    m_player.setNotify(false);
    m_herz->setText(texts::kiloHertz(m_player.samplesPerSecond()));
    m_bitar->setText(texts::bits(m_player.bitsPerSample()));
    m_mono->setText(texts::channels(m_player.channels()));
    startTimer();
}

void TDigiRecDlg::showLengthAndSize()
{
    // The length is in milliseconds, so multiplying by bytes per second and dividing by a million
    // gives kilobytes: 2500 ms at 22050 bytes per second is 55.125, shown as 55.
    const qint64 length = m_player.length();
    m_langd->setText(texts::length(length));
    // Ties to the even neighbour, as every rounded figure of the program.
    const double kb = std::nearbyint(double(length) * m_player.averageBytesPerSecond() / 1000000.0);
    m_filstorlek->setText(texts::size(qint64(kb)));
}

// Refreshes the labels on each tick and enforces the length limit, for playback as well as for
// recording.
void TDigiRecDlg::Timer1Timer()
{
    // The mode is used directly as an index, so texts::modes must keep the order of
    // audio::MediaMode.
    m_mode->setText(QString::fromUtf16(texts::modes[int(m_player.mode())]));
    const qint64 position = m_player.position();
    const QString seconds = QLocale(QLocale::Swedish).toString(position / 1000.0, 'f', 1);
    // The number is padded on the left to four characters so the text keeps its width: 2345 ms
    // becomes "2,3" with a Swedish decimal comma and one space before it.
    m_pos->setText(QStringLiteral("Pos: %1 sek").arg(seconds, 4));
    if (m_player.mode() == audio::MediaMode::Recording)
        showLevel(m_player.recordingLevel());
    // A recording is at most 9.9 seconds long.
    if (position > 9900) {
        // Asked before stop(), since afterwards the mode no longer tells a recording from a
        // playback.
        const bool recording = m_player.mode() == audio::MediaMode::Recording;
        m_player.stop();
        if (recording)
            recordingEnded();
    }
}

void TDigiRecDlg::showLevel(double peak)
{
    // The logarithm has no value at zero, so silence is set to the bottom of the scale. A peak of
    // 0.1 is -20 dB and shows as 66, the kHeardPeak limit of 0.01 is -40 dB and shows as 33, and
    // anything above full scale is held at 100.
    const double dB = peak > 0 ? 20 * std::log10(peak) : -60;
    m_level->setValue(int(std::clamp((dB + 60) / 60 * 100, 0.0, 100.0)));
}

// Measures the sound the player holds now, so after a recording it must be called once the player
// has stopped. A peak exactly at the limit counts as heard.
bool TDigiRecDlg::recordingHeard() const
{
    return audio::peakOf(m_player.wave().samples, m_player.wave().format) >= kHeardPeak;
}

// Shared ending for the stop button and the length limit, called after the player has stopped.
// m_recorded makes SparaBtnClick ask about silence only for sounds made here, not for one that was
// merely downloaded. The bar is emptied by hand because the timer moves it only while recording.
void TDigiRecDlg::recordingEnded()
{
    m_recorded = true;
    showLevel(0);
    m_nothingHeard->setVisible(!recordingHeard());
}

// Takes a sum of Button flags and disables whatever is left out: Play | Record is 5, which turns
// the stop button off.
void TDigiRecDlg::setPlayerButtons(int buttons)
{
    m_play->setEnabled(buttons & Play);
    m_stop->setEnabled(buttons & Stop);
    m_record->setEnabled(buttons & Record);
}

void TDigiRecDlg::setWordColour(const QColor &colour)
{
    QPalette palette = m_ord->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_ord->setPalette(palette);
}

void TDigiRecDlg::recordClick()
{
    // Saving and quitting stay blocked while the sound runs; playerNotify opens them again.
    m_spara->setEnabled(false);
    m_avsluta->setEnabled(false);
    m_player.rewind();
    m_player.setWait(false);
    // The old sound is removed in full so that the new one replaces it. A failure is reported, but
    // the recording still starts.
    if (!m_player.deleteRange(0, m_player.length()) && m_deps.dialogs)
        m_deps.dialogs->notify(texts::deleteFailed(), ui::DialogIcon::Error);
    setWordColour(Qt::red);
    setPlayerButtons(Stop);
    // Set before the start, so that the end of this recording is announced to playerNotify.
    m_player.setNotify(true);
    m_player.startRecording();
}

void TDigiRecDlg::playClick()
{
    m_spara->setEnabled(false);
    m_avsluta->setEnabled(false);
    setPlayerButtons(Stop);
    m_player.setWait(false);
    m_player.setNotify(true);
    m_player.play();
}

void TDigiRecDlg::stopClick()
{
    // The mode must be read before stop() changes it, or a finished recording would pass for a
    // playback and never be checked for silence.
    const bool recording = m_player.mode() == audio::MediaMode::Recording;
    m_player.stop();
    if (recording)
        recordingEnded();
    m_player.rewind();
    setWordColour(Qt::black);
    showLengthAndSize();
    m_filNamn->setText(m_soundFile);
    setPlayerButtons(Play | Record);
}

// The only place that enables saving. With an empty sound there is nothing to play or save, so
// only recording and quitting are offered.
void TDigiRecDlg::playerNotify()
{
    if (m_player.length() <= 0) {
        setPlayerButtons(Record);
        m_avsluta->setEnabled(true);
    } else {
        setPlayerButtons(Play | Record);
        m_spara->setEnabled(true);
        m_avsluta->setEnabled(true);
    }
}

void TDigiRecDlg::SparaBtnClick()
{
    // Silence is never uploaded without the teacher saying so.
    if (m_recorded && !recordingHeard() &&
        !(m_deps.dialogs &&
          m_deps.dialogs->askYesNo(texts::saveSilentQuestion(), ui::DialogIcon::Warning)))
        return;
    const QString local = localPath(m_soundFile);
    // A sound of 50 ms or less is not uploaded; the dialog then simply closes.
    if (m_player.length() > 50 && QFileInfo::exists(local)) {
        // The sound is written beside the local file while the player still holds it, and swapped
        // in after the player is closed. Both removals are needed because QFile::rename does not
        // overwrite an existing file.
        const QString temporary = localPath(QStringLiteral("orviatemp.wav"));
        QFile::remove(temporary);
        m_player.save(temporary);
        m_player.setWait(true);
        // Stopped before the player closes, so that no tick asks a closed player for its position.
        stopTimer();
        m_player.close();
        QFile::remove(local);
        QFile::rename(temporary, local);
        if (m_deps.store && m_deps.store->populator())
            m_deps.store->populator()->UploadFile(QDir(m_deps.tempFolder).path() + QLatin1Char('/'),
                                                  m_soundFile);
    }
    // Leads to done(), which removes the local file, so the upload has to be finished by now.
    accept();
}

void TDigiRecDlg::RaderaBtnClick()
{
    TAzurePopulator *store = m_deps.store ? m_deps.store->populator() : nullptr;
    // The container is asked again, and DeleteFile runs only if the recording is there. With no
    // store or no recording the chain ends early and the dialog is just reset.
    if (store && m_deps.recordingExists &&
        m_deps.recordingExists(m_deps.store->ownContainer(), m_soundFile) &&
        !store->DeleteFile(m_soundFile)) {
        // The recording is still there: the window stays as it was, and says so.
        if (m_deps.dialogs)
            m_deps.dialogs->notify(texts::deleteRefused(), ui::DialogIcon::Warning);
        return;
    }
    FormActivate();
    setPlayerButtons(Record);
}

void TDigiRecDlg::AvslutaBtnClick()
{
    // QDialog turns a close into reject() and so into done(), where the clean-up is.
    close();
}

// Accepting, rejecting and closing meet here. The local copy goes because FormActivate would
// otherwise take it for a recording the next time the same word is opened.
void TDigiRecDlg::done(int result)
{
    m_player.setWait(true);
    m_player.close();
    stopTimer();
    // Before the first activation there is no name, and localPath would give the folder itself.
    if (!m_soundFile.isEmpty())
        QFile::remove(localPath(m_soundFile));
    QDialog::done(result);
}

// The flag records that the timer is meant to run, even when manualTimer keeps the real one still,
// so timerRunning() answers alike in both cases.
void TDigiRecDlg::startTimer()
{
    m_timerRunning = true;
    if (!m_deps.manualTimer)
        m_timer.start();
}

void TDigiRecDlg::stopTimer()
{
    m_timerRunning = false;
    m_timer.stop();
}

} // namespace orvia::recordings

/*
 * Fetches recorded words over HTTP and plays them in two ways: from a temporary file while the
 * caller waits, or from memory while the caller goes on. Both ways start in fetch, which turns an
 * answer other than 200 into an exception, so nothing is written or played after a failed
 * download. The waiting way runs a local event loop that watches m_playbackDone, set by
 * completionStep when the player sends its notice or the time runs out.
 */
#include "training/recordings/recordingservice.h"

#include "common/error.h"
#include "training/recordings/soundnames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <exception>

namespace orvia::recordings {

RecordingService::RecordingService(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    if (!m_options.makeDevice)
        m_options.makeDevice = [] { return audio::createDefaultAudioDevice(); };
    m_runnerDevice = m_options.makeDevice();
    m_memoryDevice = m_options.makeDevice();
    m_runnerPlayer = std::make_unique<audio::MediaPlayer>(*m_runnerDevice);
    m_memoryPlayer = std::make_unique<audio::MediaPlayer>(*m_memoryDevice);
    connect(m_runnerPlayer.get(), &audio::MediaPlayer::notify, this,
            &RecordingService::completionStep);
}

RecordingService::~RecordingService()
{
    // Players before their devices.
    m_runnerPlayer.reset();
    m_memoryPlayer.reset();
}

QString RecordingService::tempWavePath() const
{
    return QDir(m_options.tempFolder).filePath(QStringLiteral("TempLjud.wav"));
}

bool RecordingService::recordingExists(const QString &container, const QString &fileName)
{
    try {
        const QUrl url = recordingUrl(m_options.baseUrl, container, fileName);
        return url.isValid() && m_options.http->head(url).status == 200;
    } catch (const std::exception &) {
        return false;
    }
}

namespace {
// Ten seconds of 11025 Hz mono 16-bit sound is 220 kB; a store that answers with more is not
// answering with a recording.
constexpr qint64 kMaxRecordingBytes = 4 << 20;
} // namespace

QByteArray RecordingService::fetch(const QString &container, const QString &fileName)
{
    // The cap of 4 << 20 is 4,194,304 bytes, about nineteen times the size of a ten-second
    // recording.
    const net::HttpResponse answer = m_options.http->getLimited(
        recordingUrl(m_options.baseUrl, container, fileName), kMaxRecordingBytes);
    if (answer.status != 200)
        throw Error(QStringLiteral("HTTP/1.1 %1 %2")
                        .arg(answer.status)
                        .arg(QString::fromLatin1(answer.reason)));
    return answer.body;
}

void RecordingService::sayWordFromRecording(const QString &container, const QString &fileName)
{
    const QByteArray wave = fetch(container, fileName);
    QDir().mkpath(m_options.tempFolder);
    {
        // The inner block ends the life of this QFile, so the wave is flushed and closed before
        // the player opens the same path.
        QFile file(tempWavePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(wave);
    }
    if (!QFile::exists(tempWavePath()))
        return;
    m_runnerPlayer->close();
    m_runnerPlayer->setFileName(tempWavePath());
    m_runnerPlayer->open();
    m_runnerPlayer->setNotify(true);
    // Cleared before play, since a notice that came during play would otherwise be overwritten and
    // the loop would run to its time limit.
    m_playbackDone = false;
    m_runnerPlayer->play();

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // The division drops the fraction: with waitSeconds 11, 10999 ms counts as 10 and the loop
        // goes on, while 11000 ms ends it.
        if (m_playbackDone || clock.elapsed() / 1000 >= m_options.waitSeconds)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    // After a timeout no notice has run the cleanup, so it is done here.
    if (!m_playbackDone)
        completionStep();
}

void RecordingService::completionStep()
{
    m_playbackDone = true;
    m_runnerPlayer->close();
    QFile::remove(tempWavePath());
}

void RecordingService::playRecording(const QString &container, const QString &fileName)
{
    // fetch finishes before the assignment, so a failed download throws while the earlier bytes
    // are still held.
    m_playing = fetch(container, fileName);
    m_memoryPlayer->openData(m_playing);
    m_memoryPlayer->play();
}

} // namespace orvia::recordings

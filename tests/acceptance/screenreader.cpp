/*
 * Runs an external Python script that reads this program's windows, and serves the program's own
 * events until the script ends. The script's output, one JSON object per line, becomes report
 * lines for the objects it could not name. What has been seen carries over from look to look, so
 * an object is reported under the first place it turned up. A failed run throws before the count
 * or the report changes.
 */
#include "screenreader.h"

#include "actor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace orvia::schoolday {

void ScreenReader::look(const QString &where)
{
    QElapsedTimer clock;
    clock.start();
    QProcess reader;
    QByteArray out;
    // The program joins the reader's bus a moment after it starts: a first look may wait for it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        reader.setProcessChannelMode(QProcess::SeparateChannels);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORVIA_SOURCE_DIR "/tests/accessibility/reader.py"),
                      QStringLiteral("--pid"),
                      QString::number(QCoreApplication::applicationPid())});
        // The reader asks this process over D-Bus, call by call: its events must run at once
        // while it reads (a wait that sleeps between turns makes every call wait too).
        QEventLoop loop;
        QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // A start that fails at once has already sent its signal, so entering the loop then would
        // sit out the full 60 seconds.
        if (reader.state() != QProcess::NotRunning)
            loop.exec();
        // Still running here means the time ran out; the throw destroys the QProcess, which kills
        // the script.
        if (reader.state() != QProcess::NotRunning)
            throw StepFailed("the screen reader did not finish at " + where.toStdString());
        out = reader.readAllStandardOutput();
        // Only exit code 2 is tried again, with 20 runs at most; if the last one also gives 2, the
        // check below throws.
        if (reader.exitCode() != 2)
            break;
        QTest::qWait(250);
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        throw StepFailed("the screen reader failed at " + where.toStdString() + ": " +
                         out.toStdString() + reader.readAllStandardError().toStdString());
    ++m_looks;
    // With ORVIA_SCREENSHOTS, the screen as the reader found it (window manager and all).
    if (const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS"); !shots.isEmpty()) {
        QString name = where;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9åäöÅÄÖ]+")),
                     QStringLiteral("-"));
        // Look 3 at "Mina elever" with HOME ending in "tove" gives "tove-03-Mina-elever.png".
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2-%3-%4.png")
                .arg(shots, QFileInfo(qEnvironmentVariable("HOME")).fileName())
                .arg(m_looks, 2, 10, QLatin1Char('0'))
                .arg(name));
    }
    // The time spans every attempt, the pauses between them and the screenshot.
    std::printf("[reader] %s: %lld ms (%s)\n", qPrintable(where),
                static_cast<long long>(clock.elapsed()),
                reader.readAllStandardError().simplified().constData());
    std::fflush(stdout);
    for (const QByteArray &line : out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QStringList path;
        for (const QJsonValue &step : o.value(QStringLiteral("path")).toArray())
            path << step.toString();
        const QString what = QStringLiteral("%1 in \"%2\" at %3")
                                 .arg(o.value(QStringLiteral("role")).toString(),
                                      o.value(QStringLiteral("window")).toString(),
                                      path.join(QStringLiteral(" > ")));
        // The key leaves out `where`, so an object met at two places is listed under the first
        // only.
        if (m_seen.contains(what))
            continue;
        m_seen.insert(what);
        m_unnamed << where + QStringLiteral(": ") + what;
    }
}

} // namespace orvia::schoolday

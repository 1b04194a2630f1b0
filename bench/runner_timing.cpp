// How exactly the runners keep their display times: the real runners, offscreen, on their
// precise timers, idle and while CPU-bound child processes keep every core busy, with and
// without the real-time scheduling the program asks for. Each word's (reading) or part group's
// (spelling) time on screen is measured twice: by the runner's signals, and by an observer that
// timestamps the paint events that put it on screen and take it off, outside the runner's own
// bookkeeping. Reported per display time: median, 99th percentile and worst error, the share of
// presentations more than one 60 Hz frame off, and the runner's own count of disturbed
// presentations. In the idle mode also the reading runner's decision time against a scripted
// key press.
//
//   runner_timing [--modes idle,idle-rt,load,load-rt] [--runners spelling,reading]
//                 [--words N] [--screenshots DIR]
#include "platform/realtime/realtimescope.h"
#include "readingworld.h"
#include "runnerworld.h"
#include "training/presentationwatch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using namespace orvia;
using namespace orvia::testing;

namespace {

// Started in main before any measuring; nowMs has no meaning until then.
QElapsedTimer g_clock; // one clock for the runner's signals and the observer

// Goes through nanoseconds to keep the fractions of a millisecond: 1234567 ns becomes 1.234567.
double nowMs()
{
    return double(g_clock.nsecsElapsed()) / 1e6;
}

// Summary of one series of errors in milliseconds. With no samples all the figures stay 0, so
// samples has to be read before the others.
struct Figures {
    int samples = 0;
    double median = 0; // signed
    double p99 = 0;    // of the magnitudes
    double worst = 0;
    double offByFrame = 0; // share of |error| > one 60 Hz frame
};

// Takes its own copy because it sorts. The median keeps the sign, showing whether times run long
// or short on the whole; the other figures use magnitudes, so that errors in opposite directions
// cannot hide each other.
Figures figuresOf(std::vector<double> errors)
{
    Figures f;
    f.samples = int(errors.size());
    if (errors.empty())
        return f;
    std::sort(errors.begin(), errors.end());
    f.median = errors[errors.size() / 2];
    std::vector<double> magnitudes;
    for (double e : errors)
        magnitudes.push_back(std::abs(e));
    std::sort(magnitudes.begin(), magnitudes.end());
    // Nearest rank, counted from 0: 200 samples give ceil(198) - 1 = 197, the third largest. With
    // 20 samples it is ceil(19.8) - 1 = 19, the last, so in short series p99 equals the worst
    // error.
    const auto rank = size_t(std::ceil(0.99 * double(magnitudes.size()))) - 1;
    f.p99 = magnitudes[std::min(rank, magnitudes.size() - 1)];
    f.worst = magnitudes.back();
    // A share from 0 to 1, which printRow turns into a percentage. An error of exactly one frame
    // does not count.
    f.offByFrame = double(std::count_if(magnitudes.begin(), magnitudes.end(),
                                        [](double m) { return m > PresentationWatch::kFrameMs; })) /
                   double(magnitudes.size());
    return f;
}

// Watches paint events from outside the runner: the first paint of a shown widget after the
// runner showed it, and the first paint of its container after the runner hid it, are the
// moments the presentation reached the screen and left it.
class PaintObserver : public QObject {
public:
    explicit PaintObserver(int displayTime) : m_displayTime(displayTime)
    {
        // A filter on the application sees the events of all its widgets before they are
        // delivered, so the runner needs no change to be watched.
        qApp->installEventFilter(this);
    }
    ~PaintObserver() override { qApp->removeEventFilter(this); }

    // Arms the observer for a new presentation. A hide still waiting for its paint is dropped with
    // its sample, so it cannot be paired with the wrong showing.
    void expectShown(QList<QWidget *> widgets)
    {
        m_shownWidgets = std::move(widgets);
        m_shownAt = -1;
        m_container = nullptr;
    }
    // Until this is called, paints of the container are ignored, so one that happens while the
    // word is still up does not end the presentation.
    void expectHidden(QWidget *container) { m_container = container; }
    std::vector<double> errors;

protected:
    // Returns false on every path, so the watched widgets get all their events as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const double at = nowMs();
        if (m_container && watched == m_container) {
            // Shown at 1000.0 and container painted at 1101.5 with a display time of 100 gives an
            // error of 1.5. If no paint of the shown widgets was seen, there is nothing to
            // subtract from and no sample is stored.
            if (m_shownAt >= 0)
                errors.push_back(at - m_shownAt - m_displayTime);
            m_container = nullptr;
            m_shownAt = -1;
            m_shownWidgets.clear();
        } else if (m_shownAt < 0 && m_shownWidgets.contains(static_cast<QWidget *>(watched))) {
            // Only the first paint of any widget in the group sets the time; later repaints find
            // m_shownAt already set.
            m_shownAt = at;
        }
        return false;
    }

private:
    int m_displayTime;
    QList<QWidget *> m_shownWidgets;
    // Becomes null by itself if the widget is deleted while its paint is awaited.
    QPointer<QWidget> m_container;
    double m_shownAt = -1;
};

struct Measured {
    Figures runner;   // the runner's show and hide signals
    Figures observed; // the paint events
    int disturbed = 0;
};

// Runs the loop until `done` or the guard time, sleeping between events as the program does.
void runUntil(const std::function<bool()> &done, int guardMs)
{
    QEventLoop loop;
    QTimer poll;
    // The end may be noticed up to about 20 ms late, which does not touch the figures: those are
    // stamped in the signal handlers and the observer.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // On the guard time the loop ends without an error, and the caller reports the samples it has;
    // a low n in the table is the sign of it.
    QTimer::singleShot(guardMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
}

// Runs one exercise of the spelling runner without a user and times every part group twice, by
// signals and by paints. Handlers answer each word and move on, so the whole exercise is driven
// from inside the event loop.
Measured measureSpelling(int displayTime, int words, const PriorityFactory &priority,
                         const QString &screenshots)
{
    QList<Word> list;
    for (int i = 0; i < words; ++i)
        list.append({QStringLiteral("skrivbord"),
                     {QStringLiteral("skr"), QStringLiteral("iv"), QStringLiteral("bo"),
                      QStringLiteral("rd")}});
    // Uses the real PreciseRunnerTimer, since the errors of real time are what is measured.
    // priority is empty in the modes without -rt.
    RunnerWorld w(
        list, 0, 1, 0, displayTime, false,
        [](QObject *parent) -> RunnerTimer * { return new PreciseRunnerTimer(parent); }, priority);
    w.runner->show();
    PaintObserver observer(displayTime);
    double shownAt = -1;
    std::vector<double> errors;
    int shot = 0;
    // With no folder given nothing is rendered or saved, so an ordinary measurement does not pay
    // for pictures.
    const auto grab = [&](const QString &name) {
        if (!screenshots.isEmpty())
            w.runner->grab().save(QDir(screenshots).filePath(name));
    };
    QObject::connect(w.runner.get(), &TVisaForm::groupShown, [&](int first, int last) {
        // Stamped before the widget lookups, so that their time is not left out of the
        // presentation.
        shownAt = nowMs();
        QList<QWidget *> parts;
        for (int k = first; k <= last; ++k)
            parts << w.runner->findChild<QWidget *>(QStringLiteral("OD%1").arg(k));
        observer.expectShown(parts);
        // shot counts only the groups that start at part 2, because the left condition is tested
        // first; the third such group is the one pictured.
        if (first == 2 && shot++ == 2)
            grab(QStringLiteral("spelling-part-group.png"));
    });
    QObject::connect(w.runner.get(), &TVisaForm::groupHidden, [&] {
        if (shownAt >= 0)
            errors.push_back(nowMs() - shownAt - displayTime);
        shownAt = -1;
        // The container is watched because a hidden part gets no paint of its own; it is the area
        // behind it that is repainted.
        observer.expectHidden(w.runner->findChild<QWidget *>(QStringLiteral("PresentationArea")));
    });
    int answered = 0;
    QObject::connect(w.runner.get(), &TVisaForm::answerReady, [&] {
        // Waits for the next turn of the event loop, so that the runner has finished emitting
        // answerReady before its buttons are used.
        QTimer::singleShot(0, [&] {
            if (answered == 2)
                grab(QStringLiteral("spelling-answer-prompt.png"));
            // Words 3, 6, 9 and so on are answered wrongly. The pictures are taken at answered ==
            // 2, the third word, so the verdict picture shows a wrong answer.
            w.runner->answerEdit()->setText(answered % 3 == 2 ? QStringLiteral("skrivbort")
                                                              : QStringLiteral("skrivbord"));
            w.runner->RattaBtnClick();
            if (answered == 2)
                grab(QStringLiteral("spelling-verdict.png"));
            // Counted before the test, so the last word is not followed by a click for the next
            // one.
            ++answered;
            if (answered < words)
                w.runner->NastaBtnClick();
        });
    });
    // Given before the start, as there is nobody to answer a dialog when it comes.
    w.dialogs.answerNext(false);
    w.startExercise();
    runUntil([&] { return answered >= words; }, 180000);
    return {figuresOf(errors), figuresOf(observer.errors), w.session.disturbedPresentations};
}

struct ReadingFigures {
    Measured shown;
    Figures fixation;  // fixation mark to word against 1200 ms
    Figures decision;  // stored decision time against the scripted delay
    Figures measuring; // stored decision time against the delay the key press really had
};

// Runs the reading runner as measureSpelling runs the spelling one, and also presses a key
// keyDelay ms after the alternatives appear, to compare the stored decision time with a known one.
ReadingFigures measureReading(int displayTime, int keyDelay, int words,
                              const PriorityFactory &priority)
{
    QList<Word> list;
    for (int i = 0; i < words; ++i)
        list.append({QStringLiteral("träd"),
                     {QStringLiteral("träd"), QStringLiteral("trä"), QStringLiteral("tråd"),
                      QStringLiteral("trad")}});
    ExerciseSetup setup = readingSetup(2, 0);
    setup.vistid = displayTime;
    setup.minTime = 50;
    ReadingWorld w(
        list, setup,
        [](QObject *parent) -> RunnerTimer * { return new PreciseRunnerTimer(parent); }, priority);
    w.runner->show();
    PaintObserver observer(displayTime);
    // Here -1 means not seen yet. Hiding a word resets the first two, so a time from one word is
    // never used for the next.
    double fixationAt = -1, shownAt = -1, alternativesAt = -1;
    std::vector<double> shown, fixation, decision, measuring;
    QObject::connect(w.runner.get(), &TZeVisaForm::fixationShown, [&] { fixationAt = nowMs(); });
    QObject::connect(w.runner.get(), &TZeVisaForm::wordShown, [&] {
        shownAt = nowMs();
        observer.expectShown({w.runner->wordLabel()});
        if (fixationAt >= 0)
            fixation.push_back(shownAt - fixationAt - 1200);
    });
    QObject::connect(w.runner.get(), &TZeVisaForm::wordHidden, [&] {
        if (shownAt >= 0)
            shown.push_back(nowMs() - shownAt - displayTime);
        shownAt = fixationAt = -1;
        observer.expectHidden(w.runner->wordLabel()->parentWidget());
    });
    int answered = 0;
    QObject::connect(w.runner.get(), &TZeVisaForm::alternativesShown, [&] {
        alternativesAt = nowMs();
        // Precise by request: a coarse timer may be 5 percent off, which is 200 ms on the longest
        // delay of 4000 ms.
        QTimer::singleShot(keyDelay, Qt::PreciseTimer, [&] {
            // The timer itself can be late, so the real delay is taken too. With a delay of 300, a
            // press at 301.2 and 301 stored, decision gets 1 and measuring gets -0.2: the second
            // leaves out the script's own lateness.
            const double pressedAfter = nowMs() - alternativesAt;
            QTest::keyClick(w.runner.get(), Qt::Key_1);
            // Read straight after the click, since keyClick delivers the key before it returns,
            // and before the move to the next word.
            const double stored = w.rowValue(u"zebeslutstid").toDouble();
            decision.push_back(stored - keyDelay);
            measuring.push_back(stored - pressedAfter);
            ++answered;
            if (answered < words)
                QTimer::singleShot(0, [&] { w.runner->NastaBtnClick(); });
        });
    });
    w.dialogs.answerNext(false);
    w.startExercise();
    runUntil([&] { return answered >= words; }, 180000);
    return {{figuresOf(shown), figuresOf(observer.errors), w.session.disturbedPresentations},
            figuresOf(fixation),
            figuresOf(decision),
            figuresOf(measuring)};
}

// A CPU-bound child: spins until its parent goes, or after `seconds` at the latest.
int burn(int seconds)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    QElapsedTimer t;
    t.start();
    // volatile makes every addition count as an effect, so the compiler cannot remove the loop and
    // leave the core idle.
    volatile unsigned long long x = 0;
    // The clock is read once per million additions, so nearly all the time goes to arithmetic; the
    // limit may be passed by one such batch.
    while (t.elapsed() < seconds * 1000LL)
        for (int i = 0; i < 1000000; ++i)
            x = x + i;
    return 0;
}

// Keeps the processor busy for as long as the object lives: the constructor starts the child
// processes and the destructor ends them.
class Load {
public:
    explicit Load(int processes)
    {
        for (int i = 0; i < processes; ++i) {
            auto *p = new QProcess;
            // The program starts itself again; main sees --burn and goes to burn. The 1800 seconds
            // cap a child's life at half an hour.
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--burn"), QStringLiteral("1800")});
            p->waitForStarted();
            m_processes.push_back(p);
        }
        QThread::msleep(300); // let them reach full speed
    }
    ~Load()
    {
        for (QProcess *p : m_processes) {
            p->kill();
            // Waits until the child is really gone, so that the next mode does not start on cores
            // still in use.
            p->waitForFinished();
            delete p;
        }
    }

private:
    std::vector<QProcess *> m_processes;
};

// The column widths must agree with printRow, where a percentage of width 6 and its sign fill a
// column of 7.
void printHeader()
{
    std::printf("%-9s %7s %5s %8s %8s %8s %7s %5s | %5s %8s %8s %8s %7s\n", "runner", "ms", "n",
                "median", "p99", "worst", ">frame", "dist", "n", "median", "p99", "worst",
                ">frame");
}

void printRow(const char *runner, int ms, const Measured &m)
{
    const Figures &r = m.runner, &o = m.observed;
    std::printf("%-9s %7d %5d %8.2f %8.2f %8.2f %6.1f%% %5d | %5d %8.2f %8.2f %8.2f %6.1f%%\n",
                runner, ms, r.samples, r.median, r.p99, r.worst, 100 * r.offByFrame, m.disturbed,
                o.samples, o.median, o.p99, o.worst, 100 * o.offByFrame);
    // Shows each row as soon as it is measured, also when the output goes to a pipe or a file.
    std::fflush(stdout);
}

void printDecision(const char *what, int ms, const Figures &f)
{
    std::printf("%-36s %6d %5d %8.2f %8.2f %8.2f\n", what, ms, f.samples, f.median, f.p99, f.worst);
}

const char *sourceName(realtime::RealtimeScope::Source s)
{
    switch (s) {
    case realtime::RealtimeScope::Source::Scheduler:
        return "SCHED_FIFO from the scheduler";
    case realtime::RealtimeScope::Source::RealtimeKit:
        return "SCHED_RR from RealtimeKit";
    // Leaves the switch for the common return below, which also covers any value not listed.
    case realtime::RealtimeScope::Source::None:
        break;
    }
    return "not available: normal scheduling";
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before QApplication exists, so a load process sets up no user interface and does
    // nothing but spin.
    if (argc == 3 && qstrcmp(argv[1], "--burn") == 0)
        return burn(std::atoi(argv[2]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_clock.start();
    const QStringList args = QCoreApplication::arguments();
    // The value is the argument after the name. A name that is absent, or stands last with nothing
    // after it, gives the fallback.
    const auto option = [&](const char *name, const QString &fallback) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QString screenshots = option("--screenshots", QString());
    const QStringList modes =
        option("--modes", QStringLiteral("idle,idle-rt,load,load-rt")).split(u',');
    const QStringList runners = option("--runners", QStringLiteral("spelling,reading")).split(u',');
    const int wordsOption = option("--words", QStringLiteral("0")).toInt();
    const int cores = QThread::idealThreadCount();

    for (const QString &mode : modes) {
        // Modes are recognised by the start and end of their names, so "load-rt" sets both flags
        // and a name that fits neither runs as plain idle.
        const bool loaded = mode.startsWith(u"load");
        const bool rt = mode.endsWith(u"-rt");
        PriorityFactory priority;
        if (rt)
            priority = [] { return std::make_unique<realtime::RealtimeScope>(); };
        const char *source = "normal scheduling";
        if (rt) {
            // Made only to learn which source the scheduling comes from; it is destroyed at the
            // end of this block, before the measuring.
            realtime::RealtimeScope probe;
            source = sourceName(probe.source());
        }
        std::printf("\n== %s: %s; runner: %s\n", qPrintable(mode),
                    loaded ? qPrintable(QStringLiteral("%1 CPU-bound processes").arg(cores))
                           : "idle",
                    source);
        std::printf("errors in ms against the display time; left: the runner's signals, right: "
                    "paint events seen from outside; dist: the runner's disturbed count\n");
        printHeader();
        // Declared inside the loop over the modes, so the load ends with its mode and an idle mode
        // that follows has the cores free.
        std::unique_ptr<Load> load;
        if (loaded)
            load = std::make_unique<Load>(cores);
        for (int time : {50, 100, 250, 500, 1000}) {
            if (runners.contains(u"spelling")) {
                // Long display times get fewer words to keep the run short: 6 at 500 and 1000 ms,
                // otherwise 12. A --words of 0, or one that is not a number, leaves these
                // defaults.
                const int words = wordsOption > 0 ? wordsOption : (time >= 500 ? 6 : 12);
                printRow("spelling", time,
                         measureSpelling(time, words, priority,
                                         time == 250 && mode == u"idle" ? screenshots : QString()));
            }
            if (runners.contains(u"reading")) {
                const int words = wordsOption > 0 ? wordsOption : (time >= 500 ? 12 : 20);
                printRow("reading", time, measureReading(time, 300, words, priority).shown);
            }
        }
        if (mode == u"idle" && runners.contains(u"reading")) {
            std::printf("\nReading runner, idle\n%-36s %6s %5s %8s %8s %8s\n", "measure", "ms", "n",
                        "median", "p99", "worst");
            // Here the display time stays at 100 ms and only the delay of the key press changes,
            // which shows whether the decision error grows with the time measured.
            for (int delay : {300, 1500, 4000}) {
                const ReadingFigures f = measureReading(100, delay, 6, priority);
                printDecision("fixation to word vs 1200 ms", delay, f.fixation);
                printDecision("decision time vs scripted delay", delay, f.decision);
                printDecision("decision time vs actual key delay", delay, f.measuring);
            }
        }
    }
    return 0;
}

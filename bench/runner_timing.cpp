// How exactly the runners keep their times: the real runners, offscreen, on their precise
// timers. Spelling: each part group's time on screen (from showing it to hiding it) against the
// requested display time. Reading: the target word's time on screen against the display time,
// the fixation mark's lead against its 1200 ms, and the stored decision time against a key
// press scripted at a known delay after the alternatives. Optional: --screenshots DIR saves
// pictures of a spelling session.
#include "readingworld.h"
#include "runnerworld.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvia;
using namespace orvia::testing;

namespace {

struct Figures {
    double medianError = 0;
    double worstError = 0;
    int samples = 0;
};

Figures figuresOf(std::vector<double> errors)
{
    Figures f;
    f.samples = int(errors.size());
    if (errors.empty())
        return f;
    std::vector<double> magnitudes;
    for (double e : errors)
        magnitudes.push_back(std::abs(e));
    std::sort(errors.begin(), errors.end());
    f.medianError = errors[errors.size() / 2];
    f.worstError = *std::max_element(magnitudes.begin(), magnitudes.end());
    return f;
}

struct ReadingFigures {
    Figures shown;     // the word on screen against the display time
    Figures fixation;  // fixation mark to word against 1200 ms
    Figures decision;  // stored decision time against the scripted delay
    Figures measuring; // stored decision time against the delay the key press really had
};

ReadingFigures measureReading(int displayTime, int keyDelay, int words)
{
    QList<Word> list;
    for (int i = 0; i < words; ++i)
        list.append({QStringLiteral("träd"),
                     {QStringLiteral("träd"), QStringLiteral("trä"), QStringLiteral("tråd"),
                      QStringLiteral("trad")}});
    ExerciseSetup setup = readingSetup(2, 0);
    setup.vistid = displayTime;
    setup.minTime = 50;
    ReadingWorld w(list, setup,
                   [](QObject *parent) -> RunnerTimer * { return new PreciseRunnerTimer(parent); });
    QElapsedTimer clock;
    clock.start();
    qint64 fixationAt = -1, shownAt = -1, alternativesAt = -1;
    std::vector<double> shown, fixation, decision, measuring;
    QObject::connect(w.runner.get(), &TZeVisaForm::fixationShown,
                     [&] { fixationAt = clock.nsecsElapsed(); });
    QObject::connect(w.runner.get(), &TZeVisaForm::wordShown, [&] {
        shownAt = clock.nsecsElapsed();
        if (fixationAt >= 0)
            fixation.push_back((shownAt - fixationAt) / 1e6 - 1200);
    });
    QObject::connect(w.runner.get(), &TZeVisaForm::wordHidden, [&] {
        if (shownAt >= 0)
            shown.push_back((clock.nsecsElapsed() - shownAt) / 1e6 - displayTime);
        shownAt = fixationAt = -1;
    });
    int answered = 0;
    QObject::connect(w.runner.get(), &TZeVisaForm::alternativesShown, [&] {
        alternativesAt = clock.nsecsElapsed();
        QTimer::singleShot(keyDelay, Qt::PreciseTimer, [&] {
            const double pressedAfter = (clock.nsecsElapsed() - alternativesAt) / 1e6;
            QTest::keyClick(w.runner.get(), Qt::Key_1);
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
    QElapsedTimer guard;
    guard.start();
    while (answered < words && guard.elapsed() < 180000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return {figuresOf(shown), figuresOf(fixation), figuresOf(decision), figuresOf(measuring)};
}

Figures measure(int displayTime, int words, const QString &screenshots)
{
    QList<Word> list;
    for (int i = 0; i < words; ++i)
        list.append({QStringLiteral("skrivbord"),
                     {QStringLiteral("skr"), QStringLiteral("iv"), QStringLiteral("bo"),
                      QStringLiteral("rd")}});
    RunnerWorld w(list, 0, 1, 0, displayTime, false,
                  [](QObject *parent) -> RunnerTimer * { return new PreciseRunnerTimer(parent); });
    QElapsedTimer clock;
    clock.start();
    qint64 shownAt = -1;
    std::vector<double> errors;
    int shot = 0;
    const auto grab = [&](const QString &name) {
        if (!screenshots.isEmpty())
            w.runner->grab().save(QDir(screenshots).filePath(name));
    };
    QObject::connect(w.runner.get(), &TVisaForm::groupShown, [&](int first, int) {
        shownAt = clock.nsecsElapsed();
        if (first == 2 && shot++ == 2)
            grab(QStringLiteral("spelling-part-group.png"));
    });
    QObject::connect(w.runner.get(), &TVisaForm::groupHidden, [&] {
        if (shownAt >= 0)
            errors.push_back((clock.nsecsElapsed() - shownAt) / 1e6 - displayTime);
        shownAt = -1;
    });
    int answered = 0;
    QObject::connect(w.runner.get(), &TVisaForm::answerReady, [&] {
        QTimer::singleShot(0, [&] {
            if (answered == 2)
                grab(QStringLiteral("spelling-answer-prompt.png"));
            w.runner->answerEdit()->setText(answered % 3 == 2 ? QStringLiteral("skrivbort")
                                                              : QStringLiteral("skrivbord"));
            w.runner->RattaBtnClick();
            if (answered == 2)
                grab(QStringLiteral("spelling-verdict.png"));
            ++answered;
            if (answered < words)
                w.runner->NastaBtnClick();
        });
    });
    w.dialogs.answerNext(false);
    w.startExercise();
    QElapsedTimer guard;
    guard.start();
    while (answered < words && guard.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    return figuresOf(errors);
}

void print(const char *what, int ms, const Figures &f)
{
    std::printf("%-34s %6d %8d %16.2f %16.2f\n", what, ms, f.samples, f.medianError, f.worstError);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString screenshots;
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--screenshots"));
        i >= 0 && i + 1 < args.size())
        screenshots = args[i + 1];
    std::printf("%-12s %8s %16s %16s\n", "display ms", "groups", "median error ms",
                "worst |error| ms");
    for (int time : {50, 100, 250, 500, 1000}) {
        const int words = time >= 500 ? 6 : 12;
        const Figures f = measure(time, words, time == 250 ? screenshots : QString());
        std::printf("%-12d %8d %16.2f %16.2f\n", time, f.samples, f.medianError, f.worstError);
    }

    std::printf("\nReading runner\n%-34s %6s %8s %16s %16s\n", "measure", "ms", "samples",
                "median error ms", "worst |error| ms");
    for (int time : {50, 100, 250, 500, 1000}) {
        const ReadingFigures f = measureReading(time, 700, time >= 500 ? 6 : 10);
        print("word shown vs display time", time, f.shown);
        print("fixation to word vs 1200 ms", time, f.fixation);
    }
    for (int delay : {300, 1500, 4000}) {
        const ReadingFigures f = measureReading(100, delay, 6);
        print("decision time vs scripted delay", delay, f.decision);
        print("decision time vs actual key delay", delay, f.measuring);
    }
    return 0;
}

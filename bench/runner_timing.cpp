// How exactly the spelling runner keeps its display time: the real runner, offscreen, on its
// precise timers. Each part group's time on screen (from showing it to hiding it) is compared
// with the requested display time. Optional: --screenshots DIR saves pictures of a session.
#include "runnerworld.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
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
    return 0;
}

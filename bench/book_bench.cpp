// Books through the readers, the writers and both windows. Opening a book in a window is timed
// against what every opening must do anyway (reading the file and parsing it) in the same run,
// and a book of 10 000 exercises, the most a window takes, against one of 1 000.
#include "common/books/bookfiles.h"
#include "common/books/bookformat.h"
#include "platform/ui/scripteddialogservice.h"
#include "teacher/books/bookfiledialogs.h"
#include "teacher/books/tovnred.h"
#include "teacher/books/tzeovnred.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace orvia::books;

namespace {

// Default book size, and also the count OpenAndSaveInWindow compares with at its end, so the books
// given to that function must be built with the default argument.
constexpr int kExercises = 1000;

// Builds a book in memory with the same words in every exercise; only the heading carries the
// exercise number. Each row fills four of its six parts and leaves the last two empty.
QList<SpellingRecord> spellingBook(int exercises = kExercises)
{
    QList<SpellingRecord> book;
    for (int i = 0; i < exercises; ++i) {
        SpellingRecord r;
        r.heading = QStringLiteral("Övning %1 med en lång rubrik").arg(i);
        for (int row = 0; row < bookRows; ++row) {
            r.rows[row].word = QStringLiteral("sjuksköterska%1").arg(row);
            r.rows[row].parts = {QStringLiteral("sjuk"),
                                 QStringLiteral("skö"),
                                 QStringLiteral("ters"),
                                 QStringLiteral("ka"),
                                 {},
                                 {}};
        }
        book.append(r);
    }
    return book;
}

// The reading counterpart of spellingBook: five column headings, and five filled columns in each
// of the bookRows rows. Row 3 of every exercise shows "en fras som visas 3".
QList<ReadingRecord> readingBook(int exercises = kExercises)
{
    QList<ReadingRecord> book;
    for (int i = 0; i < exercises; ++i) {
        ReadingRecord r;
        r.heading = QStringLiteral("Diagnos %1").arg(i);
        r.type = 1;
        r.columnHeadings = {QStringLiteral("Ord som ej finns"), QStringLiteral("Rätt ord"),
                            QStringLiteral("Fel ord"), QStringLiteral("Fel ord"),
                            QStringLiteral("Fel ord")};
        for (int row = 0; row < bookRows; ++row)
            r.rows[row].columns = {QStringLiteral("en fras som visas %1").arg(row),
                                   QStringLiteral("rätt"), QStringLiteral("fel"),
                                   QStringLiteral("fell"), QStringLiteral("ffel")};
        book.append(r);
    }
    return book;
}

// Stands in for the file choosers: opening and saving both answer with the same path, so a save
// goes back to the book that was opened and nobody has to choose. The path must be set before a
// window asks for it.
class SaveTo final : public BookFileDialogs {
public:
    QString path;
    QString chooseBookToOpen(const QString &) override { return path; }
    QString chooseBookToSave(const QString &, const QString &) override { return path; }
};

// A short write ends the program just as a failed open does, since a cut-off book would spoil the
// times. The file is closed when f goes out of scope, so the bytes are flushed before a window
// reads them.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void ReadSpellingBook(benchmark::State &state)
{
    // Built once outside the timed loop, so only the parsing is measured.
    const QByteArray bytes = writeSpellingBook(spellingBook());
    for (auto _ : state)
        benchmark::DoNotOptimize(readSpellingBook(bytes));
    // Total bytes parsed over all iterations, from which the library works out the bytes per
    // second.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ReadSpellingBook)->Unit(benchmark::kMillisecond);

// Measures turning the records into bytes in memory; no file is touched, unlike the saving runs in
// a window further down.
void WriteSpellingBook(benchmark::State &state)
{
    const auto book = spellingBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeSpellingBook(book));
}
BENCHMARK(WriteSpellingBook)->Unit(benchmark::kMillisecond);

void ReadReadingBook(benchmark::State &state)
{
    const QByteArray bytes = writeReadingBook(readingBook());
    for (auto _ : state)
        benchmark::DoNotOptimize(readReadingBook(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ReadReadingBook)->Unit(benchmark::kMillisecond);

void WriteReadingBook(benchmark::State &state)
{
    const auto book = readingBook();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeReadingBook(book));
}
BENCHMARK(WriteReadingBook)->Unit(benchmark::kMillisecond);

// Open again in the same window, and save (backup, temporary file, rename).
template <typename Window>
void OpenAndSaveInWindow(benchmark::State &state, const QByteArray &bytes)
{
    // Declared first and so destroyed last: the folder, with whatever the saves left in it, goes
    // only after the window that works in it.
    QTemporaryDir dir;
    SaveTo files;
    files.path = dir.filePath(QStringLiteral("stor.bok"));
    putFile(files.path, bytes);
    orvia::ui::ScriptedDialogService dialogs;
    BookWindow::Services services;
    services.dialogs = &dialogs;
    services.files = &files;
    // 0 opens the book again in each iteration, 1 saves it; the two values come from DenseRange(0,
    // 1) at the registrations.
    const bool save = state.range(0) == 1;
    Window window(services);
    // An untimed first opening, so that every timed opening replaces a book already in the window
    // and a save has a whole book to write.
    window.openBook(files.path);
    for (auto _ : state) {
        if (save)
            window.SparasomBtnClick();
        else
            window.openBook(files.path);
    }
    // Checked once after the loop, outside the timing. Without it a book that failed to open would
    // show up as a very fast run instead of an error.
    if (window.exerciseCount() != kExercises)
        state.SkipWithError("the book did not open whole");
}

void SpellingWindow(benchmark::State &state)
{
    OpenAndSaveInWindow<TOvnRed>(state, writeSpellingBook(spellingBook()));
}
BENCHMARK(SpellingWindow)
    ->DenseRange(0, 1)
    ->ArgNames({"again_save"})
    ->Unit(benchmark::kMillisecond);

void ReadingWindow(benchmark::State &state)
{
    OpenAndSaveInWindow<TZeOvnRed>(state, writeReadingBook(readingBook()));
}
BENCHMARK(ReadingWindow)->DenseRange(0, 1)->ArgNames({"again_save"})->Unit(benchmark::kMillisecond);

// Wall-clock medians of whole openings, as the teacher sees them.
template <typename F> double medianMs(int runs, F &&run)
{
    // Every run counts, the first included, as there is no warm-up call. runs must be at least 1,
    // or the last line would index an empty list.
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 7 runs this is index 3, the fourth fastest. With an even number it is the upper of the
    // two middle values.
    return ms[ms.size() / 2];
}

// A new window opens the file and is shown with its strip and first exercise painted.
template <typename Window, typename Record>
void openingInANewWindow(const char *kind, const QList<Record> &large,
                         QByteArray (*write)(const QList<Record> &),
                         QList<Record> (*parse)(QByteArrayView), int recordSize)
{
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("1000.bok"));
    const QString big = dir.filePath(QStringLiteral("10000.bok"));
    // The small book is the first 1000 exercises of the large one, so the two files differ in
    // length but not in kind.
    putFile(small, write(large.mid(0, 1000)));
    putFile(big, write(large));
    orvia::ui::ScriptedDialogService dialogs;
    BookWindow::Services services;
    services.dialogs = &dialogs;
    // Constructs and destroys a window on each call, so both are part of the measured time, unlike
    // in OpenAndSaveInWindow, which keeps one window.
    const auto open = [&](const QString &path, int expected) {
        Window window(services);
        window.openBook(path);
        window.show();
        // show() only queues much of the work; handling the events here brings the first painting
        // inside the measured time.
        QApplication::processEvents();
        if (window.exerciseCount() != expected)
            qFatal("the book did not open whole");
        window.close();
    };
    constexpr int runs = 7;
    // The part no opening can avoid: reading the large file, with the window's own limit on
    // exercises, and parsing it.
    const double baseline = medianMs(runs, [&] {
        const auto book = parse(readBookFile(big, recordSize, BookWindow::maxExercises));
        if (book.size() != large.size())
            qFatal("the book did not parse whole");
    });
    const double thousand = medianMs(runs, [&] { open(small, 1000); });
    // The 10000 must equal large.size(), which main takes from BookWindow::maxExercises; if the
    // two differ, open stops the program.
    const double tenThousand = medianMs(runs, [&] { open(big, 10000); });
    // With a baseline of 40 ms and windows of 10 and 60 ms the ratios are 1.50 and 6.00. A last
    // ratio of about 10 means that the time grows in step with the number of exercises.
    std::printf("%-8s read+parse 10 000: %7.1f ms | window 1 000: %7.1f ms | window 10 000: "
                "%7.1f ms | 10 000 / read+parse %.2f | 10 000 / 1 000 %.2f\n",
                kind, baseline, thousand, tenThousand, tenThousand / baseline,
                tenThousand / thousand);
}

} // namespace

// The offscreen platform warns on every window shown; the figures are what is read here.
void quietWindowWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only a warning that also begins with this text is dropped. Everything else goes to stderr,
    // which keeps stdout for the figures.
    if (type != QtWarningMsg || !message.startsWith(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietWindowWarnings);
    // Has to be set before QApplication is constructed, which picks the platform then. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // This part runs after the registered benchmarks, whichever of them --benchmark_filter
    // selected.
    std::printf("\nOpening a book in a new window (median of 7, wall clock):\n");
    openingInANewWindow<TOvnRed, SpellingRecord>("spelling", spellingBook(BookWindow::maxExercises),
                                                 &writeSpellingBook, &readSpellingBook,
                                                 SpellingRecord::size);
    openingInANewWindow<TZeOvnRed, ReadingRecord>("reading", readingBook(BookWindow::maxExercises),
                                                  &writeReadingBook, &readReadingBook,
                                                  ReadingRecord::size);
    return 0;
}

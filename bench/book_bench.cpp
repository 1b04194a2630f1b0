// A 1 000-exercise book: parsing and writing it, and opening and saving it in the windows.
#include "common/books/bookformat.h"
#include "platform/ui/scripteddialogservice.h"
#include "teacher/books/bookfiledialogs.h"
#include "teacher/books/tovnred.h"
#include "teacher/books/tzeovnred.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace orvia::books;

namespace {

constexpr int kExercises = 1000;

QList<SpellingRecord> spellingBook()
{
    QList<SpellingRecord> book;
    for (int i = 0; i < kExercises; ++i) {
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

QList<ReadingRecord> readingBook()
{
    QList<ReadingRecord> book;
    for (int i = 0; i < kExercises; ++i) {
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

class SaveTo final : public BookFileDialogs {
public:
    QString path;
    QString chooseBookToOpen(const QString &) override { return path; }
    QString chooseBookToSave(const QString &, const QString &) override { return path; }
};

void ReadSpellingBook(benchmark::State &state)
{
    const QByteArray bytes = writeSpellingBook(spellingBook());
    for (auto _ : state)
        benchmark::DoNotOptimize(readSpellingBook(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(ReadSpellingBook)->Unit(benchmark::kMillisecond);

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

// Open: read the file, parse, 1 000 tabs, show the first exercise. Save: backup, write, rename.
template <typename Window>
void OpenAndSaveInWindow(benchmark::State &state, const QByteArray &bytes)
{
    QTemporaryDir dir;
    SaveTo files;
    files.path = dir.filePath(QStringLiteral("stor.bok"));
    QFile f(files.path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    orvia::ui::ScriptedDialogService dialogs;
    BookWindow::Services services;
    services.dialogs = &dialogs;
    services.files = &files;
    // 0: open in a new window (its 1 000 tabs made), 1: open again in the same window,
    // 2: save.
    const int what = int(state.range(0));
    Window window(services);
    if (what > 0)
        window.openBook(files.path);
    for (auto _ : state) {
        if (what == 0) {
            Window fresh(services);
            fresh.openBook(files.path);
            if (fresh.exerciseCount() != kExercises)
                state.SkipWithError("the book did not open whole");
        } else if (what == 1) {
            window.openBook(files.path);
        } else {
            window.SparasomBtnClick();
        }
    }
    if (what > 0 && window.exerciseCount() != kExercises)
        state.SkipWithError("the book did not open whole");
}

void SpellingWindow(benchmark::State &state)
{
    OpenAndSaveInWindow<TOvnRed>(state, writeSpellingBook(spellingBook()));
}
BENCHMARK(SpellingWindow)
    ->DenseRange(0, 2)
    ->ArgNames({"new_again_save"})
    ->Unit(benchmark::kMillisecond);

void ReadingWindow(benchmark::State &state)
{
    OpenAndSaveInWindow<TZeOvnRed>(state, writeReadingBook(readingBook()));
}
BENCHMARK(ReadingWindow)
    ->DenseRange(0, 2)
    ->ArgNames({"new_again_save"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

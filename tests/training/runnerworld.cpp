/*
 * Fills a client data module with one exercise held in memory and drives a TVisaForm through it.
 * setUpExercise writes the to-do, presentation and speech rows into datasets without a provider
 * and puts the word list behind a FixedProvider; the constructor then builds the runner and an
 * ExerciseStart whose runSpelling hook leads back to the runner's setUp. A test calls
 * startExercise first, then runToAnswer, then answer, and reads the outcome through rowValue,
 * button and the counters.
 */
#include "runnerworld.h"

#include <QLineEdit>
#include <QPushButton>

namespace orvia::testing {

using dataset::Dataset;

namespace {

// The provider is taken away before the open, so the dataset opens as a local table and nothing is
// fetched. The name must be one the module knows.
Dataset *local(TClientModule1 &module, const char16_t *name)
{
    Dataset *ds = module.dataset(name);
    ds->setProvider(nullptr);
    ds->open();
    return ds;
}

} // namespace

void setUpExercise(TClientModule1 &module, FixedProvider &words, FixedProvider &header,
                   const QList<Word> &list, const ExerciseSetup &setup)
{
    Dataset *toDo = local(module, u"AttGoraCDS");
    toDo->append();
    toDo->setInteger(u"ordning", 1);
    toDo->setInteger(u"ovnid", 7);
    toDo->setInteger(u"program", setup.program);
    toDo->setText(u"rubrik", QStringLiteral("Vanliga ord"));
    toDo->setInteger(u"anvid", 42);
    // Shifts from index to column number: codes[0] goes to zefeltyp1 and codes[3] to zefeltyp4. A
    // code left unset is written as an invalid QVariant.
    for (int i = 0; i < 4; ++i)
        toDo->setValue(QStringLiteral("zefeltyp%1").arg(i + 1), setup.codes[i]);
    toDo->post();

    const catalogue::DatasetDef &wordDef = *catalogue::findDataset(u"GetOvnOrdCDS");
    words.table.fields = wordDef.fields;
    // Words get consecutive ids in list order, so three words become 100, 101 and 102.
    int id = 100;
    for (const Word &w : list) {
        dataset::RowValues row(wordDef.fields.size());
        row[wordDef.fieldIndex(u"ordid")] = id++;
        row[wordDef.fieldIndex(u"helord")] = w.helord;
        const QStringList columns{QStringLiteral("od1_ratt"), QStringLiteral("od2_alt1"),
                                  QStringLiteral("od3_alt2"), QStringLiteral("od4_alt3"),
                                  QStringLiteral("od5"),      QStringLiteral("od6"),
                                  QStringLiteral("od7"),      QStringLiteral("od8")};
        // Parts go in by position: a word with two parts fills od1_ratt and od2_alt1 and leaves
        // the rest unset. There are eight column names, so a word may have at most eight parts.
        for (int i = 0; i < w.parts.size(); ++i)
            row[wordDef.fieldIndex(columns[i])] = w.parts[i];
        row[wordDef.fieldIndex(u"ovnid")] = 7;
        words.table.records.append({dataset::RowState::Unchanged, row, {}});
    }
    // Attached but not opened here; the rows are handed out when the dataset is opened later.
    module.dataset(u"GetOvnOrdCDS")->setProvider(&words);
    // Fields without records: opening the header gives an empty table with the right columns.
    header.table.fields = catalogue::findDataset(u"VisaEnOvnCDS")->fields;
    module.dataset(u"VisaEnOvnCDS")->setProvider(&header);

    Dataset *presentation = local(module, u"OberPlatIniCDS");
    presentation->append();
    presentation->setInteger(u"program", setup.program);
    presentation->setInteger(u"pres", setup.pres);
    presentation->setInteger(u"slump", setup.slump ? 1 : 0);
    presentation->setInteger(u"pressfactor", setup.pressFactor);
    presentation->setInteger(u"vistid", setup.vistid);
    presentation->setInteger(u"mintid", setup.minTime);
    presentation->setInteger(u"maxtid", setup.maxTime);
    presentation->setInteger(u"antalrimeseg", setup.partsPerStep);
    presentation->post();
    local(module, u"PlatBerIniCDS");
    Dataset *speechRow = local(module, u"LjudIniCDS");
    speechRow->append();
    speechRow->setInteger(u"usesynt", 1);
    speechRow->setInteger(u"ttshast", 3);
    speechRow->setInteger(u"ttsvolym", 80);
    speechRow->post();
}

// The rows must be in the module before the form and the starter are built on it. Setup fields
// without a parameter here, such as program and minTime, keep their defaults.
RunnerWorld::RunnerWorld(const QList<Word> &words_, int pres, int partsPerStep, int pressFactor,
                         int vistid, bool slump, TimerFactory timers, PriorityFactory priority)
{
    ExerciseSetup setup;
    setup.pres = pres;
    setup.partsPerStep = partsPerStep;
    setup.pressFactor = pressFactor;
    setup.vistid = vistid;
    setup.slump = slump;
    setUpExercise(module, words, header, words_, setup);

    TVisaForm::Dependencies d;
    d.speech = &speech;
    d.recordings = &recordings;
    d.dialogs = &dialogs;
    // Reads the member at the time of the question, so a test can change ready after construction.
    d.askReady = [this](int) { return ready; };
    d.showResult = [this] { ++resultShown; };
    d.correctionRunEnded = [this] { ++correctionEnded; };
    d.makeTimer = timers ? timers : [](QObject *parent) -> RunnerTimer * {
        return new ManualRunnerTimer(parent);
    };
    d.raisePriority = std::move(priority);
    runner = std::make_unique<TVisaForm>(module, session, d);
    runner->resize(1200, 800);
    start = std::make_unique<ExerciseStart>(module, session, 1);
    start->hooks().runSpelling = [this] { runner->setUp(); };
}

void RunnerWorld::startExercise()
{
    module.dataset(u"AttGoraCDS")->first();
    start->start();
}

ManualRunnerTimer *RunnerWorld::timer(const char *name) const
{
    return runner->findChild<ManualRunnerTimer *>(QString::fromLatin1(name));
}

// Returns the first and last index of each group in the order shown. MellanTimer is fired only
// when Timer1's fire() returns false, and keyPreview() marks the answer prompt. The guard ends the
// loop after 100 rounds if the prompt does not come.
QList<QPair<int, int>> RunnerWorld::runToAnswer()
{
    QList<QPair<int, int>> groups;
    auto c = QObject::connect(runner.get(), &TVisaForm::groupShown, [&](int first, int last) {
        groups.append({first, last});
    });
    timer("Paustimer")->fire();
    for (int guard = 0; guard < 100 && !runner->keyPreview(); ++guard) {
        if (!timer("Timer1")->fire())
            timer("MellanTimer")->fire();
    }
    // The lambda holds a reference to the local list, so the connection must not outlive this
    // call.
    QObject::disconnect(c);
    return groups;
}

void RunnerWorld::answer(const QString &typed)
{
    runner->answerEdit()->setText(typed);
    runner->RattaBtnClick();
}

QPushButton *RunnerWorld::button(const char *name) const
{
    return runner->findChild<QPushButton *>(QString::fromLatin1(name));
}

QVariant RunnerWorld::rowValue(const char16_t *field) const
{
    return table()->value(field);
}

} // namespace orvia::testing

/*
 * Turns the current to-do row into a filled training table and session state, then hands over to
 * the spelling or reading runner through a hook. start() sets the order: an old result window
 * closes before the session changes, words are loaded before the table is built from them, and
 * display numbers are settled before the runner begins. The datasets are shared through the client
 * module, so the index and current row left here are what the runner meets. Restoring defaults is
 * a separate path that copies a program's default rows into the user's rows and saves them.
 */
#include "training/exercisestart.h"

#include "common/error.h"
#include "common/hooks.h"
#include "data/tclientmodule1.h"
#include "platform/ui/waitcursor.h"
#include "training/shuffle.h"
#include "training/trainingsession.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace orvia {

using dataset::Dataset;

namespace {

const QString kNoWords =
    QStringLiteral("Övningen har inga ord och kan inte startas. Be din lärare att lägga in ord.");

// The user's settings row of a program, if the dataset is open and has one.
bool locateProgram(Dataset *ds, int program)
{
    // A hit also moves the dataset to the program's row, and start() reads its settings from
    // there. The open check comes first so that a closed dataset is not searched.
    return ds->isOpen() && ds->locate(u"program", program);
}

} // namespace

void ExerciseStart::loadExercise()
{
    const QVariant exercise = m_module.dataset(u"AttGoraCDS")->value(u"ovnid");
    try {
        for (const char16_t *name : {u"VisaEnOvnCDS", u"GetOvnOrdCDS"}) {
            Dataset *ds = m_module.dataset(name);
            ds->close();
            // The parameter is set while the dataset is closed, so that open() fetches the new
            // exercise's rows.
            ds->setParam(QStringLiteral("OVNID"), exercise);
            ds->open();
        }
    } catch (...) {
        // When the second open fails, the first dataset may already hold the new exercise. The
        // module is told to abandon the load before the error goes on to the caller.
        m_module.abandonExerciseLoad();
        throw;
    }
}

void ExerciseStart::fillTrainingTable()
{
    Dataset *table = m_module.dataset(u"TraningTable");
    if (!table->isOpen())
        table->open();
    // An earlier start() leaves the table indexed on visordning; that index is dropped before the
    // table is emptied and refilled.
    table->setIndexField(QString());
    table->emptyTable();
    Dataset *words = m_module.dataset(u"GetOvnOrdCDS");
    int order = 0;
    for (words->first(); !words->isEmpty() && !words->eof(); words->next()) {
        table->append();
        table->setValue(u"ordid", words->value(u"ordid"));
        table->setValue(u"helord", words->value(u"helord"));
        table->setValue(u"od1_ratt", words->value(u"od1_ratt"));
        table->setValue(u"od2", words->value(u"od2_alt1"));
        table->setValue(u"od3", words->value(u"od3_alt2"));
        table->setValue(u"od4", words->value(u"od4_alt3"));
        for (const char16_t *f : {u"od5", u"od6", u"od7", u"od8"})
            table->setValue(f, words->value(f));
        // Numbers follow the order of the words, starting at 1: three words get 1, 2 and 3. The
        // runner treats 1 and 2 as test words.
        table->setInteger(u"visordning", ++order);
        table->post();
    }
}

void ExerciseStart::start()
{
    callIfSet(m_hooks.copyDisplaySettings);
    // A result that could not be saved keeps its window, and the session state it reads.
    if (m_hooks.closeResultWindow && !m_hooks.closeResultWindow())
        return;
    m_session.ownResultView = false;
    m_session.correctionRun = false;

    loadExercise();
    // An exercise without words has nothing to train; the runner would stop on its first row.
    if (m_module.dataset(u"GetOvnOrdCDS")->isEmpty())
        throw Error(kNoWords);
    fillTrainingTable();

    Dataset *toDo = m_module.dataset(u"AttGoraCDS");
    const int program = toDo->integer(u"program");
    TrainedExercise &trained = m_session.trained;
    // The values are copied into the session, so moving to another to-do row later does not change
    // what counts as the trained exercise.
    trained.toDoKey = toDo->value(u"elevtodoid");
    trained.ovnid = toDo->integer(u"ovnid");
    trained.program = program;
    trained.rubrik = toDo->text(u"rubrik");
    trained.niva = toDo->value(u"niva");
    for (int k = 0; k < 4; ++k)
        trained.errorTypes[k] = toDo->integer(QStringLiteral("zefeltyp%1").arg(k + 1));
    Dataset *presentation = m_module.dataset(u"OberPlatIniCDS");
    const bool haveSettings = locateProgram(presentation, program);

    Dataset *table = m_module.dataset(u"TraningTable");
    // Both walks below must meet the rows in the same order, because shuffled numbers are paired
    // with words by position. Indexing on ordid keeps that order independent of visordning.
    table->setIndexField(QStringLiteral("ordid"));
    if (haveSettings && presentation->integer(u"slump") == 1) {
        QList<int> orders;
        for (table->first(); !table->eof(); table->next())
            orders.append(table->integer(u"visordning"));
        // Seeded from the clock at every shuffle.
        QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
        // With word ids 11, 12, 13 and a result of 1, 3, 2, word 12 gets display number 3.
        const QList<int> shuffled = shuffledDisplayOrder(orders, random);
        // Keyed by word id, since the index moves rows as their numbers change.
        QList<QPair<QVariant, int>> byWord;
        int i = 0;
        for (table->first(); !table->eof(); table->next())
            byWord.append({table->value(u"ordid"), shuffled[i++]});
        table->setIndexField(QString());
        for (const auto &[word, number] : byWord) {
            table->locate(u"ordid", word);
            table->edit();
            table->setInteger(u"visordning", number);
            table->post();
        }
    }
    // From here next() follows the display order, shuffled or not, and the runner starts on the
    // lowest number.
    table->setIndexField(QStringLiteral("visordning"));
    table->first();

    m_session.setPresentation(haveSettings ? presentation->integer(u"pres") : 0);
    // A missing settings row, a null and a stored 0 or less each give one part per step; a stored
    // 3 stays 3.
    m_session.partsPerStep = haveSettings && !presentation->isNull(u"antalrimeseg")
                                 ? std::max(1, presentation->integer(u"antalrimeseg"))
                                 : 1;
    m_session.currentProgram = program;
    // An unset hook counts as "can be heard". When it answers false, the table and session are
    // already prepared but no runner is started.
    if (!m_session.visual && m_hooks.canBeHeard && !m_hooks.canBeHeard())
        return;
    if (program == 1)
        callIfSet(m_hooks.runSpelling);
    else
        callIfSet(m_hooks.runReading);
}

void ExerciseStart::restoreDefaults(int program)
{
    restore(program, false);
}

void ExerciseStart::restoreMissingDefaults(int program)
{
    restore(program, true);
}

// Treats the two default/user pairs independently: one may be skipped while the other is written.
// A user row is overwritten unless onlyMissing is set, and a missing one is appended.
void ExerciseStart::restore(int program, bool onlyMissing)
{
    struct Pair {
        const char16_t *defaults;
        const char16_t *user;
        QList<const char16_t *> fields;
        QList<const char16_t *> programOneOnly;
        int platform;
    };
    const QList<Pair> pairs{{u"PlatBerDefCDS",
                             u"PlatBerIniCDS",
                             {u"ofname", u"ofcolor", u"ofsize", u"ofstyle", u"backcolor",
                              u"bokstavsavst", u"radavst", u"kontrast"},
                             {u"efname", u"efcolor", u"efsize", u"efstyle"},
                             m_platform},
                            {u"OberPlatDefCDS",
                             u"OberPlatIniCDS",
                             {u"pres", u"slump", u"pressfactor", u"vistid", u"mintid", u"maxtid"},
                             {u"antalrimeseg"},
                             0}};
    for (const Pair &p : pairs) {
        ui::WaitCursor wait;
        Dataset *defaults = m_module.dataset(p.defaults);
        if (!defaults->isOpen())
            defaults->open();
        // Without a default row there is nothing to copy, and the user's row stays as it is.
        if (!defaults->locate(u"program", program))
            continue;
        Dataset *user = m_module.dataset(p.user);
        if (!user->isOpen())
            user->open();
        const bool exists = user->locate(u"program", program);
        if (exists && onlyMissing)
            continue;
        if (exists)
            user->edit();
        else
            user->append();
        user->setInteger(u"plattform", p.platform);
        user->setInteger(u"program", program);
        for (const char16_t *f : p.fields)
            user->setValue(f, defaults->value(f));
        // For programs other than 1 the second font is cleared, but antalrimeseg is not written,
        // so an existing row keeps its value.
        for (const char16_t *f : p.programOneOnly) {
            if (program == 1)
                user->setValue(f, defaults->value(f));
            else if (QStringView(p.user) == u"PlatBerIniCDS")
                user->setNull(f); // the second font belongs to spelling only
        }
        // Has to follow the copying above, which would otherwise put the default font names back.
        // The second font is set for program 1 alone, since it has just been cleared for the
        // others.
        if (QStringView(p.user) == u"PlatBerIniCDS" && !m_schoolFont.isEmpty()) {
            user->setText(u"ofname", m_schoolFont);
            if (program == 1)
                user->setText(u"efname", m_schoolFont);
        }
        user->post();
        user->applyUpdates(0);
        user->refresh();
        // The refresh may lose the current row, so it is located again. It is left in editing, the
        // state pullDisplayTimeInside() requires before it adjusts a display time.
        if (user->locate(u"program", program))
            user->edit();
    }
    // Runs once after both pairs, even if neither row was written.
    callIfSet(m_hooks.defaultsRestored, program);
}

} // namespace orvia

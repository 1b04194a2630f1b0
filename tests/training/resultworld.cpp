/*
 * Backs the result tests with tables held in memory and fills them as a finished session would.
 * The ResultWorld constructor hooks the providers to the module's datasets, seeds the to-do rows
 * and posts one student record, which setRemovalWanted later edits. Changes sent by a dataset
 * reach apply, which alters the same row list that open, at and where read. A call to train
 * rebuilds the training table and the session tally in one loop, so the two describe the same
 * answers.
 */
#include "resultworld.h"

namespace orvia::testing {

using dataset::Dataset;
using dataset::RowState;
using dataset::RowValues;

MemoryProvider::MemoryProvider(const QString &datasetName, const QString &keyField)
{
    // Both names must exist in the catalogue: the definition is dereferenced directly, and the key
    // index later subscripts the rows.
    const catalogue::DatasetDef *def = catalogue::findDataset(datasetName);
    fields = def->fields;
    key = def->fieldIndex(keyField);
}

dataset::Table MemoryProvider::open(const dataset::Params &params)
{
    dataset::Table t{fields, {}};
    QVariant log;
    for (const auto &p : params) {
        if (p.name == u"RESULTATID")
            log = p.value;
    }
    const int logColumn = dataset::fieldIndex(fields, u"reslogid");
    for (const RowValues &r : rows) {
        // The filter works only when the request carries a usable log id and the table has a
        // reslogid column. In other cases the caller gets all rows.
        if (log.isValid() && !log.isNull() && logColumn >= 0 && r[logColumn] != log)
            continue;
        t.records.append({RowState::Unchanged, r, {}});
    }
    return t;
}

dataset::ApplyResult MemoryProvider::apply(const dataset::Delta &delta)
{
    // Counted before the refusal check, so a refused send counts as well.
    ++applies;
    // A refusal returns before the loop, so no row changes, and it stays in force until the test
    // resets the optional.
    if (refuse)
        return dataset::ApplyResult::refuse(0, *refuse);
    dataset::ApplyResult result;
    for (const dataset::Record &change : delta.changes) {
        const auto find = [&](const RowValues &values) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (rows[i][key] == values[key])
                    return i;
            }
            return qsizetype(-1);
        };
        if (change.state == RowState::Inserted) {
            RowValues r = change.values;
            // The key that came with the row is overwritten. The first insert gets 501 and the
            // next 502, and the saved copy carries the new key back.
            r[key] = nextKey++;
            rows.append(r);
            result.saved.append(r);
        } else if (change.state == RowState::Deleted) {
            rows.removeAt(find(change.values));
            // An empty row keeps the saved list in step with the changes, one entry for each.
            result.saved.append(RowValues());
        } else {
            // Looking up by the original values finds the row even when the change altered its
            // key.
            const qsizetype i = find(change.original.isEmpty() ? change.values : change.original);
            rows[i] = change.values;
            result.saved.append(change.values);
        }
    }
    return result;
}

QVariant MemoryProvider::at(int row, QStringView field) const
{
    return rows[row][dataset::fieldIndex(fields, field)];
}

QList<RowValues> MemoryProvider::where(QStringView field, const QVariant &value) const
{
    QList<RowValues> found;
    const int c = dataset::fieldIndex(fields, field);
    for (const RowValues &r : rows) {
        if (r[c] == value)
            found.append(r);
    }
    return found;
}

ResultWorld::ResultWorld()
{
    ds(u"MinResLogCDS")->setProvider(&logs);
    ds(u"MinaVKSvarCDS")->setProvider(&spellingAnswers);
    ds(u"MinaZeSvarCDS")->setProvider(&readingAnswers);
    ds(u"AttGoraCDS")->setProvider(&toDo);
    const QStringList titles{QStringLiteral("Vanliga ord"), QStringLiteral("Ljud"),
                             QStringLiteral("Fraser")};
    // The first pass gives ordning 1, ovnid 7 and elevtodoid 11, the ids that train puts into
    // session.trained.
    for (int i = 0; i < titles.size(); ++i) {
        RowValues r(toDo.fields.size());
        const auto set = [&](QStringView f, const QVariant &v) {
            r[dataset::fieldIndex(toDo.fields, f)] = v;
        };
        set(u"ordning", i + 1);
        set(u"ovnid", 7 + i);
        set(u"program", 1);
        set(u"rubrik", titles[i]);
        set(u"elevtodoid", 11 + i);
        toDo.rows.append(r);
    }
    // Opened after the loop because the provider copies its rows at the moment of opening.
    ds(u"AttGoraCDS")->open();

    Dataset *me = ds(u"MinaAnvUppgCDS");
    me->setProvider(nullptr);
    me->open();
    me->append();
    me->setText(u"namn", QStringLiteral("Elsa Elev"));
    me->setInteger(u"tabortovn", 0);
    me->post();
}

void ResultWorld::setRemovalWanted(bool on)
{
    Dataset *me = ds(u"MinaAnvUppgCDS");
    me->edit();
    me->setInteger(u"tabortovn", on ? 1 : 0);
    me->post();
}

void ResultWorld::train(int program, const QList<TrainedWord> &counted, int pres, int level,
                        std::array<int, 4> errorTypes)
{
    Dataset *table = ds(u"TraningTable");
    if (!table->isOpen())
        table->open();
    table->emptyTable();
    QList<TrainedWord> all{{QStringLiteral("test1"), QStringLiteral("test1")},
                           {QStringLiteral("test2"), QStringLiteral("test2")}};
    all += counted;
    session.tally.clear();
    session.setPresentation(pres);
    session.ownResultView = session.studentResultView = false;
    session.correctionRun = false;
    session.currentProgram = program;
    session.trained = {11, 7, program, QStringLiteral("Vanliga ord"), level, errorTypes};
    const bool heard = pres == 1;
    for (int i = 0; i < all.size(); ++i) {
        const TrainedWord &w = all[i];
        table->append();
        table->setInteger(u"ordid", 100 + i);
        table->setInteger(u"visordning", i + 1);
        table->setText(u"helord", w.word);
        table->setText(u"od1_ratt", w.word);
        for (int k = 0; k < w.wrongAlternatives.size(); ++k)
            table->setText(QStringLiteral("od%1").arg(k + 2), w.wrongAlternatives[k]);
        // Null means never answered, whereas an empty but non-null string counts as an answer.
        const bool answered = !w.answer.isNull();
        if (answered) {
            table->setText(u"vkelevsvar", w.answer);
            table->setInteger(u"vistid", heard ? 0 : w.vistid);
            table->setInteger(u"f4", w.f4);
            table->setInteger(u"f5", w.f5);
            table->setInteger(u"f6", w.f6);
            if (program > 1) {
                table->setText(u"zevisat", w.word);
                table->setText(u"zerattsvar", w.word);
                table->setInteger(u"zerattpos", w.rightPos);
                table->setInteger(u"zesvarpos", w.answerPos);
                table->setInteger(u"zebeslutstid", w.decisionMs);
            }
        }
        table->post();
        // Test words and unanswered words stay in the table but must not reach the tally.
        if (i < 2 || !answered)
            continue;
        SessionTally &t = session.tally;
        ++t.answered;
        (w.answer == w.word ? t.correct : t.wrong) += 1;
        t.f4 += w.f4;
        t.f5 += w.f5;
        t.f6 += w.f6;
        // Rounds to the nearest tenth of a second: 849 ms adds 8, 850 ms adds 9.
        t.decisionTenths += int((w.decisionMs + 50) / 100);
    }
    // Ordering by visordning before moving to the end leaves the last word as the current row.
    table->setIndexField(QStringLiteral("visordning"));
    table->last();
}

} // namespace orvia::testing

/*
 * Backs a data module's exercise datasets with in-memory tables whose columns come from the
 * catalogue. The constructor attaches a provider to each of five datasets and seeds two subjects.
 * After that addExercise and addWord write the same row twice, once for the list dataset and once
 * for the one-exercise dataset, so the two agree. A word belongs to an exercise through the id
 * that addExercise returns.
 */
#include "teacherworld.h"

#include "common/catalogue/catalogue.h"

namespace orvia::testing {

namespace {

TClientModule1::Dependencies offline()
{
    TClientModule1::Dependencies d;
    d.settings.server.hostName = QStringLiteral("127.0.0.1");
    return d;
}

dataset::FieldDefs fieldsOf(const char *name)
{
    for (const catalogue::DatasetDef &def : catalogue::datasets()) {
        if (def.dataset == QLatin1String(name))
            return def.fields;
    }
    return {};
}

} // namespace

TeacherWorld::TeacherWorld()
    : module(offline()), exercises(fieldsOf("RedOvnCDS")),
      words(fieldsOf("RedOrdlistaCDS"), QStringLiteral("OVNID"), QStringLiteral("ovnid")),
      subjects(fieldsOf("BokamnenCDS")),
      oneExercise(fieldsOf("VisaEnOvnCDS"), QStringLiteral("OVNID"), QStringLiteral("ovnid")),
      viewedWords(fieldsOf("GetOvnOrdCDS"), QStringLiteral("OVNID"), QStringLiteral("ovnid"))
{
    module.dataset(u"RedOvnCDS")->setProvider(&exercises);
    module.dataset(u"RedOrdlistaCDS")->setProvider(&words);
    module.dataset(u"BokamnenCDS")->setProvider(&subjects);
    module.dataset(u"VisaEnOvnCDS")->setProvider(&oneExercise);
    module.dataset(u"GetOvnOrdCDS")->setProvider(&viewedWords);
    subjects.addRow(row(subjects.table.fields, {{"bokamneid", 1}, {"amnesnamn", "Svenska"}}));
    subjects.addRow(row(subjects.table.fields, {{"bokamneid", 2}, {"amnesnamn", "Engelska"}}));
}

dataset::RowValues TeacherWorld::row(const dataset::FieldDefs &fields, const QVariantMap &values)
{
    dataset::RowValues r(fields.size());
    // A key must name a field of this layout, because the index found is used as it is.
    for (auto it = values.begin(); it != values.end(); ++it)
        r[dataset::fieldIndex(fields, it.key())] = it.value();
    return r;
}

int TeacherWorld::addExercise(const QVariantMap &values)
{
    QVariantMap v = values;
    const int id = nextExercise++;
    // Replaces an ovnid given by the caller, so ids stay unique.
    v.insert(QStringLiteral("ovnid"), id);
    if (!v.contains(QStringLiteral("anvid")))
        v.insert(QStringLiteral("anvid"), 7);
    exercises.addRow(row(exercises.table.fields, v));
    oneExercise.addRow(row(oneExercise.table.fields, v));
    return id;
}

void TeacherWorld::addWord(int ovnid, const QStringList &cells)
{
    static const QStringList fields{"helord", "od1_ratt", "od2_alt1", "od3_alt2", "od4_alt3",
                                    "od5",    "od6",      "od7",      "od8"};
    QVariantMap v{{"ordid", nextWord++}, {"ovnid", ovnid}};
    // Cells fill the columns from the left, nine at most: {"hus", "hus"} sets helord and od1_ratt
    // and leaves the other seven null.
    for (int i = 0; i < cells.size(); ++i)
        v.insert(fields[i], cells[i]);
    words.addRow(row(words.table.fields, v));
    viewedWords.addRow(row(viewedWords.table.fields, v));
}

} // namespace orvia::testing

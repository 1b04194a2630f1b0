#pragma once

#include "data/tclientmodule1.h"
#include "memoryprovider.h"
#include "platform/ui/scripteddialogservice.h"
#include "training/wordvoice.h"

#include <QSet>
#include <QVariantMap>

#include <memory>

namespace orvia::testing {

// Rows of a server table that a parameter selects (OVNID): the word lists of one exercise.
class SelectingProvider : public dataset::test::MemoryProvider {
public:
    SelectingProvider(dataset::FieldDefs fields, QString param, QString field)
        : MemoryProvider(std::move(fields)), m_param(std::move(param)), m_field(std::move(field))
    {}

    dataset::Table open(const dataset::Params &params) override
    {
        dataset::Table all = MemoryProvider::open(params);
        QVariant wanted;
        for (const dataset::Param &p : params) {
            if (p.name == m_param)
                wanted = p.value;
        }
        const int column = dataset::fieldIndex(all.fields, m_field);
        QList<dataset::Record> kept;
        for (const dataset::Record &r : all.records) {
            if (!wanted.isNull() && r.values[column].toInt() == wanted.toInt())
                kept.append(r);
        }
        all.records = kept;
        return all;
    }

private:
    QString m_param;
    QString m_field;
};

// Recordings that exist by (container, file), and what was played.
class FakeRecordings : public RecordingPlayer {
public:
    bool recordingExists(const QString &container, const QString &fileName) override
    {
        asked << container + u'/' + fileName;
        return existing.contains(container + u'/' + fileName);
    }
    void sayWordFromRecording(const QString &container, const QString &fileName) override
    {
        played << container + u'/' + fileName;
    }
    void playRecording(const QString &container, const QString &fileName) override
    {
        played << container + u'/' + fileName;
    }
    QSet<QString> existing;
    QStringList asked;
    QStringList played;
};

// The data module with the exercise datasets served from memory.
struct TeacherWorld {
    TeacherWorld();

    // A row of `ds`'s layout from field values; the rest null.
    static dataset::RowValues row(const dataset::FieldDefs &fields, const QVariantMap &values);
    int addExercise(const QVariantMap &values);        // returns its ovnid
    void addWord(int ovnid, const QStringList &cells); // helord, od1_ratt, ...

    TClientModule1 module;
    dataset::test::MemoryProvider exercises;
    SelectingProvider words;
    dataset::test::MemoryProvider subjects;
    SelectingProvider oneExercise;
    SelectingProvider viewedWords;
    ui::ScriptedDialogService dialogs;
    FakeRecordings recordings;
    QStringList spoken;
    bool speechOn = true;
    int nextExercise = 10;
    int nextWord = 1000;
};

} // namespace orvia::testing

#pragma once

// A computer's speech settings on an in-process server table, the scripted engine and a
// counting exclamation sound, for the speech state and the settings dialog.
#include "common/catalogue/catalogue.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/memoryprovider.h"
#include "platform/speech/alertsound.h"
#include "platform/speech/scriptedspeechengine.h"
#include "training/speech/speechstate.h"

#include <memory>
#include <optional>

namespace orvia::testing {

class CountingAlertSound final : public speech::AlertSound {
public:
    void playAndWait() override { ++plays; }
    int plays = 0;
};

struct SpeechSettings {
    int usesynt = 1;
    int ttsvoice = 0;
    int ttshast = 0;
    int ttsvolym = 100;
    int ttsdigiprio = 0;
};

inline constexpr int clientId = 424242;

struct SpeechWorld {
    // No settings: the computer has no row yet.
    explicit SpeechWorld(std::optional<SpeechSettings> settings,
                         const QStringList &voices = {QStringLiteral("Svenska Astrid"),
                                                      QStringLiteral("Svenska Erik"),
                                                      QStringLiteral("Svenska Klara")})
        : server(catalogue::findDataset(u"LjudIniCDS")->fields), engine(voices)
    {
        if (settings)
            server.addRow({7, clientId, settings->usesynt, settings->ttsvoice, settings->ttshast,
                           settings->ttsvolym, settings->ttsdigiprio});
        row.setObjectName(QStringLiteral("LjudIniCDS"));
        row.setProvider(&server);
        row.setParam(QStringLiteral("KLIENTID"), clientId);
        row.open();
        state = std::make_unique<SpeechState>(engine, alert, &row);
        // A fake clock that moves a second each time it is read: time-outs come at once.
        state->setTiming({[this] { return clockMs += 1000; }, 11000, 1});
    }

    // The stored value in the server's table, not the client's row.
    QVariant stored(const char *field) const
    {
        const int column =
            catalogue::findDataset(u"LjudIniCDS")->fieldIndex(QString::fromLatin1(field));
        return server.table.records.value(0).values.value(column);
    }

    dataset::test::MemoryProvider server;
    dataset::Dataset row;
    speech::ScriptedSpeechEngine engine;
    CountingAlertSound alert;
    std::unique_ptr<SpeechState> state;
    qint64 clockMs = 0;
};

} // namespace orvia::testing

#pragma once

#include "training/recordings/tazurepopulator.h"

#include <memory>

namespace orvia::recordings {

// The teacher's connection to the sound store, from login to logout: one TCloudConnection and
// one TAzurePopulator on the teacher's own container.
class TeacherSoundStore {
public:
    TeacherSoundStore(net::HttpClient &http, TAzurePopulator::ErrorBox errorBox);
    ~TeacherSoundStore();

    // At a teacher's login: creates what is missing, checks the own container and creates it
    // when the check fails. Nothing happens when no store is configured (empty endpoint); a
    // transport failure throws orvia::Error.
    void open(const QString &endpoint, const QString &accountName, const QString &accountKey,
              const QString &ownContainer);
    // At logout.
    void release();

    bool isOpen() const { return m_populator != nullptr; }
    TAzurePopulator *populator() { return m_populator.get(); }
    QString ownContainer() const { return m_ownContainer; }

private:
    net::HttpClient &m_http;
    TAzurePopulator::ErrorBox m_errorBox;
    std::unique_ptr<TCloudConnection> m_connection;
    std::unique_ptr<TAzurePopulator> m_populator;
    QString m_ownContainer;
};

} // namespace orvia::recordings

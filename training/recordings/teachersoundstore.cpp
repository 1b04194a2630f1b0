/*
 * Holds a teacher's connection data and the populator built from it, from open until release. open
 * creates only what is missing, so a second call keeps the existing connection; changing to
 * another teacher needs a release in between.
 */
#include "training/recordings/teachersoundstore.h"

namespace orvia::recordings {

TeacherSoundStore::TeacherSoundStore(net::HttpClient &http, TAzurePopulator::ErrorBox errorBox)
    : m_http(http), m_errorBox(std::move(errorBox))
{}

TeacherSoundStore::~TeacherSoundStore() = default;

void TeacherSoundStore::open(const QString &endpoint, const QString &accountName,
                             const QString &accountKey, const QString &ownContainer)
{
    // An installation without a sound store: teachers simply cannot record.
    if (endpoint.isEmpty())
        return;
    m_ownContainer = ownContainer;
    if (!m_connection) {
        m_connection = std::make_unique<TCloudConnection>();
        m_connection->accountName = accountName;
        m_connection->accountKey = accountKey;
        m_connection->endpoint = endpoint;
    }
    if (!m_populator) {
        m_populator = std::make_unique<TAzurePopulator>(*m_connection, m_http, m_errorBox);
        // A failed check leaves the populator without a current container; a successful creation
        // sets it again.
        if (!m_populator->CheckSoundContainer(ownContainer))
            m_populator->CreateContainer(ownContainer);
    }
}

void TeacherSoundStore::release()
{
    // The populator was built from the connection, so it goes first.
    m_populator.reset();
    m_connection.reset();
    m_ownContainer.clear();
}

} // namespace orvia::recordings

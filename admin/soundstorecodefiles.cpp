/*
 * Maps the code file operations onto the teacher's sound store; looking up, sending and deleting
 * fail at once while it is not open.
 */
#include "admin/soundstorecodefiles.h"

#include "training/recordings/teachersoundstore.h"

namespace orvia::admin {

bool SoundStoreCodeFiles::isOpen() const
{
    return m_store.isOpen() && !m_store.populator()->containerName().isEmpty();
}

QString SoundStoreCodeFiles::container() const
{
    // Lower case, so the location in a login code and the lookup in exists() use one spelling.
    return m_store.populator() ? m_store.populator()->containerName().toLower() : QString();
}

bool SoundStoreCodeFiles::exists(const QString &name)
{
    return isOpen() && m_store.populator()->client().blobProperties(container(), name).ok;
}

bool SoundStoreCodeFiles::upload(const QString &folder, const QString &name)
{
    return isOpen() && m_store.populator()->UploadFile(folder + u'/', name);
}

bool SoundStoreCodeFiles::remove(const QString &name)
{
    return isOpen() && m_store.populator()->DeleteFile(name);
}

} // namespace orvia::admin

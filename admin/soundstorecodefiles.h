#pragma once

#include "admin/credentialissuer.h"

namespace orvia::recordings {
class TeacherSoundStore;
}

namespace orvia::admin {

// Code files in the teacher's own container, through the connection opened at the login.
class SoundStoreCodeFiles final : public CodeFileStore {
public:
    explicit SoundStoreCodeFiles(recordings::TeacherSoundStore &store) : m_store(store) {}

    bool isOpen() const override;
    QString container() const override;
    bool exists(const QString &name) override;
    bool upload(const QString &folder, const QString &name) override;
    bool remove(const QString &name) override;

private:
    recordings::TeacherSoundStore &m_store;
};

} // namespace orvia::admin

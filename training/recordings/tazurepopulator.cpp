/*
 * Runs container and blob requests through one client and reduces their results to true or false.
 * CheckSoundContainer or CreateContainer has to succeed first, because they set the
 * m_containerName that uploading, deleting and downloading work on.
 */
#include "training/recordings/tazurepopulator.h"

#include <QFile>
#include <QFileInfo>

namespace orvia::recordings {

TAzurePopulator::TAzurePopulator(const TCloudConnection &connection, net::HttpClient &http,
                                 ErrorBox errorBox)
    : m_client(
          http, connection.endpoint,
          blob::BlobCredentials::fromAccountKey(connection.accountName, connection.accountKey)),
      m_errorBox(std::move(errorBox))
{}

bool TAzurePopulator::CheckSoundContainer(const QString &containerName)
{
    // Azure container names must be lower case, hence the conversion of the name sent.
    const bool ok = m_client.containerProperties(containerName.toLower()).ok;
    // A failure clears the current container, so later calls do not go on working in the previous
    // one.
    m_containerName = ok ? containerName : QString();
    return ok;
}

bool TAzurePopulator::CreateContainer(const QString &containerName)
{
    const bool ok = m_client.createContainer(containerName.toLower()).ok;
    m_containerName = ok ? containerName : QString();
    return ok;
}

bool TAzurePopulator::UploadFile(const QString &localCat, const QString &localFile)
{
    // The parts are joined as they stand, so localCat has to end with a separator.
    const QString path = localCat + localFile;
    QFile file(path);
    // Nothing uploaded is no success: a caller would hand out an address that answers 404.
    if (localFile.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (m_errorBox)
            m_errorBox(QStringLiteral("Filen %1 kunde inte läsas.").arg(path));
        return false;
    }
    const blob::BlobResult put = m_client.putBlockBlob(m_containerName, localFile, file.readAll());
    if (!put.ok) {
        if (m_errorBox)
            m_errorBox(put.message);
        return false;
    }
    // The type goes out in a second request after the bytes, so false can also mean that the blob
    // is stored but its type was not set. A name such as idf7.wav gets the idf type by its first
    // three letters, in lower case only.
    const QByteArray type = localFile.left(3) == QLatin1String("idf")
                                ? QByteArrayLiteral("application/idf")
                                : QByteArrayLiteral("audio/wav, audio/x-wav");
    return m_client.setContentType(m_containerName, localFile, type).ok;
}

bool TAzurePopulator::DeleteFile(const QString &cloudFile)
{
    return m_client.deleteBlob(m_containerName, cloudFile).ok;
}

bool TAzurePopulator::DownloadFile(const QString &cloudFile, const QString &localCat)
{
    const blob::BlobResult got = m_client.getBlob(m_containerName, cloudFile);
    if (!got.ok)
        return false; // an error text is not the recording: nothing of the blob was received
    // A short write counts as failure too, since write returns the number of bytes taken, or -1.
    QFile file(localCat + cloudFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(got.body) == got.body.size();
}

} // namespace orvia::recordings

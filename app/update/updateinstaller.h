#pragma once

#include <QByteArray>
#include <QString>

namespace orvia {

// Installs a downloaded update package: a gzip'd tar of files relative to the program folder,
// which must hold a file ORVIA-PRODUCT naming the product. Nothing is replaced unless the
// package's SHA-256 is the published one, its product is ours and every entry is a plain file
// or folder inside the program folder. Replaced files are kept until all are in place, and put
// back if any step fails.
class UpdateInstaller {
public:
    UpdateInstaller(QString programFolder, QString productSignature)
        : m_programFolder(std::move(programFolder)), m_product(std::move(productSignature))
    {}

    // Throws orvia::Error with the reason when the package is refused or cannot be installed.
    void install(const QByteArray &package, const QByteArray &expectedSha256);

    static constexpr const char *kProductFile = "ORVIA-PRODUCT";

private:
    QString m_programFolder;
    QString m_product;
};

} // namespace orvia

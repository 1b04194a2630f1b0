#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace orvia {

// Installs a downloaded update package: a gzip'd tar of files relative to the program folder,
// which must hold a file ORVIA-PRODUCT naming the product. Nothing is replaced unless the
// package's SHA-256 is the published one, its product is ours, it stays within the size and
// entry limits, and every entry is a plain file or folder inside the program folder that does
// not turn a file into a folder or back.
//
// The work happens in a folder beside the program folder ("<program>.orvia-update"): the
// package is unpacked there, replaced files are kept there, and a journal written before the
// first change says what the install will do. A refused or failed install leaves the program
// folder as it was; an install that was killed half way is finished or undone by recover() at
// the next start. One installer or recovery works on a program folder at a time: each holds a
// lock file in it.
struct UpdateLimits {
    qint64 maxUnpackedBytes = qint64(512) << 20;
    int maxEntries = 10000;
};

class UpdateInstaller {
public:
    using Limits = UpdateLimits;

    UpdateInstaller(QString programFolder, QString productSignature, Limits limits = {});

    // Throws orvia::Error with the reason when the package is refused or cannot be installed.
    void installFile(const QString &packagePath, const QByteArray &expectedSha256);
    void install(const QByteArray &package, const QByteArray &expectedSha256);

    enum class Recovery {
        NothingToDo, // no install was under way
        Settled,     // a committed install was finished or an unfinished one undone
        SetAside,    // the work folder is nothing this installer could have left: renamed, unused
        Busy,        // another installer or recovery holds the program folder
    };

    // Finishes a committed install or undoes an unfinished one, acting only on what an
    // installer could have written: relative paths inside the program folder through plain
    // folders to plain files, a bounded journal. Anything else is set aside with a log line
    // and nothing is touched.
    static Recovery recover(const QString &programFolder);
    static QString workFolderOf(const QString &programFolder);

    // Called after each step that changes the disk, numbered from 1 (tests stop the process
    // there to see that recover() leaves a whole program).
    std::function<void(int step)> afterStep;

    static constexpr const char *kProductFile = "ORVIA-PRODUCT";
    // The lock in the program folder; no package may name it.
    static constexpr const char *kLockFile = ".orvia-update.lock";

private:
    void step();

    QString m_programFolder;
    QString m_product;
    Limits m_limits;
    int m_steps = 0;
};

} // namespace orvia

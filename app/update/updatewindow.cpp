#include "app/update/updatewindow.h"

#include "app/update/publicationrecord.h"
#include "app/update/signedfile.h"
#include "app/update/updateinstaller.h"
#include "app/update/updatelog.h"
#include "common/error.h"
#include "platform/net/httpclient.h"

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace orvia {

namespace t = texts::update;

UpdateWindow::UpdateWindow(Context context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("UpdateWindow"));
    setWindowTitle(t::caption);
    QFont bold(QStringLiteral("Verdana"));
    bold.setPointSizeF(9);
    bold.setBold(true);
    setFont(bold);

    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(t::welcome, this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_versions = new QLabel(this);
    m_versions->setTextFormat(Qt::PlainText);
    layout->addWidget(m_versions);
    layout->addWidget(new QLabel(t::whatsNew, this));
    m_notes = new QPlainTextEdit(this);
    m_notes->setTabChangesFocus(true);
    m_notes->setReadOnly(true);
    layout->addWidget(m_notes);
    auto *progress = new QGridLayout;
    m_current = new QProgressBar(this);
    m_total = new QProgressBar(this);
    progress->addWidget(new QLabel(t::currentFile, this), 0, 0);
    progress->addWidget(m_current, 0, 1);
    progress->addWidget(new QLabel(t::totalProgress, this), 1, 0);
    progress->addWidget(m_total, 1, 1);
    layout->addLayout(progress);

    auto *buttons = new QHBoxLayout;
    const auto make = [&](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_start = make(t::start, "StartaBtn");
    m_get = make(t::getUpdate, "HamtaBtn");
    m_restart = make(t::restart, "StartaOmBtn");
    buttons->addStretch();
    m_exit = make(t::exit, "AvslutaBtn");
    layout->addLayout(buttons);
    m_get->setEnabled(false);
    m_restart->setEnabled(false);
    connect(m_start, &QPushButton::clicked, this, &UpdateWindow::search);
    connect(m_get, &QPushButton::clicked, this, &UpdateWindow::download);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        accept();
        if (m_context.restart)
            m_context.restart();
    });
    resize(520, 420);
}

QPushButton *UpdateWindow::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void UpdateWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero timer runs the search from the event loop, after this show event has been handled.
    // Showing the dialog again does not search again, since search sets the flag; the start button
    // still can.
    if (!m_searched)
        QTimer::singleShot(0, this, &UpdateWindow::search);
}

void UpdateWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

void UpdateWindow::log(const QString &text) const
{
    UpdateLog(m_context.logFile).write(text);
}

void UpdateWindow::search()
{
    m_searched = true;
    // Forgets the earlier result first, so that a failed new search cannot leave an old package
    // ready to download.
    m_found.reset();
    m_get->setEnabled(false);
    std::optional<UpdateControl> control;
    // Query and user info are cut off, since they can carry credentials that do not belong in a
    // log.
    const QString where = m_context.controlUrl.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    log(QStringLiteral("%1 %2 (%3)").arg(t::currentVersion, m_context.installedVersion, where));
    QString problem;
    try {
        PublicationRecord record(m_context.publicationRecord);
        const SignedFile file =
            SignedFile::fetch(*m_context.http, m_context.controlUrl, m_context.publisherKey,
                              UpdateControl::kMaxFileBytes, record);
        // Only a verified body is parsed. A refusal keeps its own reason, and the remaining
        // outcome is logged as a missing file. Exceptions also end up in `problem`, so every
        // failure meets at the check below.
        if (file.outcome == SignedFile::Outcome::Verified)
            control = UpdateControl::parse(file.body, m_context.controlUrl);
        else if (file.outcome == SignedFile::Outcome::Refused)
            problem = file.problem;
        else
            problem = QStringLiteral("HTTP 404");
    } catch (const std::exception &error) {
        problem = QString::fromUtf8(error.what());
    }
    if (!control) {
        log(t::cannotConnect + QLatin1Char(' ') + t::noUpdateOnServer + QStringLiteral(" ") +
            problem);
        setStatus(t::cannotConnect + QLatin1Char('\n') + t::noUpdateOnServer);
        return;
    }
    // Shown before the comparison, so the user sees the server's version even when it is not
    // newer.
    m_versions->setText(
        QStringLiteral("%1: %2\n%3: %4")
            .arg(t::currentVersion, m_context.installedVersion, t::newVersion, control->version));
    if (!control->isNewerFor(m_context.installedVersion, m_context.productSignature)) {
        log(t::noNewVersion + QStringLiteral(" ") + control->version);
        setStatus(t::noNewVersion);
        return;
    }
    log(t::found + QStringLiteral(" ") + control->version);
    // Set only past the comparison, so download never gets a version that was turned down.
    m_found = control;
    m_notes->setPlainText(control->notes);
    setStatus(t::found);
    m_get->setEnabled(true);
}

void UpdateWindow::download()
{
    if (!m_found)
        return;
    // Stays off after a failure too: another try goes through a new search, which fetches the
    // control file again.
    m_get->setEnabled(false);
    setStatus(t::downloading);
    log(t::downloading + QStringLiteral(" ") +
        m_found->package.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    m_current->setRange(0, 100);
    m_total->setRange(0, 100);
    m_current->setValue(0);
    m_total->setValue(0);
    try {
        // Streamed to disk, no larger than the control file says (and never past the ceiling).
        const qint64 cap = m_found->size > 0 ? std::min(m_found->size, m_context.maxPackageBytes)
                                             : m_context.maxPackageBytes;
        // Removed when the try block is left, so the package does not outlive the install, whether
        // that succeeds or throws.
        QTemporaryFile file;
        if (!file.open())
            throw Error(QStringLiteral("Ingen tillfällig fil för uppdateringen."));
        // One file: its progress is also the total's until it is installed.
        const net::HttpResponse package = m_context.http->downloadTo(
            m_found->package, file, cap, [this](qint64 received, qint64 total) {
                // Without a known total there is no percentage and the bar stays where it is; the
                // test also avoids dividing by zero.
                if (total > 0)
                    m_current->setValue(int(received * 100 / total));
                // The last tenth is kept for the install: a download at 50 shows 45 here, a
                // complete one 90, and 100 comes only after installFile returns.
                m_total->setValue(m_current->value() * 9 / 10);
            });
        if (package.status != 200)
            throw Error(QStringLiteral("HTTP %1").arg(package.status));
        // Flushed because the installer opens the file by name. The cap stops only a package that
        // is too large; this comparison also catches one that is too short. A size of 0 in the
        // control file means there is nothing to compare with.
        if (!file.flush() || (m_found->size > 0 && file.size() != m_found->size))
            throw Error(QStringLiteral("Uppdateringspaketet har inte den publicerade storleken."));
        m_current->setValue(100);
        // Blocks until the files are in place or it throws. The checksum is verified in there,
        // before the package is unpacked.
        UpdateInstaller(m_context.programFolder, m_context.productSignature)
            .installFile(file.fileName(), m_found->sha256);
        m_total->setValue(100);
    } catch (const std::exception &error) {
        log(t::downloadFailed + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        // Back to an empty 0 to 100 range, so that a failed attempt does not leave half-filled
        // bars.
        m_current->setRange(0, 100);
        m_total->setRange(0, 100);
        m_current->setValue(0);
        m_total->setValue(0);
        setStatus(t::downloadFailed);
        return;
    }
    log(t::complete + QStringLiteral(" ") + m_found->version);
    setStatus(t::complete + QLatin1Char('\n') + t::restartInformation);
    // Reached only when the install went through, because the handler above returns.
    m_restart->setEnabled(true);
}

} // namespace orvia

#include "app/login/taktiverakodform.h"

#include "app/clientenvironment.h"
#include "app/login/loginfiles.h"
#include "app/login/logintexts.h"
#include "common/error.h"
#include "common/logincode.h"
#include "platform/net/httpclient.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/dialogservice.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <exception>

namespace orvia {

namespace {

const QString kFolderPattern = QStringLiteral("kod-XXXXXX");

} // namespace

void TAktiveraKodForm::removeLeftovers(const QString &tempFolder)
{
    const QDir temp(tempFolder);
    const QString prefix = kFolderPattern.left(kFolderPattern.indexOf(QLatin1Char('X')));
    const qsizetype length = kFolderPattern.size();
    for (const QFileInfo &entry : temp.entryInfoList({prefix + QStringLiteral("*")},
                                                     QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName().size() != length)
            continue;
        // A link is removed as a link; only a real folder is emptied.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

TAktiveraKodForm::TAktiveraKodForm(Context context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("TAktiveraKodForm"));
    setWindowTitle(texts::codeCaption);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(texts::codeLabel, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_code = new QPlainTextEdit(this);
    m_code->setTabChangesFocus(true);
    m_code->setObjectName(QStringLiteral("KodMemo"));
    ui::nameFor(m_code, texts::codeFieldName, texts::codeLabel);
    layout->addWidget(m_code);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("KodFelLabel"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #a0281e;"));
    m_problem->hide();
    layout->addWidget(m_problem);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("ActivityIndicator"));
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(8);
    ui::nameFor(m_busy, texts::codeBusyName);
    layout->addWidget(m_busy);

    auto *buttons = new QHBoxLayout;
    m_paste = new QPushButton(texts::pasteButton, this);
    m_paste->setObjectName(QStringLiteral("KlistraInBtn"));
    m_activate = new QPushButton(texts::activateButton, this);
    m_activate->setObjectName(QStringLiteral("AktiveraBtn"));
    m_cancel = new QPushButton(texts::cancelButton, this);
    m_cancel->setObjectName(QStringLiteral("AvbrytBtn"));
    buttons->addWidget(m_paste);
    buttons->addStretch();
    buttons->addWidget(m_activate);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_code, &QPlainTextEdit::textChanged, this, &TAktiveraKodForm::textChanged);
    connect(m_paste, &QPushButton::clicked, this, &TAktiveraKodForm::paste);
    connect(m_activate, &QPushButton::clicked, this, &TAktiveraKodForm::activate);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 260);
}

void TAktiveraKodForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_code->clear();
    m_code->setReadOnly(false);
    m_activate->setEnabled(false);
    m_problem->hide();
    m_busy->setRange(0, 1);
    m_busy->setValue(0);
    // The code is typed or pasted here.
    m_code->setFocus();
}

void TAktiveraKodForm::textChanged()
{
    // The text is kept trimmed as it is typed or pasted; a pasted text with one code in it (the
    // issuing dialog's copy has a heading and the name above the code) becomes that code.
    const QString text = m_code->toPlainText();
    const LoginCode::InText found = LoginCode::findIn(text);
    const QString kept = found.found == LoginCode::Found::One ? found.code : text.trimmed();
    if (kept != text) {
        const QSignalBlocker block(m_code);
        m_code->setPlainText(kept);
        m_code->moveCursor(QTextCursor::End);
    }
    m_activate->setEnabled(found.found == LoginCode::Found::One);
    QString problem;
    if (!kept.isEmpty()) {
        switch (found.found) {
        case LoginCode::Found::Nothing:
            problem = texts::codeNotFound;
            break;
        case LoginCode::Found::Incomplete:
            problem = texts::codeIncomplete;
            break;
        case LoginCode::Found::Several:
            problem = texts::codeSeveral;
            break;
        case LoginCode::Found::One:
            break;
        }
    }
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
}

void TAktiveraKodForm::paste()
{
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    m_code->insertPlainText(clip);
    m_code->selectAll();
    m_code->setFocus();
}

void TAktiveraKodForm::activate()
{
    m_busy->setRange(0, 0);
    m_code->setReadOnly(true);
    m_activate->setEnabled(false);

    const QString location =
        LoginCode::decode(m_code->toPlainText(), m_context.codeKey).value_or(QString()).trimmed();
    QUrl url;
    int status = 0;
    // A code that names anything but a file in a container reaches nothing in the store.
    if (LoginCode::isValidLocation(location)) {
        url = QUrl(m_context.soundStoreUrl + QLatin1Char('/') +
                   QString::fromLatin1(QUrl::toPercentEncoding(location, "/")));
        try {
            status = m_context.http->head(url).status;
        } catch (const std::exception &) {
            status = 0; // any failure counts as a failed request
        }
    }
    m_busy->setRange(0, 1);
    accept();
    if (status != 200) {
        m_context.dialogs->notify(texts::codeInvalid, ui::DialogIcon::Information);
        return;
    }

    // A credential file is a few hundred bytes; a larger answer is no credential file.
    const net::HttpResponse file = m_context.http->getLimited(url, 1 << 20);
    if (file.status != 200) {
        m_context.dialogs->notify(texts::codeInvalid, ui::DialogIcon::Information);
        return;
    }
    // A private folder of its own (mode 0700, a new name every time) and a file made there
    // exclusively: nothing already lying in the temporary folder, a link least of all, is
    // written through. Both go however the activation ends.
    // A computer activated for the first time has no temporary folder yet.
    m_context.environment->createTemporaryFolder();
    QTemporaryDir folder(QDir(m_context.environment->tempFolder).filePath(kFolderPattern));
    if (!folder.isValid())
        throw Error(QStringLiteral("Kan inte skapa en tillfällig mapp i %1")
                        .arg(m_context.environment->tempFolder));
    const QString temp = folder.filePath(QStringLiteral("Temp.idf"));
    {
        QFile out(temp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            out.write(file.body) != file.body.size())
            throw Error(QStringLiteral("Kan inte skriva %1").arg(temp));
    }
    m_context.files->activateFromFile(temp);
}

} // namespace orvia

#include "app/thuvudform.h"

#include "app/apptexts.h"
#include "app/mainwindowtexts.h"
#include "app/sessionstate.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/pagekeys.h"
#include "platform/ui/waitcursor.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// The pictures live in a static library, whose resources are not registered by themselves.
static void registerPictures()
{
    // The macro declares an external function and so cannot be used inside a namespace, which is
    // why this function stands before orvia is opened.
    Q_INIT_RESOURCE(icons);
}

namespace orvia {
namespace {

constexpr int kStatusBarHeight = 27;

// The object name is the key by which action() finds an entry later, so renaming one here means
// changing its callers too.
QAction *addEntry(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// The order of the rows is the order of the tabs. A null frame marks the start page, which gets
// its own content, and its role -1 lies outside the valid roles 0 to 2. Role 1 opens six pages,
// role 0 two and role 2 one.
const QList<THuvudForm::PageInfo> &THuvudForm::pageTable()
{
    static const QList<PageInfo> pages{
        {"StartPage", "Start", -1, nullptr},
        {"OvnPaketPage", "Upplägg träning", 1, "TUpplaggFrame"},
        {"ElevLoggarPage", "Resultatloggar", 1, "TElevLoggarFrame"},
        {"KlassOversiktPage", "Klassöversikt", 1, "TKlassOversiktFrame"},
        {"EleverPage", "Mina elever", 1, "TMinaEleverFrame"},
        {"ElevInloggPage", "Inloggningskonton", 1, "TElevKontonFrame"},
        {"OvnRedPage", "Göra egna övningar", 1, "TRedOvnFrame"},
        {"MinaOvnPage", "Till träning", 0, "TAttGoraFrame"},
        {"LoggPage", "Genomförda övningar", 0, "TLoggFrame"},
        {"LararInloggPage", "Lärare och Inloggningskonton", 2, "THanteraLarareFrame"},
    };
    return pages;
}

THuvudForm::THuvudForm(QWidget *parent) : QMainWindow(parent)
{
    registerPictures();
    setObjectName(QStringLiteral("THuvudForm"));
    setWindowTitle(texts::applicationTitle);
    // In points, so that a larger system font (its DPI) makes the pages larger too.
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    setFont(font);
    setStyleSheet(QStringLiteral("THuvudForm, QTabWidget > QWidget { background: white; }"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->setDocumentMode(true);
    new ui::PageKeys(m_pages);
    setCentralWidget(m_pages);

    for (const PageInfo &info : pageTable()) {
        QWidget *page = info.frame ? new QWidget(m_pages) : buildStartPage();
        page->setObjectName(QString::fromUtf8(info.page));
        if (info.frame) {
            auto *layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            // Until its tool is built, a page holds a frame that names what will be there.
            auto *placeholder = new QLabel(QString::fromLatin1(info.frame), page);
            placeholder->setObjectName(QString::fromLatin1(info.frame));
            placeholder->setAlignment(Qt::AlignCenter);
            placeholder->setStyleSheet(QStringLiteral("color: #8c9bb0;"));
            layout->addWidget(placeholder);
        }
        m_pages->addTab(page, QString::fromUtf8(info.caption));
    }
    m_startPage = page(QStringLiteral("StartPage"));

    buildMenu();
    buildStatusBar();
    keepStatusBarLastInTabOrder();
    connect(m_pages, &QTabWidget::currentChanged, this, &THuvudForm::onCurrentChanged);

    resize(1252, 686 + kStatusBarHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget *THuvudForm::buildStartPage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 16, 24, 16);
    auto *welcome = new QLabel(texts::welcome, page);
    welcome->setObjectName(QStringLiteral("WelcomeLabel"));
    QFont heading; // the family follows the window's
    heading.setPointSizeF(21);
    heading.setBold(true);
    welcome->setFont(heading);
    welcome->setStyleSheet(QStringLiteral("color: #1e5a9c;"));
    auto *picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("StartImage"));
    picture->setPixmap(QIcon(QStringLiteral(":/orvia/startpage.svg")).pixmap(360, 220));
    m_organisationLabel = new QLabel(texts::notLoggedIn, page);
    m_organisationLabel->setObjectName(QStringLiteral("OrgLabel"));
    // Names from the server are shown as written, never as markup.
    m_organisationLabel->setTextFormat(Qt::PlainText);
    QFont larger;
    larger.setPointSizeF(12);
    larger.setBold(true);
    m_organisationLabel->setFont(larger);
    m_startUserName = new QLabel(page);
    m_startUserName->setObjectName(QStringLiteral("NamnLabel"));
    m_startUserName->setTextFormat(Qt::PlainText);
    m_information = new QTextBrowser(page);
    m_information->setTabChangesFocus(true);
    m_information->setObjectName(QStringLiteral("InfoViewer"));
    m_information->setReadOnly(true);
    m_information->setOpenExternalLinks(true);
    ui::nameFor(m_information, texts::informationName);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(welcome);
    left->addWidget(m_organisationLabel);
    left->addWidget(m_startUserName);
    left->addStretch();
    top->addLayout(left, 1);
    top->addWidget(picture);
    layout->addLayout(top);
    layout->addWidget(m_information, 1);
    return page;
}

void THuvudForm::buildMenu()
{
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("AppMenuButton"));
    m_menuButton->setIcon(QIcon(QStringLiteral(":/orvia/menu.svg")));
    m_menuButton->setIconSize(QSize(32, 32));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setToolTip(texts::menuName);
    ui::nameFor(m_menuButton, texts::menuName);
    m_pages->setCornerWidget(m_menuButton, Qt::TopLeftCorner);

    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("AppMenu"));
    m_menu->setFixedWidth(250);
    m_menuButton->setMenu(m_menu);

    m_personal = m_menu->addMenu(texts::menuPersonal);
    m_personal->setObjectName(QStringLiteral("PersonligaInstallningar"));
    m_personal->setEnabled(false);
    connect(addEntry(m_personal, texts::menuUserDetails, "Anvandaruppgifter"), &QAction::triggered,
            this, &THuvudForm::userDetailsRequested);
    connect(addEntry(m_personal, texts::menuSpeech, "Talinstallningar"), &QAction::triggered, this,
            &THuvudForm::speechSettingsRequested);

    QMenu *login = m_menu->addMenu(texts::menuLogin);
    login->setObjectName(QStringLiteral("HanteraInloggning"));
    connect(addEntry(login, texts::menuActivateCode, "AktiveraMedKod"), &QAction::triggered, this,
            &THuvudForm::activateWithCodeRequested);
    connect(addEntry(login, texts::menuActivateFile, "AktiveraMedFil"), &QAction::triggered, this,
            &THuvudForm::activateWithFileRequested);
    connect(addEntry(login, texts::menuDeactivate, "DeaktiveraInloggning"), &QAction::triggered,
            this, &THuvudForm::deactivateRequested);

    QMenu *information = m_menu->addMenu(texts::menuInformation);
    information->setObjectName(QStringLiteral("Information"));
    connect(addEntry(information, texts::menuManuals, "Manualer"), &QAction::triggered, this,
            &THuvudForm::openManuals);
    connect(addEntry(information, texts::menuVersion, "Programversion"), &QAction::triggered, this,
            &THuvudForm::aboutRequested);
    QAction *update = addEntry(information, texts::menuUpdate, "UppdateraProgrammet");
    update->setEnabled(false);
    connect(update, &QAction::triggered, this, &THuvudForm::updateRequested);

    for (QMenu *sub : {m_personal, login, information})
        sub->setFixedWidth(270);
    connect(addEntry(m_menu, texts::menuExit, "Avsluta"), &QAction::triggered, this,
            &QWidget::close);
}

void THuvudForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(false);
    m_connection = new QToolButton(bar);
    m_connection->setObjectName(QStringLiteral("ConnectionIndicator"));
    m_connection->setAutoRaise(true);
    m_connection->setFixedSize(28, 25);
    m_connection->setIconSize(QSize(18, 18));
    m_connection->setAccessibleName(texts::connectionName);
    m_userName = new QLabel(bar);
    m_userName->setObjectName(QStringLiteral("UserNameLabel"));
    m_userName->setTextFormat(Qt::PlainText);
    m_newVersion = new QToolButton(bar);
    m_newVersion->setObjectName(QStringLiteral("NewVersionIndicator"));
    m_newVersion->setAutoRaise(true);
    m_newVersion->setFixedSize(28, 25);
    m_newVersion->setIcon(QIcon(QStringLiteral(":/orvia/newversion.svg")));
    m_newVersion->setToolTip(texts::newVersionHint);
    ui::nameFor(m_newVersion, texts::newVersionHint);
    m_newVersion->hide();
    connect(m_newVersion, &QToolButton::clicked, this, &THuvudForm::updateRequested);
    // How the speech synthesis stands, once the start-up beside the login knows.
    m_speechStatus = new QLabel(bar);
    m_speechStatus->setObjectName(QStringLiteral("TalStatusLabel"));
    m_speechStatus->setTextFormat(Qt::PlainText);
    m_speechStatus->setStyleSheet(QStringLiteral("color: #4a5a70; padding-right: 8px;"));
    bar->addWidget(m_connection);
    bar->addWidget(m_userName, 1);
    bar->addPermanentWidget(m_speechStatus);
    bar->addPermanentWidget(m_newVersion);
    setConnected(false);
}

// Searches hidden tabs as well, so a page is found whether or not its role is logged in. An
// unknown name gives null.
QWidget *THuvudForm::page(const QString &name) const
{
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->widget(i)->objectName() == name)
            return m_pages->widget(i);
    }
    return nullptr;
}

// Takes the first item of the page's layout as its frame. On the start page that item is a nested
// layout and not a widget, so the result there is null.
QWidget *THuvudForm::frame(const QString &pageName) const
{
    QWidget *p = page(pageName);
    if (!p || !p->layout() || p->layout()->count() == 0)
        return nullptr;
    return p->layout()->itemAt(0)->widget();
}

void THuvudForm::setFrame(const QString &pageName, QWidget *newFrame)
{
    QWidget *p = page(pageName);
    Q_ASSERT(p && p->layout());
    if (QWidget *old = frame(pageName)) {
        p->layout()->removeWidget(old);
        old->deleteLater();
    }
    newFrame->setParent(p);
    p->layout()->addWidget(newFrame);
    keepStatusBarLastInTabOrder();
}

void THuvudForm::keepStatusBarLastInTabOrder()
{
    // A frame placed later joins the end of the focus chain, behind the status bar's buttons:
    // the keys would go from the page's menu button down to the status bar and only then into
    // the page. Reading order is the menu button, the tabs, the page, then the status bar.
    QWidget::setTabOrder(m_menuButton, m_pages->tabBar());
    QWidget *last = m_pages->tabBar();
    for (QWidget *w = last->nextInFocusChain(); w && w != m_menuButton; w = w->nextInFocusChain()) {
        if (w != m_connection && w != m_newVersion && w->focusPolicy() & Qt::TabFocus &&
            w->window() == this)
            last = w;
    }
    QWidget::setTabOrder(last, m_connection);
    QWidget::setTabOrder(m_connection, m_newVersion);
}

// The search goes down through the submenus, so one name is enough for any entry; an unknown name
// gives null.
QAction *THuvudForm::action(const QString &objectName) const
{
    return m_menu->findChild<QAction *>(objectName);
}

void THuvudForm::offerPage(int index, bool offered)
{
    // A hidden tab alone is still reached by Ctrl+Tab, the arrows and the wheel: a page of
    // another role is disabled as well, and never stays current (see onCurrentChanged).
    m_pages->setTabVisible(index, offered);
    m_pages->setTabEnabled(index, offered);
}

void THuvudForm::showOnlyStartPage()
{
    m_pages->setCurrentWidget(m_startPage);
    for (int i = 0; i < m_pages->count(); ++i)
        offerPage(i, m_pages->widget(i) == m_startPage);
}

void THuvudForm::showPagesOfRole(int role)
{
    for (const PageInfo &info : pageTable()) {
        if (info.role == role)
            offerPage(m_pages->indexOf(page(QString::fromUtf8(info.page))), true);
    }
    m_pages->setCurrentWidget(m_startPage);
}

void THuvudForm::useFontFamily(const QString &family)
{
    QFont f = font();
    f.setFamily(family);
    setFont(f);
}

void THuvudForm::setConnected(bool connected)
{
    m_connection->setIcon(QIcon(connected ? QStringLiteral(":/orvia/connected.svg")
                                          : QStringLiteral(":/orvia/disconnected.svg")));
    m_connection->setToolTip(connected ? SessionState::connectedHint()
                                       : SessionState::notConnectedHint());
    m_connection->setAccessibleDescription(m_connection->toolTip());
    m_connection->setProperty("connected", connected);
}

void THuvudForm::enablePersonalSettings()
{
    m_personal->setEnabled(true);
}

void THuvudForm::setUserName(const QString &name)
{
    m_userName->setText(name);
    m_startUserName->setText(name);
}

// The status bar button and the menu entry both emit updateRequested(), so they are offered and
// withdrawn together.
void THuvudForm::setNewVersionAvailable(bool available)
{
    m_newVersion->setVisible(available);
    action(QStringLiteral("UppdateraProgrammet"))->setEnabled(available);
}

void THuvudForm::onCurrentChanged(int index)
{
    if (index < 0)
        return;
    if (!m_pages->isTabEnabled(index)) {
        m_pages->setCurrentWidget(m_startPage);
        return;
    }
    setWindowTitle(texts::captionPrefix + m_pages->tabText(index));
    Q_EMIT pageChanged(m_pages->widget(index)->objectName());
}

void THuvudForm::openManuals()
{
    // The empty name is tested by itself because QDir takes it as the current folder, which would
    // pass as existing.
    if (!manualsFolder.isEmpty() && QDir(manualsFolder).exists()) {
        // Without a desktop opener (xdg-open) nothing happens unless it is said.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manualsFolder)) && m_notify)
            m_notify(texts::manualsNotOpened(manualsFolder));
        return;
    }
    if (m_notify)
        m_notify(texts::noManuals(manualsFolder));
}

void THuvudForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownBefore)
        return;
    // Set before the signal, so that a slot which runs events and causes another show event does
    // not start the first-show work twice.
    m_shownBefore = true;
    Q_EMIT firstShown();
}

void THuvudForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
}

void THuvudForm::closeEvent(QCloseEvent *event)
{
    if (!m_closingDone) {
        // Set before the steps, because the question and the settling loop below can process
        // events; another close event arriving meanwhile must not start the steps again.
        m_closingDone = true;
        ui::WaitCursor wait;
        // The order of the tests matters: the user is asked only while a job is running, and the
        // job is aborted only on a yes. A no leaves the job alone but does not stop the closing.
        if (m_closing.printJobRunning && m_closing.printJobRunning() && m_ask &&
            m_ask(texts::printJobQuestion) && m_closing.abortPrintJob)
            m_closing.abortPrintJob();
        if (m_closing.stopSpeech)
            m_closing.stopSpeech();
        // Comes before endSession, so directly connected slots run while the session is still
        // open.
        Q_EMIT closing();
        if (m_closing.endSession) {
            try {
                m_closing.endSession();
            } catch (...) {
                // Pending edits that could not be saved must not be lost with the window: it
                // stays open, so that closing again (after a reconnection) saves them.
                m_closingDone = false;
                event->ignore();
                throw;
            }
        }
        // Runs events for settleMs milliseconds after the session's end, so that queued work and
        // timers can finish. User input is held back meanwhile, and zero or less skips the wait.
        if (m_closing.settleMs > 0) {
            QEventLoop settle;
            QTimer::singleShot(m_closing.settleMs, &settle, &QEventLoop::quit);
            settle.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    QMainWindow::closeEvent(event);
}

void THuvudForm::bringToFront()
{
    // Raising alone does not bring back a minimized window, so it is restored first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

} // namespace orvia

#pragma once

#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace orvia {

// The main window: the row of page tabs with the application menu's round button, the pages
// (each holding the frame of its tool), the start page and the status bar.
class THuvudForm : public QMainWindow {
    Q_OBJECT
public:
    struct PageInfo {
        const char *page;    // "OvnPaketPage"
        const char *caption; // "Upplägg träning"
        int role;            // who sees it; -1: everyone
        const char *frame;   // "TUpplaggFrame"
    };
    static const QList<PageInfo> &pageTable();

    explicit THuvudForm(QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QWidget *startPage() const { return m_startPage; }
    QWidget *page(const QString &name) const;
    // The frame placed on a page; pages replace it with their real frame when they are built.
    QWidget *frame(const QString &page) const;
    void setFrame(const QString &page, QWidget *frame);

    QLabel *organisationLabel() const { return m_organisationLabel; }
    QLabel *userNameLabel() const { return m_userName; }
    QLabel *startPageUserName() const { return m_startUserName; }
    QTextBrowser *informationViewer() const { return m_information; }
    QToolButton *connectionIndicator() const { return m_connection; }
    QToolButton *newVersionIndicator() const { return m_newVersion; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *applicationMenu() const { return m_menu; }
    QAction *action(const QString &objectName) const;

    void showOnlyStartPage();
    // Shows the pages of the role and makes "Start" active; another role shows nothing more.
    void showPagesOfRole(int role);
    void bringToFront();

    void setConnected(bool connected);
    // The school's font for the pages (their sizes stay).
    void useFontFamily(const QString &family);
    void setUserName(const QString &name);
    QLabel *speechStatusLabel() const { return m_speechStatus; }
    void setNewVersionAvailable(bool available);
    void enablePersonalSettings();

    // The closing sequence's parts that belong to other windows.
    struct Closing {
        std::function<bool()> printJobRunning;
        std::function<void()> abortPrintJob;
        std::function<void()> stopSpeech;
        std::function<void()> endSession; // when the server connection is open
        int settleMs = 700;
    };
    void setClosing(Closing closing) { m_closing = std::move(closing); }
    void setAskYesNo(std::function<bool(const QString &)> ask) { m_ask = std::move(ask); }
    void setNotify(std::function<void(const QString &)> notify) { m_notify = std::move(notify); }

Q_SIGNALS:
    void firstShown();
    void closing();
    void pageChanged(const QString &page);
    // The menu's entries; the program connects what they open.
    void userDetailsRequested();
    void speechSettingsRequested();
    void activateWithCodeRequested();
    void activateWithFileRequested();
    void deactivateRequested();
    void aboutRequested();
    void updateRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenu();
    void buildStatusBar();
    QWidget *buildStartPage();
    void onCurrentChanged(int index);
    void offerPage(int index, bool offered);
    void keepStatusBarLastInTabOrder();
    void openManuals();

    QTabWidget *m_pages = nullptr;
    QWidget *m_startPage = nullptr;
    QLabel *m_organisationLabel = nullptr;
    QLabel *m_startUserName = nullptr;
    QTextBrowser *m_information = nullptr;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_personal = nullptr;
    QToolButton *m_connection = nullptr;
    QLabel *m_userName = nullptr;
    QLabel *m_speechStatus = nullptr;
    QToolButton *m_newVersion = nullptr;
    Closing m_closing;
    std::function<bool(const QString &)> m_ask;
    std::function<void(const QString &)> m_notify;
    bool m_shownBefore = false;
    bool m_closingDone = false;

public:
    QString manualsFolder; // set by the program from the client environment
};

} // namespace orvia

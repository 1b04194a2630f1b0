#pragma once

#include <QMainWindow>

class QLabel;
class QTabWidget;

namespace orvia {

// The main window. It holds the page row and the start page; the role pages, the application
// menu and the status bar join it as they are built.
class THuvudForm : public QMainWindow {
    Q_OBJECT
public:
    explicit THuvudForm(QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QWidget *startPage() const { return m_startPage; }
    QLabel *organisationLabel() const { return m_organisationLabel; }

    // Hides every page but "Start" and makes "Start" the active page.
    void showOnlyStartPage();
    // Restores the window if it is minimised and brings it to the front.
    void bringToFront();

Q_SIGNALS:
    // Emitted once, the first time the window is shown: the start-up sequence begins then.
    void firstShown();
    // The window is closing: the session ends before it goes.
    void closing();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_shownBefore = false;
    QTabWidget *m_pages = nullptr;
    QWidget *m_startPage = nullptr;
    QLabel *m_organisationLabel = nullptr;
};

} // namespace orvia

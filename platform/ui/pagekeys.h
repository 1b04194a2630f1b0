#pragma once

#include <QObject>

class QTabWidget;

namespace orvia::ui {

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages of `pages` from whichever control of a page has the
// keyboard, as they already do from buttons, grids and text fields. A closed list box takes the tab
// as a letter to search for and would keep a keyboard user on the page.
class PageKeys final : public QObject {
    Q_OBJECT
public:
    explicit PageKeys(QTabWidget *pages);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *m_pages;
};

} // namespace orvia::ui

#include "app/thuvudform.h"

#include "app/apptexts.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvia {

THuvudForm::THuvudForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("THuvudForm"));
    setWindowTitle(texts::applicationTitle);
    resize(1252, 686);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    setCentralWidget(m_pages);

    m_startPage = new QWidget(m_pages);
    m_startPage->setObjectName(QStringLiteral("StartPage"));
    auto *layout = new QVBoxLayout(m_startPage);
    auto *welcome = new QLabel(texts::welcome, m_startPage);
    welcome->setObjectName(QStringLiteral("WelcomeLabel"));
    QFont headingFont = welcome->font();
    headingFont.setPointSize(headingFont.pointSize() * 2);
    headingFont.setBold(true);
    welcome->setFont(headingFont);
    m_organisationLabel = new QLabel(texts::notLoggedIn, m_startPage);
    m_organisationLabel->setObjectName(QStringLiteral("OrgLabel"));
    layout->addWidget(welcome);
    layout->addWidget(m_organisationLabel);
    layout->addStretch();
    m_pages->addTab(m_startPage, texts::startPageCaption);
}

void THuvudForm::showOnlyStartPage()
{
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->setTabVisible(i, m_pages->widget(i) == m_startPage);
    m_pages->setCurrentWidget(m_startPage);
}

void THuvudForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    Q_EMIT firstShown();
}

void THuvudForm::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    QMainWindow::closeEvent(event);
}

void THuvudForm::bringToFront()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

} // namespace orvia

// The program on a school's smallest screen, 1024 × 768: the main window of every role keeps to
// the screen, and no page cuts a button, a label or a column heading. This test runs on an
// offscreen screen of that size (see CMakeLists.txt); the day on a real display repeats it
// with a window manager.
#include "app/thuvudform.h"
#include "testprogram.h"
#include "testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvia;
using orvia::testing::TestProgram;
using orvia::testing::TestServer;

namespace {

QString nameOf(const QWidget *w)
{
    QStringList path;
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            path.prepend(w->objectName());
    }
    return path.join(u'/');
}

// What the person cannot read on this page: texts narrower than they need, or outside the
// part of the window that shows.
QStringList cutTexts(QWidget *page)
{
    QStringList cut;
    const QRect window = page->window()->rect();
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(page->window()) || !w->isVisible())
            continue;
        QString text;
        int needed = 0; // a label's least is its text; a button's is what it asks for
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            needed = w->sizeHint().width();
        } else if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            text = label->text();
            needed = w->minimumSizeHint().width();
        }
        if (!text.isEmpty()) {
            if (needed > w->width())
                cut << QStringLiteral("%1 \"%2\": %3 of %4 px")
                           .arg(nameOf(w), text)
                           .arg(w->width())
                           .arg(needed);
            const QRect onWindow(w->mapTo(page->window(), QPoint()), w->size());
            if (!window.contains(onWindow))
                cut << QStringLiteral("%1 \"%2\": outside the window").arg(nameOf(w), text);
        }
        if (auto *table = qobject_cast<QTableView *>(w)) {
            if (table->horizontalScrollBar()->maximum() > 0)
                cut << QStringLiteral("%1: its columns need a scroll bar").arg(nameOf(table));
            QHeaderView *header = table->horizontalHeader();
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                    continue;
                const QString heading = table->model()->headerData(c, Qt::Horizontal).toString();
                const int needed = header->fontMetrics().horizontalAdvance(heading) + 8;
                if (!heading.isEmpty() && header->sectionSize(c) < needed)
                    cut << QStringLiteral("%1 column \"%2\": %3 of %4 px")
                               .arg(nameOf(table), heading)
                               .arg(header->sectionSize(c))
                               .arg(needed);
            }
        }
    }
    return cut;
}

class SmallScreen : public ::testing::TestWithParam<const char *> {};

} // namespace

TEST_P(SmallScreen, EveryPageOfTheRoleFitsAndShowsItsTextsWhole)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1024, 768)) << "run with the 1024 × 768 screen configuration";
    TestServer server;
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TestProgram program(server);
    THuvudForm &window = program.program().mainWindow();
    window.show();
    ASSERT_TRUE(program.logIn(server.credentialFile(QString::fromLatin1(GetParam()))));
    QTest::qWait(50);
    EXPECT_TRUE(screen.contains(window.frameGeometry()))
        << "the window at " << window.frameGeometry().x() << "," << window.frameGeometry().y()
        << " is " << window.frameGeometry().width() << " × " << window.frameGeometry().height();

    QTabWidget *pages = window.pages();
    for (int i = 0; i < pages->count(); ++i) {
        // A page that needs more than the screen holds the whole window wider than the screen.
        const QSize least = pages->widget(i)->minimumSizeHint();
        EXPECT_TRUE(least.width() <= screen.width() - 4 && least.height() <= screen.height() - 80)
            << "\"" << pages->tabText(i).toStdString() << "\" needs " << least.width() << " × "
            << least.height();
        if (!pages->isTabVisible(i))
            continue;
        pages->setCurrentIndex(i);
        QTest::qWait(20);
        const QStringList cut = cutTexts(pages->widget(i));
        EXPECT_TRUE(cut.isEmpty()) << "on \"" << pages->tabText(i).toStdString() << "\":\n  "
                                   << cut.join(QStringLiteral("\n  ")).toStdString();
        const QString shots = qEnvironmentVariable("ORVIA_SCREENSHOTS");
        if (!shots.isEmpty())
            window.grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, GetParam()).arg(i));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SmallScreen, ::testing::Values("larare.idf", "elev.idf", "administrator.idf"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        return QString::fromLatin1(info.param).section(u'.', 0, 0).toStdString();
    });

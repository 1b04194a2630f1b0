// The frame that shows where the keyboard focus is.
#include "platform/ui/focusframe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using orvia::ui::FocusFrame;

TEST(FocusFrame, GoesRoundTheFocusedControlOnTopOfItsWindowAndFollowsIt)
{
    FocusFrame frame;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *name = new QLineEdit(&window);
    auto *start = new QPushButton(QStringLiteral("Starta"), &window);
    layout->addWidget(name);
    layout->addWidget(start);
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (QWidget *control : {static_cast<QWidget *>(name), static_cast<QWidget *>(start)}) {
        control->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(frame.target(), control);
        QWidget *ring = frame.ring();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->parentWidget(), &window);
        EXPECT_TRUE(ring->isVisible());
        EXPECT_EQ(window.children().constLast(), ring) << "drawn over the other controls";
        const QRect around(control->mapTo(&window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(ring->geometry().contains(around)) << "the frame lies round the control";
        EXPECT_FALSE(ring->mask().contains(ring->mapFrom(&window, around.center())))
            << "the control itself is not covered";
        EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The control moves (a layout change): the frame goes with it.
    window.resize(300, 400);
    QTest::qWait(20);
    const QRect moved(start->mapTo(&window, QPoint(0, 0)), start->size());
    EXPECT_TRUE(frame.ring()->geometry().contains(moved));
    // Hidden, it has no frame left behind.
    start->hide();
    QTest::qWait(20);
    EXPECT_NE(frame.target(), start);
    EXPECT_FALSE(frame.ring()->isVisible() && frame.ring()->geometry().contains(moved));
}

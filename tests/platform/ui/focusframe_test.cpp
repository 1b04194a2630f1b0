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
    // The frame is told of no window or control; it has to notice by itself where the focus goes.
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
    // A control gets the keyboard focus only in an active window, so the test stops here if the
    // window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (QWidget *control : {static_cast<QWidget *>(name), static_cast<QWidget *>(start)}) {
        control->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(frame.target(), control);
        QWidget *ring = frame.ring();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->parentWidget(), &window);
        EXPECT_TRUE(ring->isVisible());
        // Qt draws children in list order, so the last one lies on top.
        EXPECT_EQ(window.children().constLast(), ring) << "drawn over the other controls";
        // The ring is a child of the window, so its geometry is in window coordinates; the
        // control's rectangle is mapped to the same ones before they are compared.
        const QRect around(control->mapTo(&window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(ring->geometry().contains(around)) << "the frame lies round the control";
        // The mask is in the ring's own coordinates. A point outside it is not painted, so the
        // control shows through the hole.
        EXPECT_FALSE(ring->mask().contains(ring->mapFrom(&window, around.center())))
            << "the control itself is not covered";
        // The ring's rectangle contains the control, so mouse clicks have to pass through to what
        // lies below.
        EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The control moves (a layout change): the frame goes with it.
    window.resize(300, 400);
    // The layout moves the button while events are handled, and the frame can follow only after
    // that. The button was focused last, so the frame is on it.
    QTest::qWait(20);
    const QRect moved(start->mapTo(&window, QPoint(0, 0)), start->size());
    EXPECT_TRUE(frame.ring()->geometry().contains(moved));
    // Hidden, it has no frame left behind.
    start->hide();
    QTest::qWait(20);
    EXPECT_NE(frame.target(), start);
    // Qt may pass the focus on to the text field when the button hides. The ring may therefore
    // still be visible, just not round the button's old place.
    EXPECT_FALSE(frame.ring()->isVisible() && frame.ring()->geometry().contains(moved));
}

TEST(FocusFrame, ThickInHighContrastAndInsideAPanelAsWideAsItsWindow)
{
    const struct {
        const char *what;
        bool thick, inside;
        int outset; // how far the frame reaches out of the control
    } cases[] = {
        {"plain", false, false, 4},
        {"high contrast", true, false, 8},
        {"a panel", false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FocusFrame frame;
        QWidget window;
        // Both properties are set before the panel gets the focus, so they are in place when the
        // ring is laid out.
        window.setProperty(FocusFrame::kThickProperty, c.thick);
        auto *panel = new QWidget(&window);
        panel->setFocusPolicy(Qt::StrongFocus);
        panel->setProperty(FocusFrame::kInsideProperty, c.inside);
        panel->setGeometry(20, 20, 200, 100);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        panel->setFocus();
        QCoreApplication::processEvents();
        ASSERT_NE(frame.ring(), nullptr);
        // The panel is 200 x 100 at 20,20. An outset of 4 gives 208 x 108 at 16,16, an outset of 8
        // gives 216 x 116 at 12,12, and 0 gives the panel's own rectangle.
        EXPECT_EQ(frame.ring()->geometry(),
                  panel->geometry().adjusted(-c.outset, -c.outset, c.outset, c.outset));
        // Inside, the frame is as wide as outside; the panel's middle stays uncovered.
        EXPECT_TRUE(frame.ring()->mask().contains(QPoint(1, 50)));
        EXPECT_FALSE(frame.ring()->mask().contains(frame.ring()->rect().center()));
    }
}

// Where a window goes on a screen smaller than it, or partly off the screen.
#include "platform/ui/screenkeeper.h"

#include <gtest/gtest.h>

using orvia::ui::fitInside;

TEST(ScreenKeeper, KeepsTheFramedWindowInsideTheAvailableArea)
{
    const QRect screen(0, 0, 1024, 768);
    const QMargins frame(2, 24, 2, 2);
    const struct {
        const char *what;
        QRect client;
        QSize minimum;
        QRect fitted;
    } cases[] = {
        {"fits: left alone", {100, 100, 600, 400}, {}, {100, 100, 600, 400}},
        // The main window centred on a small screen started at x = -114.
        {"wider than the screen: shrunk", {-114, 47, 1252, 713}, {}, {2, 47, 1020, 713}},
        {"taller than the screen: shrunk", {60, 10, 900, 760}, {}, {60, 24, 900, 742}},
        {"off the right edge: moved in", {700, 100, 400, 300}, {}, {622, 100, 400, 300}},
        {"title bar above the top: moved down", {100, 0, 400, 300}, {}, {100, 24, 400, 300}},
        {"larger minimum: top left, reachable",
         {-50, -50, 1300, 900},
         {1100, 800},
         {2, 24, 1100, 800}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fitInside(c.client, frame, screen, c.minimum), c.fitted) << c.what;
}

TEST(ScreenKeeper, RespectsAnAreaThatDoesNotStartAtTheOrigin)
{
    // A panel on the left and one on top, or a second screen to the right.
    EXPECT_EQ(fitInside({0, 0, 500, 400}, {}, {1024, 30, 800, 570}), QRect(1024, 30, 500, 400));
    EXPECT_EQ(fitInside({0, 0, 900, 700}, {}, {1024, 30, 800, 570}), QRect(1024, 30, 800, 570));
}

TEST(ScreenKeeper, AWindowNobodyPlacedOpensOverTheWindowItBelongsTo)
{
    const QRect screen(0, 0, 1024, 768);
    const QMargins frame(2, 24, 2, 2);
    using orvia::ui::placeOver;
    const struct {
        const char *what;
        QSize size;
        QRect over;
        QRect placed;
    } cases[] = {
        // The chooser over the main window's frame (1,0 1018x740), not in the corner.
        {"centred over its window", {520, 300}, {1, 0, 1018, 740}, {250, 231, 520, 300}},
        {"over a window near the edge: kept inside",
         {400, 300},
         {800, 600, 200, 150},
         {622, 466, 400, 300}},
        {"no window: centred on the screen", {400, 300}, {}, {312, 245, 400, 300}},
        // The book window was 900 x 760 at 2,40 on a 768-pixel screen.
        {"taller than the screen: fitted", {900, 760}, {1, 0, 1018, 740}, {60, 24, 900, 742}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(placeOver(c.size, frame, c.over, screen), c.placed) << c.what;
}

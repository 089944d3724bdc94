/*
 * Checks the start-up bounds that StndlPluginFrameWnd::computeInitialBounds picks, one table row
 * per case. Each row holds a stored position, the current bounds, the user areas of the display
 * under that position and of the main display, and an optional minimum size. The single
 * parameterised test compares the result with the row's expected rectangle.
 */
#include "app/StndlPluginFrameWnd.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;
using Area = std::optional<Rect>;

struct PlacementCase
{
    const char* what;
    juce::Point<int> stored;
    Rect current;
    // An empty optional stands for no display. With both empty, the rows expect the stored
    // position to be kept, or the current bounds when nothing is stored.
    Area displayForStored, mainDisplay;
    Rect expected;
    // Zero by default, so only the rows that set it limit how far a too large window shrinks.
    juce::Point<int> minimum {};
};

// Lets gtest print a failing row by its description instead of its bytes.
std::ostream& operator<< (std::ostream& os, const PlacementCase& c)   { return os << c.what; }

const Rect mainArea { 0, 0, 1600, 970 };          // the main display less a 30-pixel panel
const Rect secondArea { 1600, 30, 1280, 994 };    // a second display to its right

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P (WindowPlacement, KeepsTheWindowInsideTheUserAreaOrCentresIt)
{
    const auto& c = GetParam();
    // The minimum is passed third, ahead of the two display areas, unlike the field order.
    EXPECT_EQ (cmn::StndlPluginFrameWnd::computeInitialBounds (c.stored, c.current, c.minimum, c.displayForStored,
                                                               c.mainDisplay),
               c.expected);
}

const Rect smallArea { 0, 0, 1280, 720 };         // a small laptop screen, no panel

// Worked rows: (1400, 100) with width 500 ends at x = 1600 - 500 = 1100. The second display's
// right edge, 1600 + 1280 = 2880, puts x at 2380. Rows with -100 in either coordinate expect
// centring: (1600 - 500) / 2 = 550 and (970 - 400) / 2 = 285, and 501 x 401 also lands at 550,
// 285. A minimum of 1300 x 800 wins over the 1280 x 720 area.
INSTANTIATE_TEST_SUITE_P (Table, WindowPlacement, ::testing::Values (
    PlacementCase { "where it was closed", { 200, 150 }, { 0, 0, 500, 400 }, mainArea, mainArea, { 200, 150, 500, 400 } },
    PlacementCase { "past the right edge", { 1400, 100 }, { 0, 0, 500, 400 }, mainArea, mainArea, { 1100, 100, 500, 400 } },
    PlacementCase { "past the bottom edge", { 100, 900 }, { 0, 0, 500, 400 }, mainArea, mainArea, { 100, 570, 500, 400 } },
    PlacementCase { "above and left of the area", { -50, -20 }, { 0, 0, 500, 400 }, mainArea, mainArea, { 0, 0, 500, 400 } },
    PlacementCase { "wider and taller than the area", { 300, 100 }, { 0, 0, 2000, 1200 }, mainArea, mainArea, { 0, 0, 1600, 970 } },
    PlacementCase { "a size from a larger screen", { 40, 30 }, { 0, 0, 1500, 900 }, smallArea, smallArea, { 0, 0, 1280, 720 }, { 980, 630 } },
    PlacementCase { "the largest size", { 40, 30 }, { 0, 0, 10000, 10000 }, smallArea, smallArea, { 0, 0, 1280, 720 }, { 980, 630 } },
    PlacementCase { "far outside", { 5000, 4000 }, { 0, 0, 1000, 660 }, smallArea, smallArea, { 280, 60, 1000, 660 }, { 980, 630 } },
    PlacementCase { "far outside and too large", { 5000, 4000 }, { 0, 0, 1500, 900 }, smallArea, smallArea, { 0, 0, 1280, 720 }, { 980, 630 } },
    PlacementCase { "nothing stored, too large", { -100, -100 }, { 0, 0, 1500, 900 }, Area {}, smallArea, { 0, 0, 1280, 720 }, { 980, 630 } },
    PlacementCase { "the minimum beyond the area", { 300, 100 }, { 0, 0, 1500, 900 }, smallArea, smallArea, { 0, 0, 1300, 800 }, { 1300, 800 } },
    PlacementCase { "nothing stored, the minimum beyond the area", { -100, -100 }, { 0, 0, 1500, 900 }, Area {}, smallArea, { 0, 0, 1300, 800 }, { 1300, 800 } },
    PlacementCase { "on the second display", { 2900, 10 }, { 0, 0, 500, 400 }, secondArea, mainArea, { 2380, 30, 500, 400 } },
    PlacementCase { "only y stored", { -100, 300 }, { 0, 0, 500, 400 }, mainArea, mainArea, { 550, 285, 500, 400 } },
    PlacementCase { "only x stored", { 200, -100 }, { 0, 0, 500, 400 }, mainArea, mainArea, { 550, 285, 500, 400 } },
    PlacementCase { "nothing stored, odd sizes", { -100, -100 }, { 0, 0, 501, 401 }, mainArea, mainArea, { 550, 285, 501, 401 } },
    PlacementCase { "nothing stored, offset main display", { -100, -100 }, { 0, 0, 500, 400 }, Area {}, secondArea, { 1990, 327, 500, 400 } },
    PlacementCase { "no display for the stored position", { 200, 150 }, { 7, 9, 500, 400 }, Area {}, Area {}, { 200, 150, 500, 400 } },
    PlacementCase { "nothing stored and no main display", { -100, -100 }, { 7, 9, 500, 400 }, Area {}, Area {}, { 7, 9, 500, 400 } }));
} // namespace

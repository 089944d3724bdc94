/*
 * Checks cmn::readNumberText against a table. Leading spaces, a sign and trailing junk are taken
 * as the table shows. Text with no number at its start gives 0, and exponents too large or too
 * small give infinity or 0.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (SafeNumber, ReadsAsTheFrameworkReadsButNeverOverflows)
{
    const auto inf = std::numeric_limits<double>::infinity();

    const std::pair<const char*, double> cases[] = {
        { "0.5", 0.5 }, { "  1.0", 1.0 }, { "+2", 2.0 }, { "-0.25", -0.25 }, { ".5", 0.5 },
        { "7abc", 7.0 }, { "abc", 0.0 }, { "", 0.0 }, { "0x10", 0.0 }, { "1e3", 1000.0 },
        { "1e30", 1e30 }, { "inf", inf }, { "-inf", -inf },
        { "2e36666666666666666666666", inf },      // the framework's reader overflows an int here
        { "-2e36666666666666666666666", -inf },
        { "2e-36666666666666666666666", 0.0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (cmn::readNumberText (text), expected) << text;

    // NaN compares unequal to itself, so the table's EXPECT_EQ could not check it.
    EXPECT_TRUE (std::isnan (cmn::readNumberText ("nan")));
    EXPECT_TRUE (std::isnan (cmn::readNumberText ("NaN")));
}
} // namespace

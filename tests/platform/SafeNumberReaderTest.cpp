/*
 * Checks cmn::SafeNumberReader::readFinite. Text reads as the table shows, and junk-only or empty
 * text gives 0. Anything that would be NaN, infinite or out of range, tiny exponents included,
 * gives no value.
 */
#include "platform/SafeNumberReader.h"

#include <gtest/gtest.h>

namespace
{
TEST (SafeNumberReader, ReadsAsTheFrameworkDoesButNeverOverflows)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "0.5", 0.5 },
        { "  -40", -40.0 },
        { "+7", 7.0 },
        { "1e3", 1000.0 },
        { "0.25abc", 0.25 },
        { "abc", 0.0 },
        { "", 0.0 },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "1e999", std::nullopt },
        { "5.74081e8202495575", std::nullopt },   // the exponent overflows the framework's int
        { "1e-8202495575", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (cmn::SafeNumberReader::readFinite (text), expected) << text;
}
} // namespace

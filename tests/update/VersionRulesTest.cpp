/*
 * Checks the update check's version rules without any network: how PluginVersion reads a version
 * leniently and PluginLatestVersionChecker::parseVersion strictly, how isNewerVersion orders two
 * triples, how readNumber reads a 64-bit size, and that the running version and names match the
 * project. Each table row is checked in a loop, and its input is streamed into the failure message
 * so a failing row names itself.
 */
#include "update/PluginLatestVersionChecker.h"
#include "update/PluginVersion.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using cmn::PluginLatestVersionChecker;
using cmn::PluginVersion;
using cmn::VersionTriple;

// One input with both expected readings; strict is only compared when strictAccepts is true.
struct ParseCase
{
    const char* text;
    VersionTriple lenient;
    bool strictAccepts;
    VersionTriple strict;
};

TEST (VersionRules, LenientAndStrictParsing)
{
    // A value that no accepted row produces; when parseVersion rejects a text, its output must
    // still hold this, showing that a rejection writes nothing.
    const VersionTriple untouched { -7, -7, -7 };

    // Leniently, a part without leading digits reads as 0 ("x1.2.3" gives 0.2.3), spaces, a sign
    // and trailing letters are allowed, parts past the third are dropped, and a part beyond the
    // int range is clamped to its limit. Strictly, only three dot-separated whole numbers without
    // sign, spaces or suffix are accepted, leading zeros included ("010" gives 10), up to
    // 2147483647 each.
    const ParseCase cases[] {
        { "1.0.0", { 1, 0, 0 }, true, { 1, 0, 0 } },
        { "2, 5", { 2, 5, 0 }, false, {} },
        { "1..3", { 1, 3, 0 }, false, {} },
        { "1.2.", { 1, 2, 0 }, false, {} },
        { "1.2.3.4", { 1, 2, 3 }, false, {} },
        { "", { 0, 0, 0 }, false, {} },
        { "x1.2.3", { 0, 2, 3 }, false, {} },
        { " +4 . -5 .6b", { 4, -5, 6 }, false, {} },
        { "2", { 2, 0, 0 }, false, {} },
        // A part that no version number holds names no version; read leniently, it is
        // the largest one.
        { "99999999999.1.1", { std::numeric_limits<int>::max(), 1, 1 }, false, {} },
        { "99999999999999999999.0.0", { std::numeric_limits<int>::max(), 0, 0 }, false, {} },
        { "1.2.2147483648", { 1, 2, std::numeric_limits<int>::max() }, false, {} },
        { "2147483647.0.2147483647", { std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max() }, true,
          { std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max() } },
        { "-99999999999.0.0", { std::numeric_limits<int>::min(), 0, 0 }, false, {} },
        { "010.2.0", { 10, 2, 0 }, true, { 10, 2, 0 } },
        // Only whole numbers name a version; read leniently, these would compare as
        // 0.0.0, 0.0.0, 1.0.0 and -1.5.0.
        { "abc.def.ghi", { 0, 0, 0 }, false, {} },
        { "..", { 0, 0, 0 }, false, {} },
        { "1.0.0-beta", { 1, 0, 0 }, false, {} },
        { "-1.5.0", { -1, 5, 0 }, false, {} },
        { "1.0. 1", { 1, 0, 1 }, false, {} },
    };

    for (const auto& c : cases)
    {
        const PluginVersion version (c.text);
        // The extra parentheses keep the braced initializer's commas from splitting the macro's
        // arguments.
        EXPECT_EQ ((VersionTriple { version.major, version.minor, version.build }), c.lenient) << c.text;

        auto strict = untouched;
        EXPECT_EQ (PluginLatestVersionChecker::parseVersion (c.text, strict), c.strictAccepts) << c.text;
        EXPECT_EQ (strict, c.strictAccepts ? c.strict : untouched) << c.text;
    }
}

// A later field decides only when all earlier ones are equal, so 2.0.0 is newer than 1.99.99.
// Fields compare as signed numbers, so -1.5.5 is not newer than 0.0.0, and 1.0.-1 is older than
// 1.0.0.
TEST (VersionRules, NewerComparesFieldByFieldSigned)
{
    struct Case { VersionTriple candidate, reference; bool newer; };

    const Case cases[] {
        { { 1, 10, 0 }, { 1, 9, 9 }, true },
        { { 1, 0, 0 }, { 1, 0, 0 }, false },
        { { 0, 9, 9 }, { 1, 0, 0 }, false },
        { { 1, 0, 1 }, { 1, 0, 0 }, true },
        { { 2, 0, 0 }, { 1, 99, 99 }, true },
        { { -1, 5, 5 }, { 0, 0, 0 }, false },
        { { 1, 0, -1 }, { 1, 0, 0 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginLatestVersionChecker::isNewerVersion (c.candidate, c.reference), c.newer)
            << c.candidate.major << "." << c.candidate.minor << "." << c.candidate.build;
}

// Reading skips leading spaces and a plus sign and stops at the first non-digit, so "1.5e3" gives
// 1. No digits give 0, and values past 64 bits are clamped to the int64 limits.
TEST (VersionRules, SizeReadsAsSixtyFourBitNumber)
{
    struct Case { const char* text; juce::int64 value; };

    const Case cases[] {
        { "12345", 12345 },
        { "  +42abc", 42 },
        { "-3", -3 },
        { "abc", 0 },
        { "", 0 },
        { "5000000000", 5000000000LL },
        { "99999999999999999999999", std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999999", std::numeric_limits<juce::int64>::min() },
        { "1.5e3", 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginVersion::readNumber (c.text), c.value) << c.text;

    // The reply's "size" is read from its text, so a JSON number and a JSON string of
    // digits give the same value.
    const auto reply = juce::JSON::parse (R"({ "a": 5000000000, "b": "5000000000" })");
    EXPECT_EQ (PluginVersion::readNumber (reply["a"].toString()), 5000000000LL);
    EXPECT_EQ (PluginVersion::readNumber (reply["b"].toString()), 5000000000LL);
}

TEST (VersionRules, TheRunningVersionIsTheProjectsVersion)
{
    // The three macros are the project's version from the build; the checker and PluginVersion
    // must both report them.
    const VersionTriple project { KESTRELON_PROJECT_VERSION_MAJOR, KESTRELON_PROJECT_VERSION_MINOR, KESTRELON_PROJECT_VERSION_PATCH };
    EXPECT_EQ (PluginLatestVersionChecker::getCurrentVersion(), project);

    const auto version = PluginVersion::ofRunningProgram();
    EXPECT_EQ ((VersionTriple { version.major, version.minor, version.build }), project);
}

TEST (VersionRules, NamesAndSystemKey)
{
    // The expected name is fixed, so this test expects to run on Linux.
    EXPECT_EQ (PluginLatestVersionChecker::getOperatingSystemName(), "Linux");

    const PluginVersion version ("1.0.0");
    EXPECT_EQ (version.productName, "Kestrelon");
}
} // namespace

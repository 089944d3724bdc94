#include "platform/SafeJsonReader.h"

#include <gtest/gtest.h>

namespace
{
using cmn::SafeJsonReader;

struct JsonCase
{
    const char* what;
    juce::String text;
    bool accepted;
};

std::ostream& operator<< (std::ostream& os, const JsonCase& c)   { return os << c.what; }

class SafeJsonReaderInput : public ::testing::TestWithParam<JsonCase> {};

TEST_P (SafeJsonReaderInput, ParsesPlainRepliesAndRefusesWhatWouldOverflow)
{
    const auto& c = GetParam();
    EXPECT_EQ (! SafeJsonReader::parse (c.text).isVoid(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P (Table, SafeJsonReaderInput, ::testing::Values (
    JsonCase { "text beyond ASCII", juce::String (juce::CharPointer_UTF8 ("{ \"notes\": \"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB8\" }")), true },
    JsonCase { "a version document", R"({ "Linux": { "version": "1.0.1", "size": 1234567, "url": "u" } })", true },
    JsonCase { "nesting at the limit", juce::String::repeatedString ("[", 32) + juce::String::repeatedString ("]", 32), true },
    JsonCase { "brackets and digits inside strings", "{ \"a\": \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[ 12345678901234567890 \\\" [\" }", true },
    JsonCase { "eighteen digits", "{ \"size\": 123456789012345678 }", true },
    JsonCase { "nesting past the limit", juce::String::repeatedString ("[", 33) + juce::String::repeatedString ("]", 33), false },
    JsonCase { "a reply of nothing but opening brackets", juce::String::repeatedString ("[", 65536), false },
    JsonCase { "objects past the limit", juce::String::repeatedString ("{\"a\":", 40), false },
    JsonCase { "exponents of four digits", "[ 1e1000, 2.5E-0001, 3e+12 ]", true },
    JsonCase { "an exponent of ten digits", "{ \"size\": 1e8202495575 }", false },
    JsonCase { "a signed exponent of five digits", "[ 0.5e-99999 ]", false },
    JsonCase { "nineteen digits", "{ \"size\": 5888888888888888888 }", false },
    JsonCase { "not JSON", "{ \"Linux\": ", false },
    JsonCase { "a minus sign before a string (the parser reads a number there)",
               "{ \"version\":-\"9999999999999999999999.1\" }", false },
    JsonCase { "single quotes", "{ 'Linux': 1 }", false },
    JsonCase { "text after the document", "{ } x", false },
    JsonCase { "a control character in a string", "[ \"a\tb\" ]", false },
    JsonCase { "bytes that are no UTF-8", juce::String::fromUTF8 ("{ \"a\": \"\xFF\xFF\xFF", 10), false },
    JsonCase { "bytes the parser's white space skipping steps over",
               juce::String::fromUTF8 ("{ \"size\": \xED\xED\xED \"1\" }", 19), false },
    JsonCase { "stray continuation bytes the parser reads as digits",
               juce::String::fromUTF8 ("[ 2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2 ]", 23), false }));

TEST (SafeJsonReader, ReadsTheValues)
{
    const auto reply = SafeJsonReader::parse (R"({ "Linux": { "version": "1.0.1", "size": 1234567 } })");
    EXPECT_EQ (reply["Linux"]["version"].toString(), "1.0.1");
    EXPECT_EQ ((juce::int64) reply["Linux"]["size"], 1234567);
}
} // namespace

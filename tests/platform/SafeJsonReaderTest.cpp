/*
 * Tests cmn::SafeJsonReader::parse, which returns a void var for any reply it refuses. A
 * parameterised table pairs reply bytes with whether they are accepted and, when a path is given,
 * the expected text at that path. Further tests check the refusal reason reported through an
 * out-parameter, which number types come back, that the size cap counts bytes, and that limits can
 * be passed in.
 */
#include "platform/SafeJsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using cmn::SafeJsonReader;

// Builds the expected text from UTF-8 bytes, so it can be compared with what the reader decodes.
juce::String utf8 (const char* text)    { return juce::String (juce::CharPointer_UTF8 (text)); }

// Builds inputs too long to write out as literals, such as forty nested objects.
std::string repeated (const std::string& text, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

struct JsonCase
{
    const char* what;
    std::string text;     ///< the bytes of the reply
    // True when parse must return something other than void.
    bool accepted;
    const char* path = nullptr;     ///< members separated by "/", checked when given
    juce::String expected = {};     ///< the text of the value at the path
};

std::ostream& operator<< (std::ostream& os, const JsonCase& c)   { return os << c.what; }

// Steps down one member for each part of the path, so "Linux/size" reads value["Linux"]["size"].
juce::var valueAt (juce::var value, const juce::String& path)
{
    for (const auto& name : juce::StringArray::fromTokens (path, "/", {}))
        value = value[juce::Identifier (name)];

    return value;
}

class SafeJsonReaderInput : public ::testing::TestWithParam<JsonCase> {};

// The acceptance check is fatal, so a mismatch stops before the path is looked up in a value of
// the wrong kind.
TEST_P (SafeJsonReaderInput, ReadsEveryDocumentAndRefusesWhatIsNone)
{
    const auto& c = GetParam();
    const auto value = SafeJsonReader::parse (c.text.data(), c.text.size());
    ASSERT_EQ (! value.isVoid(), c.accepted);

    if (c.path != nullptr)
    {
        EXPECT_EQ (valueAt (value, c.path).toString(), c.expected);
    }
}

// What Python's json.dumps writes with its defaults: every character beyond ASCII
// escaped, an emoji as a surrogate pair, ", " and ": " between the parts.
const char* const pythonDocument =
    R"({"generated_ns": 1700000000000000000, "Linux": {"version": "1.0.1", )"
    R"("notes": "Caf\u00e9 \u2014 a warmer bass \ud83c\udfb8\ud83d\ude00", )"
    R"("url": "https://www.vexmora.example/K\u00e9strelon-1.0.1.run", "size": 1234567}})";

// One well-formed member, placed beside odd members so that a case shows the reader got past the
// odd part and still reached the entry.
const std::string entry (R"("Linux": { "version": "1.0.1", "url": "https://www.vexmora.example/k.run" })");

INSTANTIATE_TEST_SUITE_P (Table, SafeJsonReaderInput, ::testing::Values (
    JsonCase { "text beyond ASCII", "{ \"notes\": \"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB8\" }", true,
               "notes", utf8 ("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB8") },
    JsonCase { "a version document", R"({ "Linux": { "version": "1.0.1", "size": 1234567, "url": "u" } })", true,
               "Linux/size", "1234567" },
    JsonCase { "nesting at the limit", std::string (32, '[') + std::string (32, ']'), true },
    JsonCase { "brackets and digits inside strings", "{ \"a\": \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[ 12345678901234567890 \\\" [\" }", true,
               "a", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[ 12345678901234567890 \" [" },
    JsonCase { "eighteen digits", "{ \"size\": 123456789012345678 }", true, "size", "123456789012345678" },
    JsonCase { "nineteen digits", "{ \"size\": 5888888888888888888 }", true, "size", "5888888888888888888" },
    JsonCase { "a timestamp of nineteen digits beside the entry", "{ \"generated_ns\": 1700000000000000000, " + entry + " }", true,
               "Linux/version", "1.0.1" },
    JsonCase { "twenty-five digits", "{ \"n\": -1234567890123456789012345, " + entry + " }", true, "Linux/version", "1.0.1" },
    JsonCase { "exponents", "[ 1e308, 2.5E-0001, 3e+12, 1e-400 ]", true },
    JsonCase { "an exponent of ten digits below 0", "{ \"size\": 1e-8202495575, " + entry + " }", true, "Linux/version", "1.0.1" },
    JsonCase { "a byte-order mark before the document", "\xEF\xBB\xBF{ " + entry + " }", true, "Linux/version", "1.0.1" },
    JsonCase { "an empty key", "{ \"\": 1, " + entry + ", \"\": { \"\": [] } }", true, "Linux/version", "1.0.1" },
    JsonCase { "\\u0000 inside a text", R"({ "notes": "a\u0000b" })", true, "notes", utf8 ("a\xEF\xBF\xBD" "b") },
    JsonCase { "\\u0000 inside a key", "{ \"a\\u0000\": 1, " + entry + " }", true, "Linux/version", "1.0.1" },
    JsonCase { "an escaped surrogate pair", R"({ "notes": "\ud83d\ude00" })", true, "notes", utf8 ("\xF0\x9F\x98\x80") },
    JsonCase { "a document by Python's json.dumps", pythonDocument, true,
               "Linux/notes", utf8 ("Caf\xC3\xA9 \xE2\x80\x94 a warmer bass \xF0\x9F\x8E\xB8\xF0\x9F\x98\x80") },
    JsonCase { "an escaped address from Python's json.dumps", pythonDocument, true,
               "Linux/url", utf8 ("https://www.vexmora.example/K\xC3\xA9strelon-1.0.1.run") },
    JsonCase { "the timestamp from Python's json.dumps", pythonDocument, true, "generated_ns", "1700000000000000000" },
    JsonCase { "the same name twice: the last counts", R"({ "a": 1, "a": 2 })", true, "a", "2" },

    JsonCase { "nothing", "", false },
    JsonCase { "a number beyond the range of a double", "[ 1e309 ]", false },
    JsonCase { "an exponent of ten digits", "{ \"size\": 1e8202495575, " + entry + " }", false },
    JsonCase { "a byte-order mark alone", "\xEF\xBB\xBF", false },
    JsonCase { "nesting past the limit", std::string (33, '[') + std::string (33, ']'), false },
    JsonCase { "a reply of nothing but opening brackets", std::string (65536, '['), false },
    JsonCase { "objects past the limit", repeated ("{\"a\":", 40), false },
    JsonCase { "not JSON", "{ \"Linux\": ", false },
    JsonCase { "a minus sign before a string", "{ \"version\":-\"9999999999999999999999.1\" }", false },
    JsonCase { "single quotes", "{ 'Linux': 1 }", false },
    JsonCase { "text after the document", "{ } x", false },
    JsonCase { "a NUL byte and junk after the document", "{ " + entry + std::string (" }\0junk", 7), false },
    JsonCase { "a NUL byte between the tokens", std::string ("[ 1,\0 2 ]", 9), false },
    JsonCase { "a NUL byte inside a string", std::string ("[ \"a\0b\" ]", 9), false },
    JsonCase { "a second document", "{ } { }", false },
    JsonCase { "a control character in a string", "[ \"a\tb\" ]", false },
    JsonCase { "a lone escaped surrogate (no character)", R"([ "\ud83d" ])", false },
    JsonCase { "bytes that are no UTF-8", "{ \"a\": \"\xFF\xFF\xFF\" }", false },
    JsonCase { "bytes between the tokens", "{ \"size\": \xED\xED\xED \"1\" }", false },
    JsonCase { "stray continuation bytes after a digit",
               "[ 2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2 ]", false }));

// Checks the reason parse writes to its last argument. A cap overrun gives tooLong, bad byte
// sequences give notUtf8 even where the rest is valid JSON, and deep nesting gives tooDeep. The
// other refused cases here, a cut document and a NUL after a document, give notJson.
TEST (SafeJsonReader, TellsWhyItRefused)
{
    using Refusal = SafeJsonReader::Refusal;
    struct Case { const char* what; std::string text; Refusal refusal; };

    const Case cases[] {
        { "a document", "{ " + entry + " }", Refusal::none },
        { "longer than the cap", "[ " + std::string (70000, ' ') + " ]", Refusal::tooLong },
        { "Latin-1 text", "{ \"notes\": \"Caf\xE9\" }", Refusal::notUtf8 },
        { "an overlong form", "{ \"a\": \"\xC0\xAF\" }", Refusal::notUtf8 },
        { "a surrogate in UTF-8", "{ \"a\": \"\xED\xA0\x80\" }", Refusal::notUtf8 },
        { "a sequence cut at the end", "[ 1 ] \xE2\x82", Refusal::notUtf8 },
        { "nesting past the limit", std::string (33, '[') + std::string (33, ']'), Refusal::tooDeep },
        { "not JSON", "{ \"Linux\": ", Refusal::notJson },
        { "a NUL after the document", "{ }" + std::string (1, '\0'), Refusal::notJson },
    };

    for (const auto& c : cases)
    {
        // Starting from notJson means a case expecting none passes only if parse itself writes
        // none.
        auto refusal = Refusal::notJson;
        // {} gives Limits its default values, the same as calling parse without limits.
        const auto value = SafeJsonReader::parse (c.text.data(), c.text.size(), {}, refusal);
        EXPECT_EQ (refusal, c.refusal) << c.what;
        EXPECT_EQ (value.isVoid(), c.refusal != Refusal::none) << c.what;
    }
}

// Integers that fit in 64 bits come back as integers, so a nineteen-digit timestamp keeps every
// digit. A value past the 64-bit range comes back as a double.
TEST (SafeJsonReader, ReadsNumbersAsTheirTypes)
{
    const auto reply = SafeJsonReader::parse (R"({ "a": 1234567, "b": 1700000000000000000, "c": 18446744073709551616, "d": 2.5 })");
    // Either integer type is accepted, as a small value may be stored in an int.
    EXPECT_TRUE (reply["a"].isInt64() || reply["a"].isInt());
    EXPECT_EQ ((juce::int64) reply["a"], 1234567);
    EXPECT_EQ ((juce::int64) reply["b"], 1700000000000000000);
    EXPECT_TRUE (reply["c"].isDouble());
    EXPECT_DOUBLE_EQ ((double) reply["c"], 18446744073709551616.0);
    EXPECT_DOUBLE_EQ ((double) reply["d"], 2.5);
}

TEST (SafeJsonReader, TheSizeCapCountsBytes)
{
    // A text member padded so that the whole document is exactly the cap.
    const auto document = [] (size_t bytes)
    {
        // The frame is the document with an empty pad, so the padding is the requested total less
        // the frame's length. The pad is ASCII, so characters and bytes are equal.
        const juce::String frame ("{ \"pad\": \"\" }");
        return "{ \"pad\": \"" + juce::String::repeatedString ("p", (int) (bytes - (size_t) frame.length())) + "\" }";
    };

    const SafeJsonReader::Limits limits;
    // Under the default cap, a document of exactly maxBytes is read and one byte more is refused.
    EXPECT_FALSE (SafeJsonReader::parse (document (limits.maxBytes)).isVoid());
    EXPECT_TRUE (SafeJsonReader::parse (document (limits.maxBytes + 1)).isVoid());
    // Limits are given as bytes, then depth. "[ 1 ]" is five bytes, so it is refused under a cap
    // of 4 and read under a cap of 5. "[[ 1 ]]" nests twice, which is past a depth of 1.
    EXPECT_TRUE (SafeJsonReader::parse ("[ 1 ]", { 4, 32 }).isVoid());
    EXPECT_TRUE (SafeJsonReader::parse ("[[ 1 ]]", { 100, 1 }).isVoid());
    EXPECT_FALSE (SafeJsonReader::parse ("[ 1 ]", { 5, 1 }).isVoid());
}
} // namespace

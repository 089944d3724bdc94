/*
 * Tests cmn::SafeXmlReader, which returns nullptr for any document it refuses. A parameterised
 * table writes each accepted tree back on one line and compares it with the expected text.
 * Separate tests probe the exact depth, attribute and size limits, many siblings, and reading from
 * a juce::String. They also cover parseFile, which here refuses a missing path, a folder, a FIFO,
 * an empty file and a file over its cap.
 */
#include "platform/SafeXmlReader.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sys/stat.h>

namespace
{
using cmn::SafeXmlReader;

struct XmlCase
{
    const char* what;
    std::string bytes;
    const char* expected;   // the accepted tree written on one line, or nullptr for refused
};

std::ostream& operator<< (std::ostream& os, const XmlCase& c)   { return os << c.what; }

// Writes the tree without a header and on one line, so each expected tree can be a short literal.
juce::String oneLine (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::string repeated (const std::string& s, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += s;

    return result;
}

// A chain of depth nested a elements; nested (2) is "<a><a></a></a>".
std::string nested (int depth)
{
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

// Builds one empty element with count distinctly named attributes, x0 up to x(count-1), so none is
// refused as repeated.
std::string withAttributes (int count)
{
    std::string element = "<a";

    for (int i = 0; i < count; ++i)
        element += " x" + std::to_string (i) + "=\"\"";

    return element + "/>";
}

// Each entity expands to ten of the one before, so lolz would hold a hundred copies of lol. The
// table expects this document refused, as it does any DOCTYPE.
const std::string billionLaughs =
    "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
    "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
    "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
    "<lolz>&lol3;</lolz>";

class SafeXmlReaderInput : public ::testing::TestWithParam<XmlCase> {};

// An accepted case is compared as rewritten text, so references appear as the writer escapes them;
// &#xE9; comes back as &#233;.
TEST_P (SafeXmlReaderInput, AcceptsPlainDocumentsAndRefusesEverythingElse)
{
    const auto& c = GetParam();
    const auto xml = SafeXmlReader::parse (c.bytes.data(), c.bytes.size());

    if (c.expected == nullptr)
    {
        EXPECT_EQ (xml, nullptr);
    }
    else
    {
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (oneLine (*xml), c.expected);
    }
}

// Among these cases, the limits sit at depth 16 and at 256 attributes, and 17 and 257 are refused.
// CDATA becomes escaped text. Any DOCTYPE, processing instruction after the declaration,
// undeclared entity or repeated attribute makes the whole document refused.
INSTANTIATE_TEST_SUITE_P (Table, SafeXmlReaderInput, ::testing::Values (
    XmlCase { "plain", "<state a=\"1\"><b/></state>", "<state a=\"1\"><b/></state>" },
    XmlCase { "declaration and comment", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><a><!-- d --></a>", "<a/>" },
    XmlCase { "text", "<a>x &amp; y</a>", "<a>x &amp; y</a>" },
    XmlCase { "text around a child", "<a>one<b/>two</a>", "<a>one<b/>two</a>" },
    XmlCase { "whitespace-only text dropped", "<a>\n  <b/>\n  <c/>\n</a>", "<a><b/><c/></a>" },
    XmlCase { "CDATA as text", "<a><![CDATA[<not a tag>]]></a>", "<a>&lt;not a tag&gt;</a>" },
    XmlCase { "character references", "<a v=\"&#x41;&#66;\">&#xE9;</a>", "<a v=\"AB\">&#233;</a>" },
    XmlCase { "UTF-8 byte-order mark", "\xEF\xBB\xBF<a/>", "<a/>" },
    XmlCase { "many children keep their order", "<a><b i=\"1\"/><b i=\"2\"/><b i=\"3\"/></a>", "<a><b i=\"1\"/><b i=\"2\"/><b i=\"3\"/></a>" },
    XmlCase { "processing instruction inside an element", "<state><?x?>t</state>", nullptr },
    XmlCase { "processing instruction after the declaration", "<?xml version=\"1.0\"?><?x y?><a/>", nullptr },
    XmlCase { "cut multi-byte character", "<state>\xF1", nullptr },
    XmlCase { "invalid UTF-8 inside text", "<a>\xF1</a>", nullptr },
    XmlCase { "overlong UTF-8", "<a>\xC0\xAF</a>", nullptr },
    XmlCase { "encoded surrogate", "<a>\xED\xA0\x80</a>", nullptr },
    XmlCase { "cut character reference", "<state>&#x", nullptr },
    XmlCase { "character reference to nothing", "<a>&#0;</a>", nullptr },
    XmlCase { "undeclared entity", "<a>&foo;</a>", nullptr },
    XmlCase { "billion laughs", billionLaughs, nullptr },
    XmlCase { "external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>", nullptr },
    XmlCase { "DOCTYPE alone", "<!DOCTYPE a><a/>", nullptr },
    XmlCase { "repeated attribute", "<PARAM id=\"drive\" value=\"nan\" value=\"nan\"/>", nullptr },
    XmlCase { "too deep", nested (17), nullptr },
    XmlCase { "too many attributes", withAttributes (257), nullptr },
    XmlCase { "unclosed", "<a><b></a>", nullptr },
    XmlCase { "two roots", "<a/><b/>", nullptr },
    XmlCase { "text only", "hello", nullptr },
    XmlCase { "declaration only", "<?xml version=\"1.0\"?>", nullptr },
    XmlCase { "empty", "", nullptr }),
    [] (const auto& caseInfo)
    {
        // Test names allow only letters, digits and underscores, so other characters are dropped
        // and spaces become underscores.
        return juce::String (caseInfo.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                                             .replaceCharacter (' ', '_').toStdString();
    });

// Two cases of the table accept documents too long to write out there.
TEST (SafeXmlReader, AcceptsTheLimitsThemselves)
{
    // Sixteen levels, one below the seventeen that are refused.
    const auto deepest = nested (16);
    EXPECT_NE (SafeXmlReader::parse (deepest.data(), deepest.size()), nullptr);

    const auto widest = withAttributes (256);
    const auto xml = SafeXmlReader::parse (widest.data(), widest.size());
    ASSERT_NE (xml, nullptr);
    // All 256 attributes are kept, not merely accepted.
    EXPECT_EQ (xml->getNumAttributes(), 256);
}

TEST (SafeXmlReader, LimitsCanBeChosen)
{
    const std::string doc = "<a><b><c/></b></a>";
    // The fields are bytes, depth and attributes. This 18-byte document is three deep and has no
    // attribute, so a cap one byte or one level lower refuses it.
    EXPECT_NE (SafeXmlReader::parse (doc.data(), doc.size(), { 18, 3, 0 }), nullptr);
    EXPECT_EQ (SafeXmlReader::parse (doc.data(), doc.size(), { 17, 3, 0 }), nullptr);   // over the size cap
    EXPECT_EQ (SafeXmlReader::parse (doc.data(), doc.size(), { 18, 2, 0 }), nullptr);   // too deep

    const std::string attribute = "<a x=\"1\"/>";
    // A single element fits within depth 1, so the refusal comes from the attribute limit of 0.
    EXPECT_EQ (SafeXmlReader::parse (attribute.data(), attribute.size(), { 100, 1, 0 }), nullptr);
}

TEST (SafeXmlReader, TheDefaultSizeCapIsOneMebibyte)
{
    const auto padded = [] (size_t total)
    {
        std::string doc = "<a>";
        // The seven bytes of the two tags are subtracted, so the document is exactly total bytes
        // long; 1 << 20 is one mebibyte.
        doc += std::string (total - 7, 'x');
        return doc + "</a>";
    };

    const auto atCap = padded (1u << 20);
    const auto overCap = padded ((1u << 20) + 1);
    EXPECT_NE (SafeXmlReader::parse (atCap.data(), atCap.size()), nullptr);
    EXPECT_EQ (SafeXmlReader::parse (overCap.data(), overCap.size()), nullptr);
}

TEST (SafeXmlReader, ManySiblingsAreReadInOrder)
{
    // A document of many small siblings: each is linked in once, in document order.
    const auto doc = "<a>" + repeated ("<b/>", 200000) + "<c/></a>";
    // 200000 empty siblings, then c, so c must be the last child, at index 200000.
    const auto xml = SafeXmlReader::parse (doc.data(), doc.size());

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 200001);
    EXPECT_EQ (xml->getChildElement (200000)->getTagName(), "c");
}

TEST (SafeXmlReader, ReadsStringsAsUtf8)
{
    const auto xml = SafeXmlReader::parse (juce::String (juce::CharPointer_UTF8 ("<a n=\"\xC3\xA9t\xC3\xA9\"/>")));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("n"), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9t\xC3\xA9")));
    // The string overload applies the same rules, and an empty string is refused.
    EXPECT_EQ (SafeXmlReader::parse (juce::String ("<state><?x?>t</state>")), nullptr);
    EXPECT_EQ (SafeXmlReader::parse (juce::String()), nullptr);
}

//==============================================================================
class SafeXmlReaderFile : public kestrelon::test::TemporaryFolderTest {};

TEST_F (SafeXmlReaderFile, ReadsARegularFile)
{
    const auto file = child ("good.xml");
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>"));

    const auto xml = SafeXmlReader::parseFile (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("VALUE")->getStringAttribute ("val"), "1");
}

TEST_F (SafeXmlReaderFile, RefusesWhatIsNoSmallRegularFile)
{
    const auto big = child ("big.xml");
    ASSERT_TRUE (big.replaceWithText ("<a>" + juce::String::repeatedString ("x", 100) + "</a>"));
    // The file is 107 bytes, between the caps of 50 and 200.
    EXPECT_EQ (SafeXmlReader::parseFile (big, { 50, 16, 256 }), nullptr);
    EXPECT_NE (SafeXmlReader::parseFile (big, { 200, 16, 256 }), nullptr);

    EXPECT_EQ (SafeXmlReader::parseFile (child ("missing.xml")), nullptr);
    EXPECT_EQ (SafeXmlReader::parseFile (folder), nullptr);

    // A FIFO with no writer would block a plain open for ever, and one with a writer
    // could feed the reader without end: neither is read.
    const auto fifo = child ("fifo.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (SafeXmlReader::parseFile (fifo), nullptr);

    const auto empty = child ("empty.xml");
    ASSERT_TRUE (empty.create().wasOk());
    // An empty file is refused, just as the empty document is in the table.
    EXPECT_EQ (SafeXmlReader::parseFile (empty), nullptr);
}
} // namespace

#include "platform/SafeXmlReader.h"

#include "platform/DescriptorIo.h"

#include <expat.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

namespace cmn
{
namespace
{
/** Builds the element tree from expat's callbacks and stops the parser at the
    first construct that is refused.

    An element's children are collected while it is open and linked in when it
    closes, from the last to the first: XmlElement keeps a singly-linked list, so
    prepending is the only way to add children without walking the list each time. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, const SafeXmlReader::Limits& limitsToUse)
        : parser (p),
          maxDepth (juce::jmax (1, limitsToUse.maxDepth)),
          maxAttributes (juce::jmax (0, limitsToUse.maxAttributes))
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        XML_SetEntityDeclHandler (parser, entityDecl);
        XML_SetProcessingInstructionHandler (parser, processingInstruction);
        XML_SetDefaultHandler (parser, nullptr);
    }

    std::unique_ptr<juce::XmlElement> takeRoot()
    {
        if (refused || ! open.empty())
            return {};

        return std::move (root);
    }

    bool wasRefused() const noexcept { return refused; }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& self (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    static juce::String utf8 (const XML_Char* s) { return juce::String::fromUTF8 (s); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& b = self (userData);

        if (b.refused)
            return;

        if ((int) b.open.size() >= b.maxDepth || (b.open.empty() && b.root != nullptr))
            return b.refuse();

        // expat has already refused a repeated attribute name.
        int numAttributes = 0;

        for (auto* a = attributes; a != nullptr && a[0] != nullptr; a += 2)
            if (++numAttributes > b.maxAttributes)
                return b.refuse();

        b.flushText();

        auto element = std::make_unique<juce::XmlElement> (utf8 (name));

        for (auto* a = attributes; a != nullptr && a[0] != nullptr; a += 2)
            element->setAttribute (juce::Identifier (utf8 (a[0])), utf8 (a[1]));

        b.open.push_back ({ std::move (element), {} });
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& b = self (userData);

        if (b.refused || b.open.empty())
            return;

        b.flushText();

        auto closed = std::move (b.open.back());
        b.open.pop_back();

        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (b.open.empty())
            b.root = std::move (closed.element);
        else
            b.open.back().children.push_back (std::move (closed.element));
    }

    static void XMLCALL characterData (void* userData, const XML_Char* s, int len)
    {
        auto& b = self (userData);

        if (! b.refused && ! b.open.empty())
            b.text.append (s, (size_t) len);
    }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        self (userData).refuse();
    }

    static void XMLCALL entityDecl (void* userData, const XML_Char*, int, const XML_Char*, int,
                                    const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        self (userData).refuse();
    }

    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        // expat reports the leading <?xml ...?> declaration separately; any other
        // processing instruction is refused.
        self (userData).refuse();
    }

    void flushText()
    {
        if (text.empty() || open.empty())
        {
            text.clear();
            return;
        }

        const auto s = juce::String::fromUTF8 (text.data(), (int) text.size());
        text.clear();

        if (s.containsNonWhitespaceChars())
            open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (s)));
    }

    XML_Parser parser;
    const int maxDepth;
    const int maxAttributes;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<OpenElement> open;
    std::string text;
    bool refused = false;
};

struct ParserDeleter
{
    void operator() (XML_Parser p) const noexcept { XML_ParserFree (p); }
};
} // namespace

std::unique_ptr<juce::XmlElement> SafeXmlReader::parse (const void* data, size_t numBytes, Limits limits)
{
    if (data == nullptr || numBytes == 0 || numBytes > limits.maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    // Never load an external entity or DTD, whatever the document says.
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    TreeBuilder builder (parser.get(), limits);

    const auto status = XML_Parse (parser.get(), static_cast<const char*> (data), (int) numBytes, XML_TRUE);

    if (status != XML_STATUS_OK || builder.wasRefused())
        return {};

    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::parse (const juce::String& text, Limits limits)
{
    const auto utf8 = text.toUTF8();
    return parse (utf8.getAddress(), utf8.sizeInBytes() - 1, limits);
}

std::unique_ptr<juce::XmlElement> SafeXmlReader::parseFile (const juce::File& file, Limits limits)
{
    if (const auto bytes = readFile (file, limits.maxBytes))
        return parse (bytes->data(), bytes->size(), limits);

    return {};
}

std::optional<std::vector<char>> SafeXmlReader::readFile (const juce::File& file, size_t maxBytes)
{
    // Opened without blocking and checked on the open descriptor: only a regular
    // file is read, so a pipe or a device with the right name can neither block
    // the reader nor feed it without end.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return std::nullopt;

    std::vector<char> bytes;
    struct stat info {};

    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (uint64_t) info.st_size <= maxBytes)
    {
        bytes.resize ((size_t) info.st_size + 1);
        bytes.resize (readAllBytes (fd, bytes.data(), bytes.size()));
    }

    ::close (fd);

    // More bytes than the size it had when opened: it changed while being read.
    if (bytes.size() > (size_t) info.st_size || bytes.size() > maxBytes)
        return std::nullopt;

    return bytes;
}
} // namespace cmn

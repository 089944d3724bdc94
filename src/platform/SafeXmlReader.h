#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace cmn
{
/** Reads XML that comes from outside the running program: the settings file, a
    saved state block, a preset file, a reply from a server.

    JUCE's own XmlDocument must never see such bytes: it can hang on a processing
    instruction followed by text and reads past its buffer on a cut-off multi-byte
    character or character reference. This reader parses with expat and builds the
    juce::XmlElement itself. It refuses (returns nullptr for) anything it was not
    made for: a DOCTYPE or any entity declaration (so no entity is ever expanded),
    a processing instruction other than the leading XML declaration, invalid UTF-8,
    an element nested deeper than the limit or carrying more attributes than the
    limit, and input longer than the size cap. The work it does grows in step with
    the input's length, whatever the input.
    Comments are dropped; text and CDATA become text elements as JUCE's parser
    makes them (whitespace-only text is dropped). */
class SafeXmlReader
{
public:
    struct Limits
    {
        size_t maxBytes = 1u << 20; ///< longer input is refused unread
        int maxDepth = 16;          ///< the root element is depth 1
        int maxAttributes = 256;    ///< per element
    };

    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes, Limits limits);
    static std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes) { return parse (data, numBytes, Limits{}); }
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits);
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text) { return parse (text, Limits{}); }

    /** Reads a regular file of at most limits.maxBytes (through SafeFileReader) and
        parses it; a larger file, a directory, a pipe or a device reads as nothing. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, Limits limits);
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file) { return parseFile (file, Limits{}); }
};
} // namespace cmn

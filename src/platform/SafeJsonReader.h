#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** Reads JSON that comes from outside the running program (a server's reply).

    juce::JSON must never see such text: it parses by recursion (a reply of a few
    kilobytes of "[" runs the stack out), reads long numbers into integers that
    overflow, refuses valid documents (a byte-order mark, an empty key, "\u0000")
    and decodes an escaped surrogate pair as two lone surrogates. This reader parses
    with nlohmann-json's SAX parser, which keeps its nesting on a heap stack, and
    builds the juce::var itself.

    It reads every document of RFC 8259 in UTF-8, after an optional byte-order mark,
    within the limits, and refuses (returns a void var for) anything else: text that
    is no JSON or no valid UTF-8, nesting deeper than the limit, input longer than
    the cap, and, as the library does, a number beyond the range of a double (RFC
    8259 leaves that range to the reader) or an escaped lone surrogate (which is no
    character). A NUL byte is refused wherever it stands: the library would take one
    outside a string for the end of the input, and read a document followed by a
    NUL and junk as the document alone. Nothing throws out of it.

    What a juce::var cannot hold is mapped: an integer beyond the 64-bit signed
    range reads as a double, a U+0000 in a text as U+FFFD (a juce::String ends at
    a zero), and a member with an empty name is left out (a juce::Identifier cannot
    be empty). Of members with the same name, the last counts. */
class SafeJsonReader
{
public:
    struct Limits
    {
        size_t maxBytes = 64 * 1024;   ///< longer input is refused unread
        int maxDepth = 32;             ///< arrays and objects inside each other
    };

    /** Why an input was refused. */
    enum class Refusal
    {
        none,       ///< read
        tooLong,    ///< longer than the cap
        notUtf8,    ///< bytes that are no UTF-8
        tooDeep,    ///< nested deeper than the limit
        notJson     ///< any other fault
    };

    /** Reads the input; `refusal` tells why it was refused, or none. */
    static juce::var parse (const void* data, size_t numBytes, Limits limits, Refusal& refusal);

    static juce::var parse (const void* data, size_t numBytes, Limits limits);
    static juce::var parse (const void* data, size_t numBytes)   { return parse (data, numBytes, Limits{}); }
    static juce::var parse (const juce::String& text, Limits limits);
    static juce::var parse (const juce::String& text)            { return parse (text, Limits{}); }
};
} // namespace cmn

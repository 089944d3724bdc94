#include "platform/SafeJsonReader.h"

namespace cmn
{
namespace
{
/** Strict UTF-8: no stray or missing continuation bytes, no overlong forms, no
    surrogates, nothing past U+10FFFF. The framework decodes bytes that break these
    rules in more than one way (a stray continuation byte reads as an ASCII digit,
    and skipping white space steps over bytes that reading would not), so only
    valid text lets a check see the characters its parser sees. */
bool isValidUtf8 (const juce::String& text)
{
    const auto* p = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());

    while (*p != 0)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int extra = 0;
        juce::uint32 value = 0, minimum = 0;

        if ((lead & 0xe0) == 0xc0)      { extra = 1; value = lead & 0x1fu; minimum = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; value = lead & 0x0fu; minimum = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; value = lead & 0x07u; minimum = 0x10000; }
        else                            return false;

        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (*p & 0x3fu);
        }

        if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
    }

    return true;
}
} // namespace

bool SafeJsonReader::isWithinLimits (const juce::String& text, Limits limits)
{
    int depth = 0;
    int digits = 0;
    int exponentDigits = -1;   // counting while inside a number's exponent
    char previous = 0;
    bool inString = false;
    bool escaped = false;

    if (! isValidUtf8 (text))
        return false;

    // Byte by byte: in valid UTF-8 every character that matters here is one ASCII
    // byte, and no byte of a longer character is ASCII.
    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;

            continue;
        }

        const auto isDigit = c >= '0' && c <= '9';
        digits = isDigit ? digits + 1 : 0;

        if (digits > limits.maxDigits)
            return false;

        // The exponent of a number: after an "e" that follows a digit or a point,
        // then an optional sign, digits.
        if ((c == 'e' || c == 'E') && ((previous >= '0' && previous <= '9') || previous == '.'))
            exponentDigits = 0;
        else if (exponentDigits >= 0 && isDigit)
            ++exponentDigits;
        else if (! (exponentDigits == 0 && (c == '+' || c == '-')))
            exponentDigits = -1;

        if (exponentDigits > limits.maxExponentDigits)
            return false;

        previous = c;

        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > limits.maxDepth)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }

    return true;
}

juce::var SafeJsonReader::parse (const juce::String& text, Limits limits)
{
    if (! isWithinLimits (text, limits))
        return {};

    return juce::JSON::parse (text);
}
} // namespace cmn

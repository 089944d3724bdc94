#include "platform/SafeJsonReader.h"

#include <cstring>
#include <limits>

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

/** Checks the JSON syntax (RFC 8259) with the reader's limits, by recursive descent
    that goes no deeper than the nesting limit. The framework's parser reads some
    text that is no JSON in its own way (after a minus sign it takes any character
    as a digit), so a check that only counted would not see what it sees: on text
    that passes here, it reads what JSON says. */
class SyntaxCheck
{
public:
    SyntaxCheck (const char* text, SafeJsonReader::Limits limitsToUse) : p (text), limits (limitsToUse) {}

    bool isValid()
    {
        if (! value (0))
            return false;

        skipSpace();
        return *p == 0;
    }

private:
    static bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    void skipSpace() noexcept
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
    }

    bool value (int depth)
    {
        skipSpace();

        switch (*p)
        {
            case '{':  return container (depth + 1, '}', true);
            case '[':  return container (depth + 1, ']', false);
            case '"':  return string();
            case 't':  return word ("true");
            case 'f':  return word ("false");
            case 'n':  return word ("null");
            default:   return number();
        }
    }

    bool container (int depth, char close, bool isObject)
    {
        if (depth > limits.maxDepth)
            return false;

        ++p;
        skipSpace();

        if (*p == close)
        {
            ++p;
            return true;
        }

        for (;;)
        {
            if (isObject)
            {
                skipSpace();

                if (*p != '"' || ! string())
                    return false;

                skipSpace();

                if (*p++ != ':')
                    return false;
            }

            if (! value (depth))
                return false;

            skipSpace();
            const auto c = *p++;

            if (c == close)
                return true;

            if (c != ',')
                return false;
        }
    }

    bool string()
    {
        ++p;

        for (;;)
        {
            const auto c = (juce::uint8) *p++;

            if (c == '"')
                return true;

            if (c < 0x20)   // a control character, or the end of the text
                return false;

            if (c != '\\')
                continue;

            const auto escaped = *p++;

            if (escaped == 'u')
            {
                for (int i = 0; i < 4; ++i)
                    if (juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) *p++) < 0)
                        return false;
            }
            else if (escaped == 0 || std::strchr ("\"\\/bfnrt", escaped) == nullptr)
            {
                return false;
            }
        }
    }

    bool word (const char* expected)
    {
        for (; *expected != 0; ++expected, ++p)
            if (*p != *expected)
                return false;

        return true;
    }

    /** A run of digits of at least one and at most maxDigits. */
    bool digits (int maxDigits)
    {
        int count = 0;

        for (; isDigit (*p); ++p)
            if (++count > maxDigits)
                return false;

        return count > 0;
    }

    bool number()
    {
        if (*p == '-')
            ++p;

        if (*p == '0')
            ++p;
        else if (! digits (limits.maxDigits))
            return false;

        if (*p == '.')
        {
            ++p;

            if (! digits (std::numeric_limits<int>::max()))
                return false;
        }

        if (*p == 'e' || *p == 'E')
        {
            ++p;

            if (*p == '+' || *p == '-')
                ++p;

            if (! digits (limits.maxExponentDigits))
                return false;
        }

        return true;
    }

    const char* p;
    const SafeJsonReader::Limits limits;
};
} // namespace

bool SafeJsonReader::isWithinLimits (const juce::String& text, Limits limits)
{
    return isValidUtf8 (text) && SyntaxCheck (text.toRawUTF8(), limits).isValid();
}

juce::var SafeJsonReader::parse (const juce::String& text, Limits limits)
{
    if (! isWithinLimits (text, limits))
        return {};

    return juce::JSON::parse (text);
}
} // namespace cmn

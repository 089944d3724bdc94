#include "platform/SafeJsonReader.h"

namespace cmn
{
bool SafeJsonReader::isWithinLimits (const juce::String& text, Limits limits)
{
    int depth = 0;
    int digits = 0;
    bool inString = false;
    bool escaped = false;

    // Byte by byte: every character that matters is ASCII, no byte of a multi-byte
    // character is, and stepping by characters could overrun text that is not valid UTF-8.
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

        digits = (c >= '0' && c <= '9') ? digits + 1 : 0;

        if (digits > limits.maxDigits)
            return false;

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

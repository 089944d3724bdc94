#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace cmn
{
double readNumberText (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();

    // from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
        ++begin;

    double value = 0.0;
    const auto [stop, error] = std::from_chars (begin, end, value);

    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: which one the exponent's sign says.
        const auto numberText = std::string (begin, stop);
        const auto exponent = numberText.find_first_of ("eE");
        const auto tiny = exponent != std::string::npos && exponent + 1 < numberText.size()
                          && numberText[exponent + 1] == '-';
        const auto negative = *begin == '-';
        return tiny ? (negative ? -0.0 : 0.0)
                    : (negative ? -HUGE_VAL : HUGE_VAL);
    }

    return error == std::errc() ? value : 0.0;
}

std::optional<double> readFiniteNumberText (const juce::String& text)
{
    const auto value = readNumberText (text);
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}
} // namespace cmn

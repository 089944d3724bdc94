/*
 * Parses the leading number of a text with std::from_chars, after skipping leading white space and
 * one plus sign.
 */
#include "platform/SafeNumberReader.h"

#include <charconv>
#include <cmath>

namespace cmn
{
std::optional<double> SafeNumberReader::readFinite (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const auto* first = utf8.data();
    const auto* last = first + utf8.size();

    // from_chars takes a minus sign but no plus sign.
    if (first != last && *first == '+')
        ++first;

    double value = 0.0;
    const auto result = std::from_chars (first, last, value, std::chars_format::general);

    // Text with no number at its start reads as 0.
    if (result.ec == std::errc::invalid_argument)
        return 0.0;

    // from_chars accepts "inf" and "nan", so the finiteness check is needed to refuse them; an
    // out-of-range number also gives no value.
    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace cmn

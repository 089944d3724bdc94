#include "platform/SafeJsonReader.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace cmn
{
namespace
{
using Json = nlohmann::json;

/** A text of the document as a juce::String, which ends at its first zero: every
    U+0000 (only an escaped "\u0000" can put one there) becomes U+FFFD. */
juce::String toText (const std::string& utf8)
{
    if (utf8.find ('\0') == std::string::npos)
        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());

    std::string replaced;
    replaced.reserve (utf8.size() + 16);

    for (const auto c : utf8)
    {
        if (c == '\0')
            replaced += "\xef\xbf\xbd";
        else
            replaced += c;
    }

    return juce::String::fromUTF8 (replaced.data(), (int) replaced.size());
}

/** True when the bytes are UTF-8 as RFC 3629 has it: no overlong forms, no
    surrogates, nothing beyond U+10FFFF. */
bool isUtf8 (const unsigned char* p, const unsigned char* end)
{
    while (p < end)
    {
        const auto lead = *p++;

        if (lead < 0x80)
            continue;

        int following = 0;
        unsigned char low = 0x80, high = 0xbf;   // the range of the byte after the lead

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            following = 1;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            following = 2;
            low = lead == 0xe0 ? 0xa0 : low;
            high = lead == 0xed ? 0x9f : high;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            following = 3;
            low = lead == 0xf0 ? 0x90 : low;
            high = lead == 0xf4 ? 0x8f : high;
        }
        else
        {
            return false;
        }

        if (end - p < following || *p < low || *p > high)
            return false;

        for (int i = 1; i < following; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;

        p += following;
    }

    return true;
}

/** Builds the juce::var from the parser's events, without recursion: the arrays
    and objects still open are kept on a stack no deeper than the nesting limit,
    and each is added to its parent when it closes. */
class VarBuilder final : public nlohmann::json_sax<Json>
{
public:
    explicit VarBuilder (int maxDepthToUse) : maxDepth (maxDepthToUse) {}

    juce::var takeResult()      { return std::move (result); }
    bool wentTooDeep() const    { return tooDeep; }

    bool null() override                                        { return add ({}); }
    bool boolean (bool value) override                          { return add (value); }
    bool number_integer (number_integer_t value) override       { return add ((juce::int64) value); }
    bool number_float (number_float_t value, const string_t&) override  { return add (value); }
    bool string (string_t& value) override                      { return add (toText (value)); }
    bool binary (binary_t&) override                            { return false; }   // only binary formats have these

    bool number_unsigned (number_unsigned_t value) override
    {
        if (value <= (number_unsigned_t) std::numeric_limits<juce::int64>::max())
            return add ((juce::int64) value);

        return add ((double) value);
    }

    bool start_object (std::size_t) override    { return open (juce::var (new juce::DynamicObject())); }
    bool start_array (std::size_t) override     { return open (juce::Array<juce::var>()); }
    bool end_object() override                  { return close(); }
    bool end_array() override                   { return close(); }

    bool key (string_t& name) override
    {
        stack.back().key = toText (name);
        return true;
    }

    bool parse_error (std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    struct OpenContainer
    {
        juce::var container;
        juce::String key;   ///< for an object: the name of the member being read
    };

    bool open (juce::var container)
    {
        if ((int) stack.size() >= maxDepth)
        {
            tooDeep = true;
            return false;
        }

        stack.push_back ({ std::move (container), {} });
        return true;
    }

    bool close()
    {
        auto closed = std::move (stack.back().container);
        stack.pop_back();
        return add (std::move (closed));
    }

    bool add (juce::var value)
    {
        if (stack.empty())
        {
            result = std::move (value);
            return true;
        }

        auto& parent = stack.back();

        if (auto* array = parent.container.getArray())
            array->add (std::move (value));
        else if (parent.key.isNotEmpty())
            parent.container.getDynamicObject()->setProperty (parent.key, value);

        return true;
    }

    const int maxDepth;
    std::vector<OpenContainer> stack;
    juce::var result;
    bool tooDeep = false;
};
} // namespace

juce::var SafeJsonReader::parse (const void* data, size_t numBytes, Limits limits, Refusal& refusal)
{
    refusal = Refusal::notJson;

    if (data == nullptr)
        return {};

    if (numBytes > limits.maxBytes)
    {
        refusal = Refusal::tooLong;
        return {};
    }

    const auto* begin = static_cast<const char*> (data);
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (! isUtf8 (bytes, bytes + numBytes))
    {
        refusal = Refusal::notUtf8;
        return {};
    }

    // JSON has no place for a NUL: in a string it has to be escaped.
    if (std::memchr (begin, 0, numBytes) != nullptr)
        return {};

    try
    {
        VarBuilder builder (juce::jmax (1, limits.maxDepth));

        // Strict: nothing but white space may follow the document.
        if (! Json::sax_parse (begin, begin + numBytes, &builder, nlohmann::json::input_format_t::json, true))
        {
            refusal = builder.wentTooDeep() ? Refusal::tooDeep : Refusal::notJson;
            return {};
        }

        refusal = Refusal::none;
        return builder.takeResult();
    }
    catch (...)
    {
        // The builder refuses by returning false and never throws; what is left is
        // running out of memory, which a reply must not turn into an ended program.
        return {};
    }
}

juce::var SafeJsonReader::parse (const void* data, size_t numBytes, Limits limits)
{
    Refusal refusal;
    return parse (data, numBytes, limits, refusal);
}

juce::var SafeJsonReader::parse (const juce::String& text, Limits limits)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}
} // namespace cmn

#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** A version as three signed numbers. */
struct VersionTriple
{
    int major = 0;
    int minor = 0;
    int build = 0;

    bool operator== (const VersionTriple& other) const noexcept
    {
        return major == other.major && minor == other.minor && build == other.build;
    }

    bool operator!= (const VersionTriple& other) const noexcept    { return ! operator== (other); }
};

/** The program's name and its version, parsed from a version text: what the update
    check compares and names the downloaded installer after.

    A value object, built where it is needed and never changed. The version text is
    read leniently: it is split at every "," and ".", the parts are trimmed, empty
    ones dropped, and the first three give major, minor and build (0 where missing). */
class PluginVersion
{
public:
    explicit PluginVersion (const juce::String& versionText);
    virtual ~PluginVersion() = default;

    /** The running program's record, built from the project's version as the build
        gives it (the version the about box and the main menu show). */
    static PluginVersion ofRunningProgram();

    /** Reads one number: leading white space skipped, an optional sign, then decimal
        digits up to the first other character; no digit gives 0, and a value beyond
        the 64-bit range is clamped to it. */
    static juce::int64 readNumber (const juce::String& text) noexcept;

    /** readNumber() clamped to the 32-bit signed range. */
    static int readInt (const juce::String& text) noexcept;

    /** The lenient reading of a version text. */
    static VersionTriple parseLeniently (const juce::String& versionText);

    const juce::String productName;
    const int major;
    const int minor;
    const int build;

private:
    explicit PluginVersion (VersionTriple parsed);
};
} // namespace cmn

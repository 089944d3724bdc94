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

/** The program's identity: its names and its version, parsed from a version text.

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

    const juce::String makerName;
    const juce::String productName;
    const juce::String productNameB;
    const juce::String rightsNotice;
    const juce::String productNameC;
    const juce::String versionText;
    const int major;
    const int minor;
    const int build;
    const juce::String extraText;

private:
    PluginVersion (const juce::String& text, VersionTriple parsed);
};
} // namespace cmn

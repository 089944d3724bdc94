#pragma once

#include <optional>

#include <juce_data_structures/juce_data_structures.h>

namespace cmn
{
/**
    Stands between the settings file and juce::PropertiesFile, so the framework's
    own parser only ever sees a file in the form its own writer makes, and the file
    is only ever replaced whole.

    The file is read through SafeXmlReader. A file it refuses (or one whose root is
    not "PROPERTIES", or a value whose text is XML the reader refuses or that the
    framework's one-line writer cannot write, or anything at the path that is no
    regular file) is renamed aside with ".bad" and the time,
    so the program starts with the defaults and the user's file is kept. An accepted
    file that is not already in the framework's written form is written again in
    that form (atomically), with the same names and values. What a killed write of the
    file left (see AtomicFileWriter::isLeftoverOfGoneWriter) is removed first.
*/
class SettingsFileGuard
{
public:
    enum class Outcome
    {
        absent,     ///< nothing there (or an empty file): the defaults
        accepted,   ///< readable; the framework may load it
        movedAside, ///< refused and renamed to movedTo
        unusable    ///< refused and could not be renamed: it must not be read at all
    };

    struct Result
    {
        Outcome outcome = Outcome::absent;
        juce::File movedTo;
    };

    static Result prepare (const juce::File& settingsFile);

    /** Writes the settings in the framework's form, replacing the file atomically, on
        the calling thread, and marks them saved. The program itself writes through
        SettingsFileWriter, which calls write() on its own thread; the tests and the
        fuzzer call this. A failure leaves the file untouched and says why. */
    static juce::Result save (juce::PropertiesFile& settings);

    /** The same for a copy of the settings' values, from any thread (SettingsFileWriter's). */
    static juce::Result write (const juce::File& file, const juce::StringPairArray& values);

    /** What the player is told when a save failed: the file and the reason. */
    static juce::String describeFailedSave (const juce::File& settingsFile, const juce::Result& result);

    /** The settings file's document for these values, as the framework writes it (a
        value whose text is XML becomes a child element), or nullptr when such a value
        is XML the safe reader refuses or the one-line writer cannot write. */
    static std::unique_ptr<juce::XmlElement> createDocument (const juce::StringPairArray& values);

    /** The values of a settings file's tree as the framework loads them, or nothing
        when its root is not "PROPERTIES" or a value cannot be loaded safely. */
    static std::optional<juce::StringPairArray> readValues (const juce::XmlElement& fileTree);

    /** The name a refused file is given: "<name>.bad-YYYYMMDD-HHMMSS", with a number
        added when that name is taken. */
    static juce::File asideName (const juce::File& settingsFile, juce::Time when);
};
} // namespace cmn

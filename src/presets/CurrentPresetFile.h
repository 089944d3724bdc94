#pragma once

#include "presets/PresetList.h"

#include <juce_core/juce_core.h>

namespace cmn
{
class PluginProcessor;

/**
    What the program knows of the current preset's file on disk: what it last read
    from the file or wrote to it, kept as a digest of the bytes in the processor's
    currentPresetFileDigest (and so with its state, over a restart), and whether the
    file still holds that, changed outside since, or went.

    The preset manager asks it before a save may write over the file, and tells it of
    every read and write of the current preset's file, so that a save never writes
    over what another program (or another copy of this one) put there.
    Message thread only.
*/
class CurrentPresetFile
{
public:
    CurrentPresetFile (PluginProcessor& processor, PresetList& list);

    /** The file as against what the program last saw in it. */
    enum class OnDisk
    {
        asLastSeen,     ///< it holds what the program last read from it or wrote to it
        changed,        ///< another program wrote it since (or it cannot be read)
        gone            ///< moved, renamed or deleted
    };

    /** Whether the preset's file still holds what the program last saw in it. */
    OnDisk check (const PresetListEntry& entry) const;

    /** Brings back the current preset that a restored state names, by its file first:
        copies of a preset share its uid. When that file is gone, or holds another
        preset now, the first file with the uid is the preset, moved or renamed while
        the program was closed; what the program last saw in its old file counts for it
        as for any file. When the state does not tell what the file held, it takes what
        the file holds now. True when the list's selection must be shown afresh. */
    bool restore();

    /** Reads the preset's file as it is now into its list node and remembers what it
        holds; false when it holds no preset. listChanged tells whether the preset's uid
        or name changed with it. */
    bool readNow (const PresetListEntry& entry, bool& listChanged);

    /** Writes a preset file (see PresetFiles::writePresetFile) and, when it was written,
        remembers what it holds; a failure gives the system's reason. */
    juce::Result write (const juce::XmlElement& element, const juce::File& file, bool replaceExisting);

    /** Writes the processor's current values over the preset's file with its uid and
        name, keeping what else the file holds: its tag, other attributes and elements,
        as a dropped file brings them. As write() otherwise. */
    juce::Result writeValues (const PresetListEntry& entry);

    /** Forgets what the file held: the current preset has no file, or none that reads. */
    void forget();

private:
    PluginProcessor& processor;
    PresetList& presetList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurrentPresetFile)
};
} // namespace cmn

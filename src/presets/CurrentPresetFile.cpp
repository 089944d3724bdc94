/*
 * Keeps the processor's digest of the current preset file's bytes in step with each read and
 * write, and compares the file on disk against that digest. check hashes the file as it is now.
 * restore settles which preset a restored state names and, when the state carried no digest, reads
 * the file to set one. write and writeValues set the digest only after the file was written.
 */
#include "presets/CurrentPresetFile.h"

#include "platform/PathKind.h"
#include "presets/PresetFiles.h"
#include "presets/PresetFolder.h"
#include "processor/PluginProcessor.h"

namespace cmn
{
CurrentPresetFile::CurrentPresetFile (PluginProcessor& processorToUse, PresetList& list)
    : processor (processorToUse),
      presetList (list)
{
}

CurrentPresetFile::OnDisk CurrentPresetFile::check (const PresetListEntry& entry) const
{
    const auto bytes = PresetFiles::readFileBytes (entry.presetFile);

    // A file that cannot be read never matches. It then counts as changed if a regular file still
    // sits at the path, and as gone otherwise.
    if (bytes.has_value() && PresetFiles::createDigest (*bytes) == processor.currentPresetFileDigest)
        return OnDisk::asLastSeen;

    return isRegularFile (entry.presetFile) ? OnDisk::changed : OnDisk::gone;
}

bool CurrentPresetFile::restore()
{
    PresetListEntry entry;
    auto found = presetList.findCurrentPreset (entry);
    auto selectionChanged = false;

    // The state's file is gone or holds another preset now: the uid finds the preset.
    if (! found && processor.currentPresetFile.isNotEmpty())
    {
        // With the stored path cleared, findCurrentPreset searches again without it; the selection
        // counts as changed whether or not that search succeeds.
        processor.currentPresetFile = {};
        selectionChanged = true;
        found = presetList.findCurrentPreset (entry);

        // Found under another file, the old digest is kept and checked against the new file like
        // any other; found nowhere, the digest is dropped.
        if (! found)
            forget();
        else if (entry.presetFile != juce::File())
            processor.currentPresetFile = entry.presetFile.getFullPathName();
    }

    if (found && entry.presetFile != juce::File() && processor.currentPresetFileDigest.isEmpty())
        readNow (entry, selectionChanged);

    return selectionChanged;
}

bool CurrentPresetFile::readNow (const PresetListEntry& entry, bool& listChanged)
{
    const auto bytes = PresetFiles::readFileBytes (entry.presetFile);
    const auto root = bytes.has_value() ? PresetFiles::parsePresetXml (*bytes) : nullptr;

    if (root == nullptr || ! root->hasAttribute (PresetFolder::uidAttribute))
        return false;

    // The refresh comes first in the expression, so it always runs, and an earlier true in
    // listChanged is kept.
    listChanged = presetList.refreshPresetNode (entry.itemId, *root) || listChanged;
    processor.currentPresetFileDigest = PresetFiles::createDigest (*bytes);
    return true;
}

juce::Result CurrentPresetFile::write (const juce::XmlElement& element, const juce::File& file, bool replaceExisting)
{
    const auto written = PresetFiles::writePresetFile (element, file, replaceExisting);

    if (written.wasOk())
        processor.currentPresetFileDigest = PresetFiles::createDigest (PresetFiles::createFileBytes (element));

    return written;
}

juce::Result CurrentPresetFile::writeValues (const PresetListEntry& entry)
{
    auto element = PresetFiles::readPresetXml (entry.presetFile);

    if (element == nullptr)
        element = PresetFolder::createPresetXml (processor, entry.uid, entry.presetName);

    element->setAttribute (PresetFolder::uidAttribute, entry.uid);
    element->setAttribute (PresetFolder::nameAttribute, entry.presetName);
    processor.writeParameterValues (*element);
    return write (*element, entry.presetFile, true);
}

void CurrentPresetFile::forget()
{
    processor.currentPresetFileDigest = {};
}
} // namespace cmn

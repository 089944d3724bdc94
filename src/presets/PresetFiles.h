#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace cmn
{
/** The file-system side of the presets: reading a preset file as untrusted input,
    writing one so that a crash never leaves a half-written file, file names that fit
    the file system, and the folder listing of the scan. */
namespace PresetFiles
{
/** A preset file is read from at most this many bytes... */
constexpr size_t maxFileBytes = 1u << 20;

/** ...and may nest elements at most this deep (a preset is one element). */
constexpr int maxElementDepth = 4;

/** A folder tree is scanned at most this deep below the preset folder. */
constexpr int maxFolderDepth = 16;

/** The longest file name, in bytes, that the presets create (the usual limit of 255
    less room for a "(n)" that makes a taken name unique). */
constexpr int maxFileNameBytes = 240;

/** The root element of a preset file, or null when the file is missing, not a
    regular file, too large, nested too deep, not XML, or declares a DOCTYPE or
    entities. Attributes that only the scan may set are removed from the root and
    from every element inside it. */
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);

/** The bytes a preset file holds at this moment; nothing when it is missing, not a
    regular file, larger than maxFileBytes or cannot be read. */
std::optional<juce::MemoryBlock> readFileBytes (const juce::File& file);

/** A digest of a preset file's bytes (MD5, hexadecimal), to tell whether the file
    changed since they were read or written. */
juce::String createDigest (const juce::MemoryBlock& bytes);

/** The root element of a preset file's bytes, read as readPresetXml reads a file. */
std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::MemoryBlock& bytes);

/** The bytes of a preset file: the XML declaration, an empty line and the element,
    CR LF line ends, attributes wrapped after 60 characters. */
juce::MemoryBlock createFileBytes (const juce::XmlElement& element);

/** Writes a preset file: the element's file bytes, through a temporary file in the
    target's folder (AtomicFileWriter), so the target holds either its old or its new
    content at any moment. With replaceExisting false an existing target is never
    touched and the write fails. A failure gives the system's reason. A temporary
    file's name never ends in the preset extension, so one that a kill left behind is
    never listed; the next save or scan of a "User" folder removes it. Every preset file
    is written here. */
juce::Result writePresetFile (const juce::XmlElement& element, const juce::File& target, bool replaceExisting);

/** Removes a preset file (a link, not what it points to). A file that is gone
    already counts as removed; any other failure gives the system's reason. */
juce::Result removeFile (const juce::File& file);

/** The text without control characters (line breaks, tabs...): how a name is shown
    on one line, and what a file name may hold of it. */
juce::String dropControlCharacters (const juce::String& text);

/** A file-name stem for a display name: the characters file names cannot hold and
    control characters removed, cut on a character boundary so that it fits
    maxFileNameBytes together with the extension. */
juce::String createFileNameStem (const juce::String& displayName, const juce::String& extension);

/** Splits a name that ends in a bracketed number, such as "Bass(7)" or "Bass() "
    (blanks after the bracket are allowed), into the text before the "(" and the
    number (0 for empty brackets). A "(" at the very start does not count, nor does
    a number of more than nine digits. */
bool splitBracketNumber (const juce::String& name, juce::String& base, int& number);

/** A file in the folder named after the display name with the extension that does
    not exist yet: Bass.ext, else Bass(2).ext, Bass(3).ext... (a name that already
    ends in a bracketed number counts on from it). The name is always one entry of
    the folder, whatever characters the display name holds. */
juce::File createNonexistentFile (const juce::File& folder, const juce::String& displayName,
                                  const juce::String& extension);

/** One entry of a folder listing. */
struct FolderEntry
{
    juce::File file;
    bool isDirectory = false;
};

/** The sub-folders and regular files of a folder, in name order (ignoring case,
    then exact; a file by its name without the extension, so "Bass" comes before
    "Bass(1)"), so the order is the same on every file system. A named pipe, a socket
    and a device are left out; a link to a regular file counts as that file. A link
    to a folder is left out, unless followFolderLinks is set: then it counts as the
    folder it leads to, except when that folder holds the listed one (or is it),
    which would list the same folders again and again. Names that are not valid
    UTF-8 are left out. */
std::vector<FolderEntry> listFolder (const juce::File& folder, bool followFolderLinks = false);

/** Removes the temporary files that killed preset saves left in the folder: those of
    a preset file whose writer is gone (see AtomicFileWriter::isLeftoverOfGoneWriter).
    Every save does this in the folder it writes, and the scan in every "User" folder;
    no other folder, and no other name, is touched. */
void removeSaveLeftovers (const juce::File& folder);
} // namespace PresetFiles
} // namespace cmn

#include "presets/PresetFiles.h"

#include "platform/AtomicFileWriter.h"
#include "platform/PathKind.h"
#include "platform/SafeFileReader.h"
#include "platform/SafeXmlReader.h"
#include "presets/PresetFolder.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace cmn::PresetFiles
{
namespace
{
/** Attributes that describe where a preset sits in the list: only the scan sets them. */
const char* const scanAttributes[] = { "itemId", "preset_file", "is_user" };

constexpr int maxNumberedNames = 10000;

bool isValidUtf8 (const char* name)
{
    return juce::CharPointer_UTF8::isValidString (name, std::numeric_limits<int>::max());
}

juce::File childOf (const juce::File& folder, const juce::String& name)
{
    // Built as a path, not through getChildFile, which reads a leading "~" or ".."
    // as a place of its own.
    return juce::File (folder.getFullPathName() + "/" + name);
}

juce::String cutToBytes (const juce::String& text, size_t maxBytes)
{
    auto result = text;

    while (result.getNumBytesAsUTF8() > maxBytes)
        result = result.dropLastCharacters (1);

    return result;
}

/** Removes the scan's attributes from the element and from every element inside it,
    so that nothing a file holds can pose as a node of the list. */
void removeScanAttributes (juce::XmlElement& element)
{
    for (auto* name : scanAttributes)
        element.removeAttribute (name);

    for (auto* child : element.getChildIterator())
        removeScanAttributes (*child);
}

/** What the listing sorts by: a file's name without its extension, so that "Bass"
    comes before "Bass(1)", and a folder's whole name. */
juce::String getSortName (const FolderEntry& entry)
{
    return entry.isDirectory ? entry.file.getFileName() : entry.file.getFileNameWithoutExtension();
}

/** The path with every link and "." or ".." resolved; empty when it cannot be. */
juce::String resolvePath (const juce::File& file)
{
    char resolved[PATH_MAX] {};
    return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved)
                                                                              : juce::String();
}

/** True for a link to a folder that is the folder it stands in, or holds it. */
bool leadsBackUp (const juce::File& link, const juce::File& folder)
{
    const auto target = resolvePath (link);
    const auto here = resolvePath (folder);
    return target.isEmpty() || here.isEmpty() || here == target || here.startsWith (target.trimCharactersAtEnd ("/") + "/");
}

/** Ignoring case, then exact. */
int compareNames (const juce::String& a, const juce::String& b)
{
    const auto ignoringCase = a.compareIgnoreCase (b);
    return ignoringCase != 0 ? ignoringCase : a.compare (b);
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    if (const auto bytes = readFileBytes (file))
        return parsePresetXml (*bytes);

    return {};
}

std::optional<juce::MemoryBlock> readFileBytes (const juce::File& file)
{
    if (const auto bytes = SafeFileReader::read (file, maxFileBytes))
        return juce::MemoryBlock (bytes->data(), bytes->size());

    return std::nullopt;
}

juce::String createDigest (const juce::MemoryBlock& bytes)
{
    return juce::MD5 (bytes).toHexString();
}

std::unique_ptr<juce::XmlElement> parsePresetXml (const juce::MemoryBlock& bytes)
{
    auto root = SafeXmlReader::parse (bytes.getData(), bytes.getSize(), { maxFileBytes, maxElementDepth });

    if (root != nullptr)
        removeScanAttributes (*root);

    return root;
}

juce::MemoryBlock createFileBytes (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

juce::Result writePresetFile (const juce::XmlElement& element, const juce::File& target, bool replaceExisting)
{
    // No preset folder (no home folder): nothing is written, least of all under "/".
    if (target == juce::File())
        return juce::Result::fail ("there is no home folder to keep presets in");

    removeSaveLeftovers (target.getParentDirectory());
    const auto bytes = createFileBytes (element);

    return replaceExisting ? AtomicFileWriter::replace (target, bytes.getData(), bytes.getSize())
                           : AtomicFileWriter::create (target, bytes.getData(), bytes.getSize());
}

juce::Result removeFile (const juce::File& file)
{
    if (::unlink (file.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT)
        return juce::Result::ok();

    return juce::Result::fail (std::strerror (errno));
}

//==============================================================================
juce::String dropControlCharacters (const juce::String& text)
{
    juce::String result;

    for (auto c : text)
        if (c >= 0x20 && c != 0x7f)
            result += c;

    return result;
}

juce::String createFileNameStem (const juce::String& displayName, const juce::String& extension)
{
    const auto legal = juce::File::createLegalFileName (dropControlCharacters (displayName));
    const auto room = (size_t) juce::jmax (0, maxFileNameBytes - (int) extension.getNumBytesAsUTF8());
    return cutToBytes (legal, room);
}

juce::File createNonexistentFile (const juce::File& folder, const juce::String& displayName,
                                  const juce::String& extension)
{
    auto prefix = createFileNameStem (displayName, extension);
    auto file = childOf (folder, prefix + extension);

    if (! pathIsTaken (file))
        return file;

    // Counting on from a bracketed number at the end, as the framework numbers files.
    int number = 1;
    juce::String base;

    if (splitBracketNumber (prefix, base, number))
        prefix = base;

    for (int attempt = 0; attempt < maxNumberedNames; ++attempt)
    {
        file = childOf (folder, prefix + "(" + juce::String (++number) + ")" + extension);

        if (! pathIsTaken (file))
            return file;
    }

    return file;
}

bool splitBracketNumber (const juce::String& name, juce::String& base, int& number)
{
    constexpr int maxDigits = 9;   // so the number and the next one fit an int
    const auto open = name.lastIndexOfChar ('(');
    const auto close = name.lastIndexOfChar (')');

    if (! name.trim().endsWithChar (')') || open <= 0 || close <= open)
        return false;

    const auto digits = name.substring (open + 1, close);

    if (! digits.containsOnly ("0123456789") || digits.length() > maxDigits)
        return false;

    base = name.substring (0, open);
    number = digits.getIntValue();
    return true;
}

//==============================================================================
std::vector<FolderEntry> listFolder (const juce::File& folder, bool followFolderLinks)
{
    std::vector<FolderEntry> entries;
    auto* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return entries;

    while (auto* entry = ::readdir (dir))
    {
        const char* name = entry->d_name;

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! isValidUtf8 (name))
            continue;

        const auto file = childOf (folder, juce::String::fromUTF8 (name));
        const auto kind = getPathKind (file);

        // A link to a folder is followed only where asked, and never back up the
        // tree, so a link loop cannot trap the scan.
        if (kind == PathKind::folder)
            entries.push_back ({ file, true });
        else if ((kind == PathKind::regularFile || kind == PathKind::symbolicLink) && isRegularFile (file))
            entries.push_back ({ file, false });
        else if (kind == PathKind::symbolicLink && followFolderLinks && file.isDirectory() && ! leadsBackUp (file, folder))
            entries.push_back ({ file, true });
    }

    ::closedir (dir);

    std::sort (entries.begin(), entries.end(), [] (const FolderEntry& a, const FolderEntry& b)
    {
        const auto bySortName = compareNames (getSortName (a), getSortName (b));
        return bySortName != 0 ? bySortName < 0 : compareNames (a.file.getFileName(), b.file.getFileName()) < 0;
    });

    return entries;
}

void removeSaveLeftovers (const juce::File& folder)
{
    // Only what a preset save leaves: another program's temporary files stay.
    const auto isPresetSaveLeftover = [] (const juce::String& name)
    {
        return AtomicFileWriter::isLeftoverOfGoneWriter (name)
               && PresetFolder::hasPresetExtension (name.upToLastOccurrenceOf (".tmp-", false, false));
    };

    for (const auto& entry : listFolder (folder))
        if (! entry.isDirectory && isPresetSaveLeftover (entry.file.getFileName()))
            ::unlink (entry.file.getFullPathName().toRawUTF8());
}
} // namespace cmn::PresetFiles

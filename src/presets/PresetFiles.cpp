#include "presets/PresetFiles.h"

#include "platform/SafeXmlReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cmn::PresetFiles
{
namespace
{
const juce::String temporaryPrefix { ".kstl-" };
const juce::String temporarySuffix { ".tmp" };

/** Attributes that describe where a preset sits in the list: only the scan sets them. */
const char* const scanAttributes[] = { "itemId", "preset_file", "is_user" };

constexpr int maxNumberedNames = 10000;

bool writeAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        bytes += written;
        size -= (size_t) written;
    }

    return true;
}

/** Creates a new temporary file in the folder; returns its descriptor, or -1. */
int createTemporaryFile (const juce::File& folder, juce::String& path)
{
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        path = folder.getFullPathName() + "/" + temporaryPrefix
               + juce::String::toHexString (random.nextInt64()) + temporarySuffix;

        const auto fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

/** Flushes the folder's entry list, so a rename inside it survives a power cut. */
void syncFolder (const juce::File& folder)
{
    const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

/** Moves the temporary file onto the target without ever replacing an existing one. */
bool renameWithoutReplacing (const char* from, const char* to)
{
   #ifdef RENAME_NOREPLACE
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;
   #endif

    // A file system without the no-replace rename: a hard link fails on a taken name.
    if (::link (from, to) != 0)
        return false;

    ::unlink (from);
    return true;
}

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
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    auto root = SafeXmlReader::parseFile (file, { maxFileBytes, maxElementDepth });

    if (root != nullptr)
        for (auto* name : scanAttributes)
            root->removeAttribute (name);

    return root;
}

juce::MemoryBlock createFileBytes (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    element.writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

bool writeXmlFileAtomically (const juce::XmlElement& element, const juce::File& target, bool replaceExisting)
{
    const auto bytes = createFileBytes (element);
    const auto folder = target.getParentDirectory();

    juce::String temporaryPath;
    const auto fd = createTemporaryFile (folder, temporaryPath);

    if (fd < 0)
        return false;

    auto written = writeAll (fd, bytes.getData(), bytes.getSize()) && ::fsync (fd) == 0;
    written = (::close (fd) == 0) && written;

    const auto* from = temporaryPath.toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();

    if (written)
        written = replaceExisting ? ::rename (from, to) == 0 : renameWithoutReplacing (from, to);

    if (! written)
    {
        ::unlink (from);
        return false;
    }

    syncFolder (folder);
    return true;
}

bool isTemporaryFileName (const juce::String& fileName)
{
    return fileName.startsWith (temporaryPrefix) && fileName.endsWith (temporarySuffix);
}

//==============================================================================
juce::String createFileNameStem (const juce::String& displayName, const juce::String& extension)
{
    juce::String withoutControls;

    for (auto c : displayName)
        if (c >= 0x20 && c != 0x7f)
            withoutControls += c;

    const auto legal = juce::File::createLegalFileName (withoutControls);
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
    const auto open = prefix.lastIndexOfChar ('(');
    const auto close = prefix.lastIndexOfChar (')');

    if (prefix.trim().endsWithChar (')') && open > 0 && close > open
        && prefix.substring (open + 1, close).containsOnly ("0123456789"))
    {
        number = prefix.substring (open + 1, close).getIntValue();
        prefix = prefix.substring (0, open);
    }

    for (int attempt = 0; attempt < maxNumberedNames; ++attempt)
    {
        file = childOf (folder, prefix + "(" + juce::String (++number) + ")" + extension);

        if (! pathIsTaken (file))
            return file;
    }

    return file;
}

bool pathIsTaken (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

//==============================================================================
std::vector<FolderEntry> listFolder (const juce::File& folder)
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
        const auto* path = file.getFullPathName().toRawUTF8();
        struct stat info {};

        // A folder counts only when it is one itself (lstat): a link to a folder is
        // never followed, so a link loop cannot trap the scan.
        if (::lstat (path, &info) != 0)
            continue;

        if (S_ISDIR (info.st_mode))
            entries.push_back ({ file, true });
        else if ((S_ISREG (info.st_mode) || S_ISLNK (info.st_mode)) && isRegularFile (file))
            entries.push_back ({ file, false });
    }

    ::closedir (dir);

    std::sort (entries.begin(), entries.end(), [] (const FolderEntry& a, const FolderEntry& b)
    {
        const auto nameA = a.file.getFileName();
        const auto nameB = b.file.getFileName();
        const auto ignoringCase = nameA.compareIgnoreCase (nameB);
        return ignoringCase != 0 ? ignoringCase < 0 : nameA.compare (nameB) < 0;
    });

    return entries;
}
} // namespace cmn::PresetFiles

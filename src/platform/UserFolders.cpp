#include "platform/UserFolders.h"

#include "platform/SafeFileReader.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace cmn
{
namespace
{
/** An absolute path from an environment variable, or an empty text. */
juce::String absolutePathFromEnvironment (const char* name)
{
    // A relative value is to be ignored, so a stray setting can never make the
    // program write its files into whatever folder it was started from.
    if (const char* value = std::getenv (name))
    {
        const juce::String path = juce::CharPointer_UTF8 (value);

        if (juce::File::isAbsolutePath (path))
            return path;
    }

    return {};
}

/** The home folder of the account the program runs as, from the system's user
    database; an empty text when it names none or no absolute path. */
juce::String homeOfAccount()
{
    const auto size = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer ((size_t) juce::jmax (16384L, (long) size));
    passwd entry {};
    passwd* found = nullptr;

    if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
         || found->pw_dir == nullptr)
        return {};

    const juce::String path = juce::CharPointer_UTF8 (found->pw_dir);
    return juce::File::isAbsolutePath (path) ? path : juce::String();
}

/** The value of a "NAME=..." line of user-dirs.dirs: quotes removed and a leading
    $HOME replaced; only an absolute path or $HOME-relative one counts. */
juce::String userDirFromConfigFile (const juce::String& name)
{
    // The file is a few lines; anything large is not one. Read as every file from
    // outside is, so a named pipe in its place can't hold up the start and a link to
    // a device can't fill the memory.
    const auto config = getUserConfigFolder();

    if (config == juce::File())
        return {};

    const auto bytes = SafeFileReader::read (config.getChildFile ("user-dirs.dirs"), 64 * 1024);

    if (! bytes.has_value())
        return {};

    juce::StringArray lines;
    lines.addLines (juce::String::createStringFromData (bytes->data(), (int) bytes->size()));

    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trim();

        if (! line.startsWith (name + "="))
            continue;

        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

        if (value.startsWith ("$HOME"))
        {
            const auto home = getUserHomeFolder();

            if (home == juce::File())
                return {};

            value = home.getFullPathName() + value.substring (5);
        }

        if (juce::File::isAbsolutePath (value))
            return value;
    }

    return {};
}
} // namespace

juce::File getUserHomeFolder()
{
    // An empty HOME would otherwise put "~/.config" at the filesystem's root, and a
    // relative one in whatever folder the program was started from.
    auto path = absolutePathFromEnvironment ("HOME");

    if (path.isEmpty())
        path = homeOfAccount();

    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

namespace
{
/** A folder in the home folder; none when there is no home (not "/name"). */
juce::File childOfHome (const char* name)
{
    const auto home = getUserHomeFolder();
    return home != juce::File() ? home.getChildFile (name) : juce::File();
}
} // namespace

juce::File getUserConfigFolder()
{
    const auto path = absolutePathFromEnvironment ("XDG_CONFIG_HOME");
    return path.isNotEmpty() ? juce::File (path) : childOfHome (".config");
}

juce::File getUserDocumentsFolder()
{
    auto path = absolutePathFromEnvironment ("XDG_DOCUMENTS_DIR");

    if (path.isEmpty())
        path = userDirFromConfigFile ("XDG_DOCUMENTS_DIR");

    return path.isNotEmpty() ? juce::File (path) : childOfHome ("Documents");
}
} // namespace cmn

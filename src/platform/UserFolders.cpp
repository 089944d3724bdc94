#include "platform/UserFolders.h"

#include <cstdlib>

namespace cmn
{
juce::File getUserConfigFolder()
{
    // A relative value is to be ignored, so a stray setting can never make the
    // program write its settings into whatever folder it was started from.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
    {
        const juce::String path = juce::CharPointer_UTF8 (configHome);

        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File ("~/.config");
}
} // namespace cmn

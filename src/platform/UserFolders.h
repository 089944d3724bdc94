#pragma once

#include <juce_core/juce_core.h>

namespace cmn
{
/** The user's home folder: $HOME when it names an absolute path, otherwise (unset,
    empty or relative) the home folder of the account in the system's user database;
    none (juce::File()) when neither names one. */
juce::File getUserHomeFolder();

/** The folder that holds the user's application settings: $XDG_CONFIG_HOME when it
    names an absolute path, otherwise .config in the home folder (the XDG
    base-directory rule); none when that is unset and there is no home folder. */
juce::File getUserConfigFolder();

/** The user's documents folder: $XDG_DOCUMENTS_DIR when it names an absolute path,
    else the XDG_DOCUMENTS_DIR line of user-dirs.dirs in the settings folder (with
    $HOME expanded to the home folder), else Documents in the home folder; none when
    there is no home folder to find it in. The folder need not exist yet.
    user-dirs.dirs counts only when it is a regular file of at most 64 KiB. */
juce::File getUserDocumentsFolder();
} // namespace cmn

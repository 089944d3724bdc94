#pragma once

#include "support/ScopedEnvironment.h"

#include <juce_core/juce_core.h>

namespace kestrelon::test
{
/** Sets XDG_DOCUMENTS_DIR to a folder of its own while it lives. */
class ScopedDocumentsDir
{
public:
    ScopedDocumentsDir()  { folder.getFile().createDirectory(); }
    ~ScopedDocumentsDir() { folder.getFile().deleteRecursively (false); }

    juce::File getFile() const { return folder.getFile(); }

private:
    juce::TemporaryFile folder;
    ScopedEnvironmentVariable variable { "XDG_DOCUMENTS_DIR", folder.getFile().getFullPathName().toStdString() };
};
} // namespace kestrelon::test

#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace kestrelon::test
{
/** Sets XDG_DOCUMENTS_DIR to a folder of its own while it lives. */
class ScopedDocumentsDir
{
public:
    juce::File getFile() const { return folder.getFile(); }

private:
    TemporaryFolder folder;
    ScopedEnvironmentVariable variable { "XDG_DOCUMENTS_DIR", folder.getFile().getFullPathName().toStdString() };
};
} // namespace kestrelon::test

#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace kestrelon::test
{
/** A new, empty folder under the system's temporary folder while it lives; it goes
    with everything in it. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "kestrelon-test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder()      { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File& getFile() const noexcept      { return folder; }

private:
    const juce::File folder;
};

/** A test with a folder of its own, which holds nothing when the test starts. */
class TemporaryFolderTest : public ::testing::Test
{
protected:
    void SetUp() override   { ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName(); }

    juce::File child (const juce::String& relativePath) const  { return folder.getChildFile (relativePath); }

private:
    TemporaryFolder temporary;

protected:
    const juce::File& folder = temporary.getFile();
};
} // namespace kestrelon::test

#include "platform/AtomicFileWriter.h"

#include <gtest/gtest.h>

namespace
{
class AtomicFileWriterTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;

    void SetUp() override    { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder.getFile(), false, "*",
                                                                juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }
};

TEST_F (AtomicFileWriterTest, WritesANewFileAndReplacesAnOldOneLeavingNothingElse)
{
    const auto target = folder.getFile().getChildFile ("a.settings");

    ASSERT_TRUE (cmn::AtomicFileWriter::replace (target, juce::String ("first")));
    EXPECT_EQ (target.loadFileAsString(), "first");

    ASSERT_TRUE (cmn::AtomicFileWriter::replace (target, juce::String (juce::CharPointer_UTF8 ("s\xC3\xA9" "cond"))));
    EXPECT_EQ (target.loadFileAsString(), juce::String (juce::CharPointer_UTF8 ("s\xC3\xA9" "cond")));

    ASSERT_TRUE (cmn::AtomicFileWriter::replace (target, nullptr, 0));
    EXPECT_EQ (target.getSize(), 0);

    EXPECT_EQ (namesInFolder(), juce::StringArray ("a.settings"));
}

TEST_F (AtomicFileWriterTest, AFailureLeavesTheTargetAsItWas)
{
    // The target is a folder that holds a file: renaming over it fails.
    const auto target = folder.getFile().getChildFile ("busy");
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());

    EXPECT_FALSE (cmn::AtomicFileWriter::replace (target, juce::String ("text")));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (namesInFolder(), juce::StringArray ("busy"));

    EXPECT_FALSE (cmn::AtomicFileWriter::replace (folder.getFile().getChildFile ("no/such/folder/x"), juce::String ("text")));
}
} // namespace

#include "platform/AtomicFileWriter.h"
#include "platform/PathKind.h"
#include "support/ChildProcesses.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
class AtomicFileWriterTest : public kestrelon::test::TemporaryFolderTest
{
protected:
    static mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }
};

TEST_F (AtomicFileWriterTest, WritesANewFileAndReplacesAnOldOneLeavingNothingElse)
{
    const auto target = folder.getChildFile ("a.settings");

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
    const auto target = folder.getChildFile ("busy");
    ASSERT_TRUE (target.getChildFile ("inside").create().wasOk());

    // It says why, in the system's words.
    const auto overFolder = cmn::AtomicFileWriter::replace (target, juce::String ("text"));
    EXPECT_TRUE (overFolder.failed());
    EXPECT_EQ (overFolder.getErrorMessage(), "Is a directory");
    EXPECT_TRUE (target.isDirectory());
    EXPECT_EQ (namesInFolder(), juce::StringArray ("busy"));

    const auto noFolder = cmn::AtomicFileWriter::replace (folder.getChildFile ("no/such/folder/x"), juce::String ("text"));
    EXPECT_TRUE (noFolder.failed());
    EXPECT_EQ (noFolder.getErrorMessage(), "No such file or directory");
}
//==============================================================================
// The settings file and the presets alike: a link stays a link, the file it names is
// replaced beside itself, the permission bits stay, and a file without any write bit
// is not replaced, even by root.
TEST_F (AtomicFileWriterTest, ALinkStaysTheBitsStayAndAReadOnlyFileIsLeftAlone)
{
    const auto elsewhere = child ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto target = elsewhere.getChildFile ("a.settings");
    ASSERT_TRUE (target.replaceWithText ("first"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);

    const auto link = child ("a.settings");
    ASSERT_EQ (::symlink ("elsewhere/a.settings", link.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (cmn::AtomicFileWriter::replace (link, juce::String ("second")));
    EXPECT_EQ (cmn::getPathKind (link), cmn::PathKind::symbolicLink);
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (modeOf (target), (mode_t) 0600);
    EXPECT_EQ (namesInFolder(), juce::StringArray ("a.settings", "elsewhere"));
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
    const auto readOnly = cmn::AtomicFileWriter::replace (link, juce::String ("third"));
    EXPECT_EQ (readOnly.getErrorMessage(), "it is read-only");
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (modeOf (target), (mode_t) 0444);
}

//==============================================================================
// A save killed between its write and its rename leaves ".NAME.tmp-PID-HEX" behind.
// Only such a name, of a writer that can no longer finish it, is a leftover.
TEST (AtomicFileWriterLeftovers, OnlyTheWritersOwnNamesOfWritersThatAreGone)
{
    const kestrelon::test::RunningChild copyOfThisProgram;
    const kestrelon::test::RunningChild otherProgram ("sleep", "600");
    ASSERT_GT (copyOfThisProgram.getId(), 0);
    ASSERT_GT (otherProgram.getId(), 0);

    const auto gone = juce::String (kestrelon::test::makeGoneProcessId());
    const auto copy = juce::String (copyOfThisProgram.getId());
    const auto other = juce::String (otherProgram.getId());
    const auto self = juce::String (::getpid());

    const std::pair<juce::String, bool> cases[] = {
        { ".Bass.kstl_preset.tmp-" + gone + "-1a2b3c4d5e6f7a8b", true },
        { ".Bass.kstl_preset.tmp-" + gone + "-0", true },
        { ".a.tmp-b.tmp-" + gone + "-f", true },                    // the last mark counts
        { ".Bass.kstl_preset.tmp-" + other + "-ff", true },          // its number now names another program
        { ".Bass.kstl_preset.tmp-" + copy + "-ff", false },          // a running copy may be saving
        { ".Bass.kstl_preset.tmp-" + self + "-ff", false },
        { "Bass.kstl_preset.tmp-" + gone + "-ff", false },           // not hidden
        { ".tmp-" + gone + "-ff", false },                          // no name before the mark
        { ".Bass.kstl_preset.tmp-" + gone + "-FF", false },          // the writer writes lower case
        { ".Bass.kstl_preset.tmp-" + gone + "-", false },
        { ".Bass.kstl_preset.tmp-" + gone, false },
        { ".Bass.kstl_preset.tmp-0" + gone + "-ff", false },
        { ".Bass.kstl_preset.tmp--ff", false },
        { ".Bass.kstl_preset.tmp-" + gone + "-ff.kstl_preset", false },
        { ".Bass.kstl_preset.tmp-" + gone + "-ff-ff", false },
        { ".Bass.kstl_preset.tmp-" + gone + "-10000000000000000", false },
        { ".Bass.kstl_preset.tmp-1234567890-ff", false },
        { ".Bass.kstl_preset.tmp-0-ff", false },
    };

    for (const auto& [name, leftover] : cases)
        EXPECT_EQ (cmn::AtomicFileWriter::isLeftoverOfGoneWriter (name), leftover) << name;
}
} // namespace

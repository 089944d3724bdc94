#include "platform/XdgOpener.h"

#include "support/FakeXdgOpen.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace kestrelon::test;
using cmn::XdgOpener;

// Long enough for any fake to end on the busiest machine: the opener answers as soon
// as it does. Only the fake that keeps running meets the wait, and it keeps running
// whatever the machine's pace.
constexpr int patientWaitMs = 60000;
constexpr int shortWaitMs = 300;

/** The opener with a fake xdg-open (or none) on the PATH. */
class XdgOpenerTest : public ::testing::Test
{
protected:
    FakeXdgOpen fake;
    const juce::File folder { fake.getFolder() };
    const juce::String target { "/tmp/Kestrelon presets" };
};

TEST_F (XdgOpenerTest, AHandlerThatEndsWellOpensAndGetsTheTargetAsItsOneArgument)
{
    const auto argumentFile = folder.getChildFile ("argument");
    ASSERT_TRUE (fake.install ("printf '%s|%s' \"$1\" \"$#\" > '" + argumentFile.getFullPathName() + "'\nexit 0"));

    const juce::String awkward ("/tmp/a b'c\"; $(touch x) `y` *");
    EXPECT_TRUE (XdgOpener (patientWaitMs).openAndWait (awkward).wasOk());
    EXPECT_EQ (argumentFile.loadFileAsString(), awkward + "|1");
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
}

// A watcher holds only its own pipes: one that held the pipes of another opening
// (which a fork in another thread hands it) would keep that opening waiting.
TEST_F (XdgOpenerTest, TheWatchingProcessHoldsNoDescriptorOfTheProgramsBeyondItsOwn)
{
    int pipeOfTheProgram[2];
    ASSERT_EQ (::pipe2 (pipeOfTheProgram, O_CLOEXEC), 0);
    const auto inode = [] (int fd) { struct stat info {}; ::fstat (fd, &info); return (juce::int64) info.st_ino; };
    const auto marker = "pipe:[" + juce::String (inode (pipeOfTheProgram[1])) + "]";

    // The fake's parent is the watching process.
    const auto held = folder.getChildFile ("held");
    ASSERT_TRUE (fake.install ("for fd in /proc/$PPID/fd/*; do /bin/readlink \"$fd\"; done > '" + held.getFullPathName() + "'\nexit 0"));
    EXPECT_TRUE (XdgOpener (patientWaitMs).openAndWait (target).wasOk());

    const auto descriptors = juce::StringArray::fromLines (held.loadFileAsString().trim());
    EXPECT_GT (descriptors.size(), 0);
    EXPECT_FALSE (descriptors.contains (marker)) << descriptors.joinIntoString (" ");
    EXPECT_LE (descriptors.size(), 3 + 2) << descriptors.joinIntoString (" ");

    ::close (pipeOfTheProgram[0]);
    ::close (pipeOfTheProgram[1]);
}

TEST_F (XdgOpenerTest, AHandlerThatFailsIsReported)
{
    ASSERT_TRUE (fake.install ("exit 3"));

    const auto result = XdgOpener (patientWaitMs).openAndWait (target);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("status 3")) << result.getErrorMessage();
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, NoXdgOpenOnThePathIsReported)
{
    const auto result = XdgOpener (patientWaitMs).openAndWait (target);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("could not be started")) << result.getErrorMessage();
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, AnXdgOpenThatCannotBeRunIsReported)
{
    ASSERT_TRUE (fake.install ("exit 0", false));

    EXPECT_FALSE (XdgOpener (patientWaitMs).open (target));
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, AHandlerStillRunningAfterTheWaitHasOpened)
{
    ASSERT_TRUE (fake.install (fake.keepRunning()));

    EXPECT_TRUE (XdgOpener (shortWaitMs).open (target));
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);   // the handler is no child of ours
    EXPECT_TRUE (fake.endKeptFake());
}

TEST_F (XdgOpenerTest, ARefusedTargetStartsNothing)
{
    const auto argumentFile = folder.getChildFile ("argument");
    ASSERT_TRUE (fake.install ("echo \"$1\" > '" + argumentFile.getFullPathName() + "'"));

    EXPECT_FALSE (XdgOpener (patientWaitMs).open ("--help"));
    EXPECT_FALSE (XdgOpener (patientWaitMs).open ("relative/path"));
    EXPECT_FALSE (argumentFile.exists());
}

//==============================================================================
/** Opens in the background and runs the message loop until the answer comes. */
std::optional<juce::Result> openInBackground (XdgOpener& opener, const juce::String& target)
{
    std::optional<juce::Result> answer;
    opener.openInBackground (target, [&answer] (const juce::Result& result) { answer = result; });
    runMessageLoopUntil ([&answer] { return answer.has_value(); }, patientWaitMs);
    return answer;
}

TEST_F (XdgOpenerTest, InTheBackgroundAFailureComesOnTheMessageThread)
{
    ASSERT_TRUE (fake.install ("exit 3"));
    XdgOpener opener (patientWaitMs);

    const auto answer = openInBackground (opener, target);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->getErrorMessage().contains ("status 3")) << answer->getErrorMessage();
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);

    ASSERT_TRUE (fake.remove());
    const auto missing = openInBackground (opener, target);
    ASSERT_TRUE (missing.has_value());
    EXPECT_TRUE (missing->getErrorMessage().contains ("could not be started")) << missing->getErrorMessage();
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, InTheBackgroundAHandlerThatStaysHasOpened)
{
    ASSERT_TRUE (fake.install (fake.keepRunning()));
    XdgOpener opener (shortWaitMs);

    const auto answer = openInBackground (opener, target);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->wasOk()) << answer->getErrorMessage();
    EXPECT_EQ (FakeXdgOpen::countChildProcesses(), 0);
    EXPECT_TRUE (fake.endKeptFake());
}
} // namespace

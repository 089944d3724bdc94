#include "platform/XdgOpener.h"

#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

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

/** The processes whose parent is this program, in any state (a zombie included). */
int countChildProcesses()
{
    int count = 0;
    const auto self = juce::String ((int) ::getpid());

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // /proc/<pid>/stat: "pid (name) state ppid ...", the name may hold blanks.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

        if (fields.size() > 1 && fields[1] == self)
            ++count;
    }

    return count;
}

/** A folder of fake programs that is the whole PATH while the fixture lives. */
class XdgOpenerTest : public ::testing::Test
{
protected:
    /** Installs a fake xdg-open running the script's lines after "#!/bin/sh". */
    void installFake (const juce::String& lines, bool executable = true)
    {
        const auto fake = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\n" + lines + "\n", false, false, "\n"));
        ASSERT_TRUE (fake.setExecutePermission (executable));
    }

    /** Ends a fake that keeps running, once it has written its pid. */
    void endKeptFake()
    {
        const auto pidFile = folder.getChildFile ("pid");
        ASSERT_TRUE (pollUntil ([&] { return pidFile.loadFileAsString().trim().getIntValue() > 0; }, 30000));
        ::kill ((pid_t) pidFile.loadFileAsString().trim().getIntValue(), SIGKILL);
    }

    juce::String keepRunning() const
    {
        return "echo $$ > '" + folder.getChildFile ("pid").getFullPathName() + "'\nexec /bin/sleep 600";
    }

    const juce::TemporaryFile temporary;
    const juce::File folder { temporary.getFile() };
    const juce::File bin { folder.getChildFile ("bin") };
    const bool made = folder.createDirectory() && bin.createDirectory();
    ScopedEnvironmentVariable path { "PATH", bin.getFullPathName().toStdString() };
    const juce::String target { "/tmp/Kestrelon presets" };

    void TearDown() override    { folder.deleteRecursively(); }
};

TEST_F (XdgOpenerTest, AHandlerThatEndsWellOpensAndGetsTheTargetAsItsOneArgument)
{
    const auto argumentFile = folder.getChildFile ("argument");
    installFake ("printf '%s|%s' \"$1\" \"$#\" > '" + argumentFile.getFullPathName() + "'\nexit 0");

    const juce::String awkward ("/tmp/a b'c\"; $(touch x) `y` *");
    EXPECT_TRUE (XdgOpener (patientWaitMs).openAndWait (awkward).wasOk());
    EXPECT_EQ (argumentFile.loadFileAsString(), awkward + "|1");
    EXPECT_EQ (countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, AHandlerThatFailsIsReported)
{
    installFake ("exit 3");

    const auto result = XdgOpener (patientWaitMs).openAndWait (target);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("status 3")) << result.getErrorMessage();
    EXPECT_EQ (countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, NoXdgOpenOnThePathIsReported)
{
    const auto result = XdgOpener (patientWaitMs).openAndWait (target);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("could not be started")) << result.getErrorMessage();
    EXPECT_EQ (countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, AnXdgOpenThatCannotBeRunIsReported)
{
    installFake ("exit 0", false);

    EXPECT_FALSE (XdgOpener (patientWaitMs).open (target));
    EXPECT_EQ (countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, AHandlerStillRunningAfterTheWaitHasOpened)
{
    installFake (keepRunning());

    EXPECT_TRUE (XdgOpener (shortWaitMs).open (target));
    EXPECT_EQ (countChildProcesses(), 0);   // the handler is no child of ours
    endKeptFake();
}

TEST_F (XdgOpenerTest, ARefusedTargetStartsNothing)
{
    const auto argumentFile = folder.getChildFile ("argument");
    installFake ("echo \"$1\" > '" + argumentFile.getFullPathName() + "'");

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
    installFake ("exit 3");
    XdgOpener opener (patientWaitMs);

    const auto answer = openInBackground (opener, target);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->getErrorMessage().contains ("status 3")) << answer->getErrorMessage();
    EXPECT_EQ (countChildProcesses(), 0);

    bin.getChildFile ("xdg-open").deleteFile();
    const auto missing = openInBackground (opener, target);
    ASSERT_TRUE (missing.has_value());
    EXPECT_TRUE (missing->getErrorMessage().contains ("could not be started")) << missing->getErrorMessage();
    EXPECT_EQ (countChildProcesses(), 0);
}

TEST_F (XdgOpenerTest, InTheBackgroundAHandlerThatStaysHasOpened)
{
    installFake (keepRunning());
    XdgOpener opener (shortWaitMs);

    const auto answer = openInBackground (opener, target);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->wasOk()) << answer->getErrorMessage();
    EXPECT_EQ (countChildProcesses(), 0);
    endKeptFake();
}
} // namespace

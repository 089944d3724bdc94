#pragma once

#include "support/MessageLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <csignal>

#include <unistd.h>

namespace kestrelon::test
{
/** While it lives, a private folder is the whole PATH, so the program's opener runs
    the fake xdg-open installed there (or finds none). */
class FakeXdgOpen
{
public:
    FakeXdgOpen()   { bin.createDirectory(); }

    /** Installs a fake xdg-open that runs these lines of sh. */
    bool install (const juce::String& lines, bool executable = true) const
    {
        const auto fake = bin.getChildFile ("xdg-open");
        return fake.replaceWithText ("#!/bin/sh\n" + lines + "\n", false, false, "\n") && fake.setExecutePermission (executable);
    }

    bool remove() const     { return bin.getChildFile ("xdg-open").deleteFile(); }

    /** Lines for a fake that keeps running, as a browser started in the foreground does. */
    juce::String keepRunning() const
    {
        return "echo $$ > '" + pidFile().getFullPathName() + "'\nexec /bin/sleep 600";
    }

    /** Ends the fake that keeps running, once it has told its pid. */
    bool endKeptFake() const
    {
        if (! pollUntil ([this] { return pidFile().loadFileAsString().trim().getIntValue() > 0; }, 30000))
            return false;

        return ::kill ((pid_t) pidFile().loadFileAsString().trim().getIntValue(), SIGKILL) == 0;
    }

    const juce::File& getFolder() const noexcept    { return folder.getFile(); }

    /** The processes whose parent is this program, in any state (a zombie included). */
    static int countChildProcesses()
    {
        int count = 0;
        const auto self = juce::String ((int) ::getpid());

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            // /proc/<pid>/stat: "pid (name) state ppid ...", and the name may hold blanks.
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

            if (fields.size() > 1 && fields[1] == self)
                ++count;
        }

        return count;
    }

private:
    juce::File pidFile() const     { return getFolder().getChildFile ("pid"); }

    const TemporaryFolder folder { "kestrelon-fake-xdg-open" };
    const juce::File bin { getFolder().getChildFile ("bin") };
    ScopedEnvironmentVariable path { "PATH", bin.getFullPathName().toStdString() };
};
} // namespace kestrelon::test

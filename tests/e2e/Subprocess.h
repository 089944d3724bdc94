#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

namespace kestrelon::e2e
{
/**
    A child process started from an argument list (never through a shell), with
    extra environment variables and its output going to a log file. It is
    killed when the object goes, so a failing test leaves nothing running.
*/
class Subprocess
{
public:
    using Environment = std::map<juce::String, juce::String>;

    Subprocess() = default;
    ~Subprocess();

    Subprocess (const Subprocess&) = delete;
    Subprocess& operator= (const Subprocess&) = delete;

    /** Starts the program. `passFd`, when given, is handed to the child as fd 3.
        Returns false (with the reason in the log) when it cannot start. */
    bool start (const juce::StringArray& arguments,
                const Environment& extraEnvironment,
                const juce::File& logFile,
                std::optional<int> passFd = std::nullopt);

    bool isRunning();

    /** Waits for the child to end; its exit code, or 128 + signal when a signal ended it. */
    std::optional<int> waitForExit (int timeoutMilliseconds);

    void sendSignal (int signal);

    /** Asks the child to end (SIGTERM), and ends it (SIGKILL) if it has not
        within the grace time; reaps it either way. */
    void stop (int graceMilliseconds = 3000);

    /** Ends the child at once (SIGKILL) and reaps it. */
    void kill();

    int getPid() const noexcept     { return pid; }

    /** Runs a program to its end and returns what it printed, or nothing when it
        failed or took longer than the time-out. */
    static std::optional<juce::String> run (const juce::StringArray& arguments,
                                            const Environment& extraEnvironment,
                                            int timeoutMilliseconds = 10000);

private:
    int pid = -1;
    std::optional<int> exitCode;
};
} // namespace kestrelon::e2e

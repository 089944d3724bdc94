/*
 * Starts a child program with posix_spawnp from an argument list and tracks it by pid. The child's
 * stdin comes from /dev/null, and its stdout and stderr are both appended to a log file. pid is -1
 * whenever there is no unreaped child. isRunning and kill reap through waitpid and store the
 * decoded status in exitCode, and waitForExit and stop reach it through isRunning. stop escalates
 * from SIGTERM to SIGKILL. run combines start, a timed wait and a temporary log file, and returns
 * the captured text.
 */
#include "Subprocess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrelon::e2e
{
namespace
{
    /** The current environment with the extra variables set over it. */
    std::vector<std::string> makeEnvironment (const Subprocess::Environment& extra)
    {
        std::vector<std::string> result;

        for (auto** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);

            // A variable whose name is also in extra is dropped here and re-added below with the
            // new value, so that no name appears twice.
            if (extra.count (entry.upToFirstOccurrenceOf ("=", false, false)) == 0)
                result.emplace_back (*e);
        }

        for (const auto& [name, value] : extra)
            result.push_back ((name + "=" + value).toStdString());

        return result;
    }

    std::vector<char*> makePointers (std::vector<std::string>& strings)
    {
        // The pointers point into the strings' buffers, so the strings must outlive the spawn and
        // stay unchanged. The trailing nullptr ends the list, as argv and envp require.
        std::vector<char*> pointers;

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
        return pointers;
    }

    int decodeStatus (int status)
    {
        // This follows the shell convention: exit(2) gives 2, and death by SIGTERM (15) gives 143.
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }
} // namespace

Subprocess::~Subprocess()
{
    stop();
}

bool Subprocess::start (const juce::StringArray& arguments,
                        const Environment& extraEnvironment,
                        const juce::File& logFile,
                        std::optional<int> passFd)
{
    // Only one child per object at a time.
    jassert (pid < 0);
    exitCode.reset();

    std::vector<std::string> args;

    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    auto env = makeEnvironment (extraEnvironment);
    auto argPointers = makePointers (args);
    auto envPointers = makePointers (env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // These actions run in the child before exec. stdin comes from /dev/null so the child cannot
    // wait on input, and stdout is appended to the log, which is created if absent.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, logFile.getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    if (passFd.has_value())
        posix_spawn_file_actions_adddup2 (&actions, *passFd, 3);

    // posix_spawnp searches PATH for argPointers[0]. It returns an error number rather than
    // setting errno, which is why result is passed to strerror.
    const auto result = posix_spawnp (&pid, argPointers[0], &actions, nullptr, argPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy (&actions);

    if (result != 0)
    {
        logFile.appendText ("cannot start " + arguments[0] + ": " + juce::String (strerror (result)) + "\n");
        pid = -1;
        return false;
    }

    return true;
}

bool Subprocess::isRunning()
{
    if (pid < 0)
        return false;

    int status = 0;

    // This is a non-blocking reap: the status is collected the first time the child is seen to
    // have ended, and pid is cleared so later calls report it as not running.
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        exitCode = decodeStatus (status);
        pid = -1;
        return false;
    }

    return true;
}

std::optional<int> Subprocess::waitForExit (int timeoutMilliseconds)
{
    // The wait polls every 10 ms. Once the child is reaped it returns exitCode, which is empty if
    // no start succeeded.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (isRunning())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return std::nullopt;

        juce::Thread::sleep (10);
    }

    return exitCode;
}

void Subprocess::sendSignal (int signal)
{
    if (pid > 0)
        ::kill (pid, signal);
}

void Subprocess::stop (int graceMilliseconds)
{
    if (! isRunning())
        return;

    sendSignal (SIGTERM);

    // On timeout the child is still running, so it is killed.
    if (! waitForExit (graceMilliseconds).has_value())
        kill();
}

void Subprocess::kill()
{
    if (pid > 0)
    {
        ::kill (pid, SIGKILL);
        int status = 0;
        ::waitpid (pid, &status, 0);
        // The waitpid above blocks until the child is gone.
        exitCode = decodeStatus (status);
        pid = -1;
    }
}

std::optional<juce::String> Subprocess::run (const juce::StringArray& arguments,
                                             const Environment& extraEnvironment,
                                             int timeoutMilliseconds)
{
    const juce::TemporaryFile output;
    Subprocess process;

    if (! process.start (arguments, extraEnvironment, output.getFile()))
        return std::nullopt;

    const auto code = process.waitForExit (timeoutMilliseconds);

    // A timeout (nullopt) and a nonzero exit both give nothing. After a timeout the destructor
    // stops the child. The returned text includes stderr, since both streams go to the same file.
    if (code != 0)
        return std::nullopt;

    return output.getFile().loadFileAsString();
}
} // namespace kestrelon::e2e

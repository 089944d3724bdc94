#pragma once

#include <csignal>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrelon::test
{
/** The id of a process that has ended and been reaped, so no process has it now
    (ids are handed out in turn, so it stays free for the length of a test). */
inline pid_t makeGoneProcessId()
{
    const auto child = ::fork();

    if (child == 0)
        ::_exit (0);

    int status = 0;
    ::waitpid (child, &status, 0);
    return child;
}

/** A child process that runs until this object goes: a copy of this program that
    waits, or another program. */
class RunningChild
{
public:
    /** A copy of this program. */
    RunningChild()
    {
        id = ::fork();

        if (id == 0)
            for (;;)
                ::pause();
    }

    /** Another program, found on the PATH; it has replaced the copy of this program
        when the constructor returns. */
    RunningChild (const char* program, const char* argument)
    {
        char* const arguments[] = { const_cast<char*> (program), const_cast<char*> (argument), nullptr };

        if (::posix_spawnp (&id, program, nullptr, nullptr, arguments, environ) != 0)
            id = -1;
    }

    ~RunningChild()
    {
        if (id > 0)
        {
            ::kill (id, SIGKILL);
            int status = 0;
            ::waitpid (id, &status, 0);
        }
    }

    pid_t getId() const noexcept    { return id; }

    RunningChild (const RunningChild&) = delete;
    RunningChild& operator= (const RunningChild&) = delete;

private:
    pid_t id = -1;
};
} // namespace kestrelon::test

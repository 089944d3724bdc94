#include "platform/ExternalOpener.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace cmn
{
namespace
{
/** Starts xdg-open in a grandchild, so nothing is left behind as a zombie and the
    program never waits for the handler (a browser may run for hours). */
class XdgOpener final : public ExternalOpener
{
public:
    bool open (const juce::String& target) override
    {
        if (! isAcceptableTarget (target))
            return false;

        // Everything exec needs is built before fork: after it, only
        // async-signal-safe calls are made.
        std::string program ("xdg-open"), argument = target.toStdString();
        char* argv[] { program.data(), argument.data(), nullptr };

        const pid_t child = ::fork();

        if (child < 0)
            return false;

        if (child == 0)
        {
            ::setsid();

            if (::fork() == 0)
            {
                ::execvp (argv[0], argv);
                ::_exit (127);
            }

            ::_exit (0);
        }

        int status = 0;

        while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
};

std::atomic<ExternalOpener*> testOpener { nullptr };
} // namespace

ExternalOpener& ExternalOpener::get()
{
    if (auto* opener = testOpener.load())
        return *opener;

    static XdgOpener xdgOpener;
    return xdgOpener;
}

void ExternalOpener::setForTesting (ExternalOpener* opener) noexcept
{
    testOpener.store (opener);
}

bool ExternalOpener::isAcceptableTarget (const juce::String& target)
{
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

    if (target.startsWithChar ('/'))
        return true;

    const auto lower = target.toLowerCase();
    return (lower.startsWith ("https://") || lower.startsWith ("http://")) && ! target.containsAnyOf (" \t\r\n");
}

bool openExternally (const juce::String& target)
{
    return ExternalOpener::get().open (target);
}
} // namespace cmn

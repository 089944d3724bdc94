#pragma once

#include "support/RunInChildProcess.h"
#include "support/ScopedEnvironment.h"

#include <pwd.h>
#include <unistd.h>

namespace kestrelon::test
{
/** Whether runWithoutHome can run here: it needs root, to become an account the user
    database does not know. */
inline bool canRunWithoutHome()
{
    constexpr uid_t unknownUid = 54321;
    return ::getuid() == 0 && ::getpwuid (unknownUid) == nullptr;
}

/** Runs the function in a child process with no home to be found: HOME and the XDG
    folder variables unset, as an account the user database does not know (as a
    container may run). Returns what the function returned. */
inline std::optional<std::string> runWithoutHome (const std::function<std::string()>& function)
{
    const ScopedEnvironmentVariable home ("HOME", std::nullopt);
    const ScopedEnvironmentVariable configHome ("XDG_CONFIG_HOME", std::nullopt);
    const ScopedEnvironmentVariable documents ("XDG_DOCUMENTS_DIR", std::nullopt);

    return runInChildProcess ([&function]
    {
        constexpr uid_t unknownUid = 54321;
        return ::setuid (unknownUid) == 0 ? function() : std::string ("(could not become another account)");
    });
}
} // namespace kestrelon::test

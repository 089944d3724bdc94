#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kestrelon::test
{
/** Sets (or, with no value, unsets) an environment variable while it lives. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* nameToUse, std::optional<std::string> value) : name (nameToUse)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        apply (value);
    }

    ~ScopedEnvironmentVariable()    { apply (previous); }

    ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

private:
    void apply (const std::optional<std::string>& value)
    {
        if (value)
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

/** Keeps any proxy configured on the machine away from requests to the loopback
    interface while it lives. */
struct ScopedNoProxy
{
    ScopedEnvironmentVariable upper { "NO_PROXY", "127.0.0.1,localhost,::1" };
    ScopedEnvironmentVariable lower { "no_proxy", "127.0.0.1,localhost,::1" };
};
} // namespace kestrelon::test

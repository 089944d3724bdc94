#pragma once

#include <jack/jack.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kestrelon::test
{
/** Runs a program from an argument list to its end; true when it ended with status 0. */
inline bool runQuietly (const std::vector<const char*>& arguments)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    auto argv = arguments;
    argv.push_back (nullptr);
    pid_t pid = -1;
    const auto started = ::posix_spawnp (&pid, argv[0], &actions, nullptr, const_cast<char* const*> (argv.data()), environ) == 0;
    ::posix_spawn_file_actions_destroy (&actions);

    int status = 0;
    return started && ::waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

/**
    A JACK server with the dummy driver under a name of its own, which this process's
    clients use (JACK_DEFAULT_SERVER); never started by a client. Whether it takes
    clients is asked from another process (jack_lsp), so no client of this process
    comes or goes but those of the test.
*/
class JackTestServer
{
public:
    explicit JackTestServer (bool startNow = true)
        : name ("kestrelon-test-" + juce::String (::getpid()))
    {
        ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        ::setenv ("JACK_NO_START_SERVER", "1", 1);

        if (startNow)
            start();
    }

    ~JackTestServer()    { stop(); }

    /** True once it takes clients. */
    bool start()
    {
        const auto* const jackd = "/usr/bin/jackd";
        const std::vector<const char*> arguments { "jackd", "--no-realtime", "-n", name.toRawUTF8(),
                                                    "-d", "dummy", "-r", "48000", "-p", "256", nullptr };

        // It ends with the test's process, however that ends (a sanitizer's report too):
        // a server left running, or killed outright, keeps its place in the JACK
        // library's table of servers, which holds eight.
        const auto parent = ::getpid();
        pid = ::fork();

        if (pid == 0)
        {
            // No server for a test whose process ended before the request took hold.
            if (::prctl (PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
                ::_exit (127);

            const auto devNull = ::open ("/dev/null", O_WRONLY);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
            ::execv (jackd, const_cast<char* const*> (arguments.data()));
            ::_exit (127);
        }

        for (int i = 0; pid > 0 && i < 3000; ++i)
        {
            if (runQuietly ({ "jack_lsp" }))
                return true;

            // A server that could not start (its name taken, the table full) has ended.
            if (int status = 0; ::waitpid (pid, &status, WNOHANG) == pid)
                pid = -1;

            juce::Thread::sleep (20);
        }

        return false;
    }

    /** Ends it as its user would (SIGTERM) and waits until it has gone. */
    void stop()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
    }

    /** Holds it still (SIGSTOP), as a server that hangs, until resume(). */
    void pause()    { ::kill (pid, SIGSTOP); }
    void resume()   { ::kill (pid, SIGCONT); }

    const juce::String name;

private:
    pid_t pid = -1;
};

/**
    A JACK client of the test in this process, with audio ports, that keeps the loudest
    sample each input port had since it was last asked. Close it before its server
    stops: a client of an ended server left open would change what the JACK library
    does for the program's own clients.
*/
class JackTestClient
{
public:
    JackTestClient (const juce::String& clientName, int numInputs, int numOutputs)
    {
        jack_status_t status {};
        client = ::jack_client_open (clientName.toRawUTF8(), JackNoStartServer, &status);

        if (client == nullptr)
            return;

        for (int i = 1; i <= numInputs; ++i)
            inputs.push_back (::jack_port_register (client, ("in_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));

        for (int i = 1; i <= numOutputs; ++i)
            outputs.push_back (::jack_port_register (client, ("out_" + juce::String (i)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));

        loudest = std::vector<std::atomic<float>> (inputs.size());
        ::jack_set_process_callback (client, process, this);
        ::jack_activate (client);
    }

    ~JackTestClient()
    {
        if (client != nullptr)
            ::jack_client_close (client);
    }

    bool isOpen() const noexcept    { return client != nullptr; }

    /** The loudest sample the input had since the last call; cycles counts the cycles
        since then. */
    float takeLoudest (int input)
    {
        cycles.store (0);
        return loudest[(size_t) input].exchange (0.0f);
    }

    int getCyclesSinceTaken() const noexcept    { return cycles.load(); }

    bool connect (const juce::String& from, const juce::String& to) const
    {
        return ::jack_connect (client, from.toRawUTF8(), to.toRawUTF8()) == 0;
    }

    bool disconnect (const juce::String& from, const juce::String& to) const
    {
        return ::jack_disconnect (client, from.toRawUTF8(), to.toRawUTF8()) == 0;
    }

    /** True while a client of that name is on the server, ports or not. */
    bool seesClient (const juce::String& name) const
    {
        auto* uuid = ::jack_get_uuid_for_client_name (client, name.toRawUTF8());

        if (uuid == nullptr)
            return false;

        ::jack_free (uuid);
        return true;
    }

private:
    static int process (jack_nframes_t numFrames, void* arg)
    {
        auto& self = *static_cast<JackTestClient*> (arg);

        for (size_t i = 0; i < self.inputs.size(); ++i)
        {
            const auto* in = static_cast<const float*> (::jack_port_get_buffer (self.inputs[i], numFrames));
            auto level = self.loudest[i].load();

            for (jack_nframes_t s = 0; s < numFrames; ++s)
                level = std::max (level, std::abs (in[s]));

            self.loudest[i].store (level);
        }

        for (auto* port : self.outputs)
            std::fill_n (static_cast<float*> (::jack_port_get_buffer (port, numFrames)), numFrames, 0.25f);

        ++self.cycles;
        return 0;
    }

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> inputs, outputs;
    std::vector<std::atomic<float>> loudest;
    std::atomic<int> cycles { 0 };
};
} // namespace kestrelon::test

#pragma once

#include <jack/jack.h>

#include <juce_core/juce_core.h>

#include <memory>

namespace cmn
{
/**
    The JACK client library, loaded when the program first looks for JACK rather than
    linked: the program then runs with ALSA alone on a system without libjack.

    It is loaded once per object and never unloaded: a thread of the library may still
    run (a client whose closing hangs), and an unloaded library would pull its code
    from under it. The functions are the library's own; a missing one leaves the
    whole library unusable (isLoaded() false).

    What the library reports goes to standard error as "JACK: <text>", but on a thread
    that holds its reports (HeldReports): there the holder decides whether they are
    worth a line of the log. A look for a server that is not running makes the library
    report it several times, every time it looks.
*/
class JackLibrary
{
public:
    /** Loads libjack.so.0 (or libjack.so) and its functions; check isLoaded(). */
    JackLibrary();

    /** The library, shared by everything that may outlive its user (clients being
        closed on another thread). */
    static std::shared_ptr<const JackLibrary> load();

    bool isLoaded() const noexcept      { return loaded; }

    /** Why it is not loaded, in words for the player; empty when it is. */
    const juce::String& getLoadError() const noexcept   { return loadError; }

    /** The player's words for a failed jack_client_open. */
    static juce::String describeOpenFailure (jack_status_t status);

    /** While one lives on a thread, what the library reports on that thread is kept in
        it rather than written out. Not for the library's own threads. */
    class HeldReports
    {
    public:
        HeldReports();
        ~HeldReports();

        /** Writes what was held to the log, each line as "JACK: <text>". */
        void writeToLog() const;

    private:
        friend class JackLibrary;
        juce::StringArray lines;
        HeldReports* const previous;

        JUCE_DECLARE_NON_COPYABLE (HeldReports)
    };

    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_get_client_name) getClientName = nullptr;
    decltype (&::jack_get_uuid_for_client_name) getUuidForClientName = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_deactivate) deactivate = nullptr;
    decltype (&::jack_get_buffer_size) getBufferSize = nullptr;
    decltype (&::jack_get_sample_rate) getSampleRate = nullptr;
    decltype (&::jack_on_info_shutdown) onInfoShutdown = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_set_buffer_size_callback) setBufferSizeCallback = nullptr;
    decltype (&::jack_set_sample_rate_callback) setSampleRateCallback = nullptr;
    decltype (&::jack_set_latency_callback) setLatencyCallback = nullptr;
    decltype (&::jack_set_xrun_callback) setXrunCallback = nullptr;
    decltype (&::jack_set_port_connect_callback) setPortConnectCallback = nullptr;
    decltype (&::jack_port_register) portRegister = nullptr;
    decltype (&::jack_port_get_buffer) portGetBuffer = nullptr;
    decltype (&::jack_port_name) portName = nullptr;
    decltype (&::jack_port_by_id) portById = nullptr;
    decltype (&::jack_port_get_latency_range) portGetLatencyRange = nullptr;
    decltype (&::jack_get_ports) getPorts = nullptr;
    decltype (&::jack_connect) connect = nullptr;
    decltype (&::jack_free) free = nullptr;
    decltype (&::jack_set_error_function) setErrorFunction = nullptr;
    decltype (&::jack_set_info_function) setInfoFunction = nullptr;

private:
    static void report (const char* text);

    bool loaded = false;
    juce::String loadError;

    JUCE_DECLARE_NON_COPYABLE (JackLibrary)
};
} // namespace cmn

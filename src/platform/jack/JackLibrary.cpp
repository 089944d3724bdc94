/*
 * Loads the JACK client library at run time and fills the JackLibrary's function pointers from it
 * by name. It then sends the library's error reports either to the HeldReports innermost on the
 * reporting thread or to standard error. HeldReports objects nest per thread through a
 * thread_local pointer: making one pushes it and destroying it restores the one before. So they
 * must be destroyed in the reverse of the order they were made, on the thread that made them. The
 * handle from dlopen is never closed.
 */
#include "platform/jack/JackLibrary.h"

#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace cmn
{
namespace
{
    void* openLibrary()
    {
        // The versioned name is tried first. RTLD_LOCAL keeps the library's symbols out of the
        // global scope, so they are reached only through dlsym.
        for (const auto* name : { "libjack.so.0", "libjack.so" })
            if (auto* handle = ::dlopen (name, RTLD_LAZY | RTLD_LOCAL))
                return handle;

        return nullptr;
    }

    template <typename Function>
    bool find (void* handle, const char* name, Function& function)
    {
        // dlsym gives a void pointer, which is cast to the member's own pointer type; it is null
        // when the symbol is missing.
        function = reinterpret_cast<Function> (::dlsym (handle, name));
        return function != nullptr;
    }

    // The holder innermost on this thread; null means reports go to standard error.
    thread_local JackLibrary::HeldReports* heldReports = nullptr;

    /** One write, so lines of several threads do not mix; nothing allocated, as the
        library may report from its audio thread. */
    void writeToStandardError (const char* text)
    {
        // The buffer is fixed on the stack, so snprintf cuts longer text to fit 512 bytes,
        // terminator included.
        char line[512];
        const auto length = std::snprintf (line, sizeof (line), "JACK: %s\n", text);

        // A failed write has nowhere else to go.
        if (length > 0 && ::write (STDERR_FILENO, line, juce::jmin ((size_t) length, sizeof (line) - 1)) < 0)
            return;
    }
} // namespace

JackLibrary::JackLibrary()
{
    auto* handle = openLibrary();

    if (handle == nullptr)
    {
        loadError = "The JACK library (libjack.so.0) is not installed";
        return;
    }

    // The && stops at the first missing symbol, so the later pointers stay null and loaded is
    // false.
    loaded = find (handle, "jack_client_open", clientOpen)
          && find (handle, "jack_client_close", clientClose)
          && find (handle, "jack_get_client_name", getClientName)
          && find (handle, "jack_get_uuid_for_client_name", getUuidForClientName)
          && find (handle, "jack_activate", activate)
          && find (handle, "jack_deactivate", deactivate)
          && find (handle, "jack_get_buffer_size", getBufferSize)
          && find (handle, "jack_get_sample_rate", getSampleRate)
          && find (handle, "jack_on_info_shutdown", onInfoShutdown)
          && find (handle, "jack_set_process_callback", setProcessCallback)
          && find (handle, "jack_set_buffer_size_callback", setBufferSizeCallback)
          && find (handle, "jack_set_sample_rate_callback", setSampleRateCallback)
          && find (handle, "jack_set_latency_callback", setLatencyCallback)
          && find (handle, "jack_set_xrun_callback", setXrunCallback)
          && find (handle, "jack_set_port_connect_callback", setPortConnectCallback)
          && find (handle, "jack_port_register", portRegister)
          && find (handle, "jack_port_get_buffer", portGetBuffer)
          && find (handle, "jack_port_name", portName)
          && find (handle, "jack_port_by_id", portById)
          && find (handle, "jack_port_get_latency_range", portGetLatencyRange)
          && find (handle, "jack_get_ports", getPorts)
          && find (handle, "jack_connect", connect)
          && find (handle, "jack_free", free)
          && find (handle, "jack_set_error_function", setErrorFunction)
          && find (handle, "jack_set_info_function", setInfoFunction);

    if (! loaded)
    {
        loadError = "The JACK library (libjack.so.0) is too old for the program";
        return;
    }

    // Errors go to the log, or to whoever holds them on the thread that caused them.
    // The library's notes (what it does step by step) are left out.
    setErrorFunction (report);
    // A lambda that captures nothing converts to the plain function pointer the library expects,
    // so the info reports are simply dropped.
    setInfoFunction ([] (const char*) {});
}

std::shared_ptr<const JackLibrary> JackLibrary::load()
{
    return std::make_shared<const JackLibrary>();
}

void JackLibrary::report (const char* text)
{
    // A null text is ignored.
    if (text == nullptr)
        return;

    if (heldReports != nullptr)
        heldReports->lines.add (juce::String::fromUTF8 (text).trimEnd());
    else
        writeToStandardError (text);
}

JackLibrary::HeldReports::HeldReports()
    : previous (std::exchange (heldReports, this))
{
}

JackLibrary::HeldReports::~HeldReports()
{
    heldReports = previous;
}

void JackLibrary::HeldReports::writeToLog() const
{
    for (const auto& line : lines)
        juce::Logger::writeToLog ("JACK: " + line);
}

juce::String JackLibrary::describeOpenFailure (jack_status_t status)
{
    // The bits are tested in this order and the first one set wins: a status with both
    // JackServerFailed and JackServerError reads "No JACK server is running". A status with none
    // of these bits falls through to the last line, which shows its value in hex.
    if ((status & JackServerFailed) != 0)
        return "No JACK server is running";

    if ((status & JackServerError) != 0)
        return "The JACK server did not answer the program";

    if ((status & JackVersionError) != 0)
        return "The JACK server speaks another version of JACK than the program's library";

    if ((status & JackShmFailure) != 0)
        return "The JACK server's shared memory could not be reached";

    if ((status & JackClientZombie) != 0)
        return "The JACK server has dropped the program";

    return "The JACK server refused the program (status " + juce::String::toHexString ((int) status) + ")";
}
} // namespace cmn

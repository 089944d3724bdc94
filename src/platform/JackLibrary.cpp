/*
 * Loads the JACK library at run time instead of linking it, so the program starts even where JACK
 * is absent. The constructor opens the shared object, looks up each function the program uses into
 * its own member pointer, and records in loaded and loadError whether that worked and why not.
 * describeOpenFailure turns the status bits that a failed client open reports into a sentence for
 * the player.
 */
#include "platform/JackLibrary.h"

#include <dlfcn.h>

namespace cmn
{
namespace
{
    void* openLibrary()
    {
        // The versioned name is tried first and the first that opens is used; RTLD_LOCAL keeps the
        // library's symbols out of the global namespace.
        for (const auto* name : { "libjack.so.0", "libjack.so" })
            if (auto* handle = ::dlopen (name, RTLD_LAZY | RTLD_LOCAL))
                return handle;

        return nullptr;
    }

    template <typename Function>
    bool find (void* handle, const char* name, Function& function)
    {
        // dlsym returns void*, so the pointer is cast to the member's own function type; a null
        // result means the symbol is not in the library.
        function = reinterpret_cast<Function> (::dlsym (handle, name));
        return function != nullptr;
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

    // The && chain stops at the first missing symbol, so one absent function leaves loaded false
    // and the pointers after it unset.
    loaded = find (handle, "jack_client_open", clientOpen)
          && find (handle, "jack_client_close", clientClose)
          && find (handle, "jack_activate", activate)
          && find (handle, "jack_deactivate", deactivate)
          && find (handle, "jack_get_buffer_size", getBufferSize)
          && find (handle, "jack_get_sample_rate", getSampleRate)
          && find (handle, "jack_on_info_shutdown", onInfoShutdown)
          && find (handle, "jack_set_process_callback", setProcessCallback)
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

    // Any unset pointer makes the whole library unusable, so none of its functions may be called
    // once this is false.
    if (! loaded)
    {
        loadError = "The JACK library (libjack.so.0) is too old for the program";
        return;
    }

    // The library prints every failed attempt to reach a server, which the program makes
    // every time it looks for one that is not running; what matters is said to the player.
    setErrorFunction ([] (const char*) {});
    setInfoFunction ([] (const char*) {});
}

std::shared_ptr<const JackLibrary> JackLibrary::load()
{
    // A failed load still yields an object; callers check it, and its error text says why.
    return std::make_shared<const JackLibrary>();
}

juce::String JackLibrary::describeOpenFailure (jack_status_t status)
{
    // The bits are checked in this order and the first one set decides, so a status with both
    // JackServerFailed and JackServerError reads as no server running.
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

    // Any other bit falls through to here; a status of 0x21, for example, shows as "(status 21)".
    return "The JACK server refused the program (status " + juce::String::toHexString ((int) status) + ")";
}
} // namespace cmn

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>
#include <stdlib.h>

namespace
{
// JUCE installs its lenient X error handler only inside a stand-alone application.
// A test program is not one, so Xlib's default handler would end the process on
// harmless errors, such as a window asking for WM_STATE on an Xvfb without a
// window manager. Behave as the application does: ignore them.
void ignoreXErrors()
{
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
    }
}
/** Points the documents folder at a private folder for the whole run, so editors made
    by the tests keep their preset folders out of the user's own documents. */
class ScopedDocumentsFolder
{
public:
    ScopedDocumentsFolder()
    {
        char pattern[] = "/tmp/kestrelon-documents-XXXXXX";

        if (::mkdtemp (pattern) != nullptr)
        {
            folder = juce::File (pattern);
            ::setenv ("XDG_DOCUMENTS_DIR", pattern, 1);
        }
    }

    ~ScopedDocumentsFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively (false);
    }

private:
    juce::File folder;
};
} // namespace

// Every test program runs with JUCE initialised and a message manager on the
// main thread, so components, timers and async updates work as in the app.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ignoreXErrors();
    ScopedDocumentsFolder documentsFolder;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

#include "support/IgnoreXErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <stdlib.h>

namespace
{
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
    kestrelon::test::ignoreXErrors();
    ScopedDocumentsFolder documentsFolder;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}

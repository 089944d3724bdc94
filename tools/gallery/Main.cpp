// Renders every embedded resource and the look-and-feel's drawn pieces into one
// PNG sheet, for people to look at: kestrelon_gallery <output.png>

#include "GallerySheet.h"
#include "LookAndFeelGallery.h"
#include "ResourceGallery.h"

#include "product/KestrelonProduct.h"
#include "ui/PluginLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrelon::gallery
{
// Runs as a command-line tool: all the work happens inside initialise, which opens no window and
// ends by calling quit on both of its paths.
class GalleryApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Kestrelon gallery"; }
    const juce::String getApplicationVersion() override { return KestrelonProduct::versionString; }

    void initialise (const juce::String& commandLine) override
    {
        // Quoted strings are kept as one token, so a quoted path with spaces counts as a single
        // argument; unquoted() strips the quotes when the file is built.
        const auto args = juce::StringArray::fromTokens (commandLine, true);

        // Anything but exactly one argument prints the usage line and exits with code 2.
        if (args.size() != 1)
        {
            std::fputs ("usage: kestrelon_gallery <output.png>\n", stderr);
            setApplicationReturnValue (2);
            quit();
            return;
        }

        // Installed as the editor does, so every framework component draws with it.
        juce::LookAndFeel::setDefaultLookAndFeel (cmn::PluginLookAndFeel::getInstance());

        GallerySheet sheet (1800);
        addResourcePieces (sheet);
        addLookAndFeelPieces (sheet);

        // A relative path is resolved against the working directory; a failed write only sets exit
        // code 1 and still reaches the reset and quit below.
        if (! writePng (sheet.render(), juce::File::getCurrentWorkingDirectory().getChildFile (args[0].unquoted())))
            setApplicationReturnValue (1);

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        quit();
    }

    void shutdown() override {}

private:
    // Writes into a temporary file beside the target and only then replaces the target, so a
    // failed encode leaves an existing PNG untouched; every failure ends at the single message
    // below.
    static bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        juce::TemporaryFile temp (file);

        if (auto out = temp.getFile().createOutputStream())
        {
            if (juce::PNGImageFormat().writeImageToStream (image, *out))
            {
                // The stream is closed before the temporary file is moved over the target.
                out.reset();

                if (temp.overwriteTargetFileWithTemporary())
                {
                    std::printf ("%s (%d x %d)\n", file.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
                    return true;
                }
            }
        }

        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
};
} // namespace kestrelon::gallery

START_JUCE_APPLICATION (kestrelon::gallery::GalleryApplication)

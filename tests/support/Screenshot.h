#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kestrelon::test
{
/** The editor as it shows on screen with the given windows over it, each drawn by
    itself at its place relative to the editor, and saved as a PNG file. (Grabbing the
    X screen instead would catch the windows of tests running alongside.) */
inline juce::Image takeScreenshot (juce::Component& editor, const std::vector<juce::Component*>& windowsOnTop,
                                   const juce::File& file)
{
    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    {
        juce::Graphics g (image);

        for (auto* window : windowsOnTop)
        {
            const auto place = window->getScreenPosition() - editor.getScreenPosition();
            g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f), place.x, place.y);
        }
    }

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return {};

    return image;
}
} // namespace kestrelon::test

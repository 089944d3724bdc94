#include "editor/EditorTestSupport.h"
#include "editor/ParamRotaryKnob.h"
#include "editor/PluginPromoBar.h"
#include "editor/WholeComponentImage.h"
#include "editor/spectrum/SpectrumPanel.h"
#include "editor/threaded/TonePlayback.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** The editor's drawing with the control panel's image and the spectrum's background
    image in use, or with both drawn anew. */
juce::Image drawEditor (cmn::PluginEditor& editor, bool cached, float scale)
{
    editor.getControlPanel()->setDrawnFromImage (cached);
    editor.getSpectrumPanel()->cacheBackground = cached;
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
}

/** The largest difference of one colour channel between the two images. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 255;

    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto difference : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(),
                                           p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
                largest = juce::jmax (largest, std::abs (difference));
        }
    }

    return largest;
}

void saveImage (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (KESTRELON_BINARY_DIR).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

TEST (EditorDrawingCache, DrawsTheSamePixelsAsDrawingAnewAfterAKnobMoves)
{
    KestrelonProcessor processor;
    kestrelon::test::prepareForTone (processor);
    auto editor = kestrelon::test::createKestrelonEditor (processor);

    // The curves pass under the panel; stopped, the analysers hold them still.
    kestrelon::test::playTone (processor);
    editor->getSpectrumPanel()->updateCurves();
    processor.releaseResources();

    auto* knob = dynamic_cast<cmn::ParamRotaryKnob*> (editor->getControlPanel()->getControls()[0]);
    ASSERT_NE (knob, nullptr);

    // At scale 1 every drawing offset is a whole pixel and the images match exactly. At
    // other scales the resampled knobs and face depend in the last bit on where they
    // lie in the window, as they do today when the panel is dragged.
    struct Case { float scale; int tolerance; };

    for (const auto& c : { Case { 1.0f, 0 }, Case { 2.0f, 1 } })
    {
        const auto before = drawEditor (*editor, true, c.scale);

        // Moved after the images were made: the next cached drawing must show it.
        knob->getSlider().setValue (knob->getSlider().getValue() > 50.0 ? 10.0 : 90.0);
        const auto cached = drawEditor (*editor, true, c.scale);
        const auto anew = drawEditor (*editor, false, c.scale);

        const auto name = "editor-drawing-x" + juce::String (juce::roundToInt (c.scale));
        saveImage (cached, name + "-cached.png");
        saveImage (anew, name + "-anew.png");

        EXPECT_GT (largestDifference (before, cached), 100) << c.scale;
        EXPECT_LE (largestDifference (cached, anew), c.tolerance) << c.scale;
    }
}

// A fading banner is blended from its kept image; drawn anew it is resampled into a
// layer and blended from that. Half way through a fade both give the same pixels.
TEST (EditorDrawingCache, AFadingBannerDrawsTheSamePixelsFromItsImage)
{
    KestrelonProcessor processor;
    auto editor = kestrelon::test::createKestrelonEditor (processor);
    auto* bar = editor->getPromoBar();
    ASSERT_NE (bar, nullptr);

    auto* current = bar->getCurrentPromo();
    auto* next = bar->getPromo (1);
    ASSERT_NE (next, current);
    next->setBounds (bar->getLocalBounds());
    next->setVisible (true);
    next->toFront (false);

    for (const auto alpha : { 0.0f, 0.37f, 0.5f, 1.0f })
    {
        next->setAlpha (alpha);
        const auto area = bar->getBoundsInParent();
        const auto kept = editor->createComponentSnapshot (area, true, 1.0f);

        next->setCachedComponentImage (nullptr);
        current->setCachedComponentImage (nullptr);
        const auto anew = editor->createComponentSnapshot (area, true, 1.0f);
        next->setCachedComponentImage (new cmn::WholeComponentImage (*next));
        current->setCachedComponentImage (new cmn::WholeComponentImage (*current));

        EXPECT_EQ (largestDifference (kept, anew), 0) << "alpha " << alpha;
    }
}
} // namespace

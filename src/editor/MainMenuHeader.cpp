#include "editor/MainMenuHeader.h"

#include "ui/BinResManager.h"
#include "ui/PluginLookAndFeel.h"

#include <cmath>
#include <utility>
#include <vector>

namespace cmn
{
namespace
{
constexpr int logoTop = 15;
constexpr int logoSize = 30;

/** How much of each source pixel, along one axis, falls into each of `size` target
    pixels: the target pixel i covers [i, i + 1) * source / size. */
std::vector<std::vector<std::pair<int, float>>> coverage (int source, int size)
{
    std::vector<std::vector<std::pair<int, float>>> result ((size_t) size);
    const auto step = (double) source / (double) size;

    for (int i = 0; i < size; ++i)
    {
        const auto start = step * i, end = step * (i + 1);

        for (auto s = (int) start; s < juce::jmin (source, (int) std::ceil (end)); ++s)
        {
            const auto covered = juce::jmin (end, (double) s + 1.0) - juce::jmax (start, (double) s);

            if (covered > 0.0)
                result[(size_t) i].emplace_back (s, (float) (covered / step));
        }
    }

    return result;
}

/** The image shrunk to the size with every source pixel counted by the area it covers
    (premultiplied, so transparent pixels add no colour). A plain resampling from 512
    pixels to 30 would take only a few source pixels for each pixel drawn, and the
    logo's fine lines would break up. */
juce::Image shrinkSmoothly (const juce::Image& image, int width, int height)
{
    const auto source = image.convertedToFormat (juce::Image::ARGB);
    juce::Image result (juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto columns = coverage (source.getWidth(), width);
    const auto rows = coverage (source.getHeight(), height);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            float sum[4] {};

            for (const auto& [sy, wy] : rows[(size_t) y])
            {
                for (const auto& [sx, wx] : columns[(size_t) x])
                {
                    const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (sx, sy));
                    const auto w = wx * wy;
                    sum[0] += w * (float) pixel->getAlpha();
                    sum[1] += w * (float) pixel->getRed();
                    sum[2] += w * (float) pixel->getGreen();
                    sum[3] += w * (float) pixel->getBlue();
                }
            }

            const auto byte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); };
            reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))->setARGB (byte (sum[0]), byte (sum[1]), byte (sum[2]), byte (sum[3]));
        }
    }

    return result;
}
} // namespace

PluginEditor::MainMenuHeader::MainMenuHeader()
    : logo (BinResManager::getImage (BinResManager::productIconId))
{
    setSize (headerWidth, headerHeight);
}

PluginEditor::MainMenuHeader::~MainMenuHeader() = default;

juce::Rectangle<int> PluginEditor::MainMenuHeader::getLogoBounds (int width, int height)
{
    const auto top = juce::jmin (height, logoTop);
    const auto boxHeight = juce::jmin (height - top, logoSize);
    return { juce::jmin (width, boxHeight / 2), top, logoSize, boxHeight };
}

void PluginEditor::MainMenuHeader::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->accentColour);

    const auto bounds = getLogoBounds (getWidth(), getHeight());

    if (! logo.isValid() || bounds.isEmpty())
        return;

    // Shrunk to the pixels it covers on screen, so it goes there without resampling.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = (bounds.toFloat() * scale).getSmallestIntegerContainer();

    if (scaledLogo.getBounds() != pixels.withZeroOrigin())
        scaledLogo = shrinkSmoothly (logo, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()));

    g.drawImage (scaledLogo, bounds.toFloat(), juce::RectanglePlacement::stretchToFit);
}
} // namespace cmn

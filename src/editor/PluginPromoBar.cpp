#include "editor/PluginPromoBar.h"

#include "editor/PluginEditor.h"
#include "editor/WholeComponentImage.h"
#include "platform/ExternalOpener.h"
#include "ui/BinResManager.h"
#include "ui/DismissButton.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/PostSafely.h"
#include "update/MakerSite.h"

#include <iterator>

namespace cmn
{
namespace
{
constexpr int defaultWidth = 400;

constexpr int dismissSize = 20;
constexpr int dismissMargin = 2;

// The banners' images in the order they are shown; the product pages follow the same order.
constexpr int bannerResourceIds[] = { 1, 3, 2 };
} // namespace

//==============================================================================
PluginPromoBar::PromoComponent::PromoComponent (int resourceId, const juce::String& pageAddress)
    : banner (BinResManager::getImage (resourceId)),
      pageUrl (pageAddress)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Resampled once per size; a fade then only blends the kept image.
    setCachedComponentImage (new WholeComponentImage (*this));
}

void PluginPromoBar::PromoComponent::alphaChanged()
{
    // The banner's drawing stays as it is; only the bar shows it at another alpha.
    if (auto* parent = getParentComponent())
        parent->repaint (getBoundsInParent());
}

juce::Rectangle<int> PluginPromoBar::PromoComponent::fitBanner (int imageWidth, int imageHeight, int width, int height)
{
    const auto imageRatio = (double) imageWidth / (double) imageHeight;
    auto drawnHeight = (double) height;
    auto drawnWidth = drawnHeight * imageRatio;

    if (drawnWidth > (double) width)
    {
        drawnWidth = (double) width;
        drawnHeight = drawnWidth / imageRatio;
    }

    return { juce::roundToInt (((double) width - drawnWidth) * 0.5),
             juce::roundToInt (((double) height - drawnHeight) * 0.5),
             juce::roundToInt (drawnWidth),
             juce::roundToInt (drawnHeight) };
}

void PluginPromoBar::PromoComponent::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->windowBackgroundColour);

    if (! banner.isValid() || banner.getWidth() <= 0 || banner.getHeight() <= 0)
        return;

    const auto area = fitBanner (banner.getWidth(), banner.getHeight(), getWidth(), getHeight());
    g.drawImage (banner, area.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void PluginPromoBar::PromoComponent::mouseDown (const juce::MouseEvent&)
{
    openExternallyInBackground (pageUrl.toString (true));
}

//==============================================================================
PluginPromoBar::PluginPromoBar (PluginEditor& editorToUse)
    : editor (editorToUse)
{
    setOpaque (true);

    for (int i = 0; i < (int) std::size (bannerResourceIds); ++i)
    {
        auto* promo = promos.add (std::make_unique<PromoComponent> (bannerResourceIds[i], MakerSite::getProductPageUrl (i)));
        promo->setAlpha (promos.size() == 1 ? 1.0f : 0.0f);
        addChildComponent (promo);
    }

    dismissButton = std::make_unique<DismissButton>();
    addAndMakeVisible (*dismissButton);

    // Posted, as the click deletes the bar and with it the button being clicked.
    dismissButton->onClick = [this]
    {
        postSafely (*this, [] (PluginPromoBar& bar) { bar.editor.removePromoBar(); });
    };

    animator.addChangeListener (this);

    currentPromo = promos.getFirst();

    if (currentPromo != nullptr)
        currentPromo->setVisible (true);

    setSize (defaultWidth, barHeight);
    startTimer (rotationIntervalMs);
}

PluginPromoBar::~PluginPromoBar()
{
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
    promos.clear();
    dismissButton.reset();
    stopTimer();
}

juce::Button& PluginPromoBar::getDismissButton() const noexcept
{
    return *dismissButton;
}

//==============================================================================
PluginPromoBar::PromoComponent* PluginPromoBar::promoAfter (PromoComponent* promo) const noexcept
{
    if (promos.isEmpty())
        return nullptr;

    if (promo == nullptr)
        return promos.getFirst();

    return promos[(promos.indexOf (promo) + 1) % promos.size()];
}

void PluginPromoBar::timerCallback()
{
    finishFade();

    nextPromo = promoAfter (currentPromo);

    if (nextPromo == nullptr)
        return;

    nextPromo->setBounds (getLocalBounds());
    nextPromo->setVisible (true);
    nextPromo->toFront (false);
    dismissButton->toFront (false);

    // A minimised window shows no fade: the next banner is simply there.
    if (auto* peer = getPeer(); peer != nullptr && peer->isMinimised())
    {
        nextPromo->setAlpha (1.0f);
        completeRotation();
        return;
    }

    animator.fadeIn (nextPromo, fadeMs);

    // The old banner goes at once; a snapshot of it carries the fade-out on screen.
    if (currentPromo != nullptr)
        animator.fadeOut (currentPromo, fadeMs);

    // Nothing to fade (a banner already on show, or a bar that is not on screen):
    // no fade will end the rotation, so it ends now.
    if (! animator.isAnimating())
        completeRotation();
}

void PluginPromoBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &animator && ! animator.isAnimating())
        completeRotation();
}

void PluginPromoBar::completeRotation()
{
    // Change messages also come for fades that were cancelled after their rotation
    // was completed; only a pending banner means a rotation to finish.
    if (nextPromo == nullptr)
        return;

    if (currentPromo != nullptr && currentPromo != nextPromo)
        currentPromo->setVisible (false);

    currentPromo = nextPromo;
    nextPromo = nullptr;
}

void PluginPromoBar::finishFade()
{
    if (! animator.isAnimating())
        return;

    animator.cancelAllAnimations (true);
    completeRotation();
}

//==============================================================================
void PluginPromoBar::resized()
{
    finishFade();

    for (auto* promo : promos)
        promo->setBounds (getLocalBounds());

    dismissButton->setBounds (getWidth() - dismissSize - dismissMargin, dismissMargin, dismissSize, dismissSize);
}

void PluginPromoBar::paint (juce::Graphics& g)
{
    g.fillAll (PluginLookAndFeel::getInstance()->windowBackgroundColour);
}
} // namespace cmn

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cmn
{
class DismissButton;
class PluginEditor;

/**
    The strip along the editor's bottom that shows banners for the maker's other
    products, one at a time: every five seconds the next one cross-fades in. A click
    on a banner opens its product's page; the dismiss button in the top-right corner
    removes the bar for the rest of the editor's life.

    Message thread only: the timer, the fades, the clicks and the posted dismissal.
*/
class PluginPromoBar  : public juce::Component,
                        public juce::Timer,
                        public juce::ChangeListener
{
public:
    /** One banner: an embedded image fitted into the bar, and its product's page. */
    class PromoComponent  : public juce::Component
    {
    public:
        PromoComponent (int resourceId, const juce::String& pageAddress);

        /** Where an image of the given size is drawn in a component of the given size:
            all of it, proportions kept, centred. */
        static juce::Rectangle<int> fitBanner (int imageWidth, int imageHeight, int width, int height);

        const juce::URL& getPageUrl() const noexcept    { return pageUrl; }
        const juce::Image& getBanner() const noexcept   { return banner; }

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void alphaChanged() override;

    private:
        juce::Image banner;
        juce::URL pageUrl;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromoComponent)
    };

    explicit PluginPromoBar (PluginEditor& editor);
    ~PluginPromoBar() override;

    static constexpr int barHeight = 60;
    static constexpr int rotationIntervalMs = 5000;
    static constexpr int fadeMs = 1500;

    int getNumPromos() const noexcept                       { return promos.size(); }
    PromoComponent* getPromo (int index) const noexcept     { return promos[index]; }
    PromoComponent* getCurrentPromo() const noexcept        { return currentPromo; }
    PromoComponent* getNextPromo() const noexcept           { return nextPromo; }
    juce::Button& getDismissButton() const noexcept;

    /** The fades; a test ends one early through it. */
    juce::ComponentAnimator& getAnimator() noexcept         { return animator; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    /** Ends a running fade at once, everything at its end state, and completes the
        rotation it belonged to. */
    void finishFade();

    /** The banner that faded in becomes the one on show. */
    void completeRotation();

    PromoComponent* promoAfter (PromoComponent* promo) const noexcept;

    PluginEditor& editor;
    std::unique_ptr<DismissButton> dismissButton;
    juce::OwnedArray<PromoComponent> promos;
    PromoComponent* currentPromo = nullptr;
    PromoComponent* nextPromo = nullptr;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPromoBar)
};
} // namespace cmn

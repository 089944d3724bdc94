/*
 * Tests the promo bar that rotates banners along the bottom of the editor. It covers fitBanner's
 * scaled, centred placement, a banner's painting, and, inside an editor fixture, the bar's
 * position, its five-second timer, the cross-fade rotation, the click that opens a product page,
 * and removal through the dismiss button. The fixture drives rotation by calling timerCallback
 * directly and ends each fade by cancelling the animator and waiting until no next banner is
 * pending. expectOnShow then checks that exactly one banner is visible, fully opaque and at full
 * size, with the dismiss button kept as the topmost child.
 */
#include "editor/PluginPromoBar.h"

#include "editor/DesktopEvents.h"
#include "editor/EditorFixture.h"
#include "editor/PluginStatusBar.h"
#include "support/MessageLoop.h"
#include "support/RecordingOpener.h"
#include "update/MakerSite.h"

#include <gtest/gtest.h>

namespace
{
using cmn::PluginPromoBar;
using kestrelon::test::runMessageLoopUntil;

// These are the product page addresses each banner's link is matched against, by index.
const auto firstPage = cmn::MakerSite::getProductPageUrl (0);
const auto secondPage = cmn::MakerSite::getProductPageUrl (1);
const auto thirdPage = cmn::MakerSite::getProductPageUrl (2);

TEST (PluginPromoBar, ABannerFitsWholeAndCentredIntoTheBar)
{
    // The 728 x 90 banner is scaled whole. In 400 x 60 the width limits it: 400/728 gives 400 x
    // 49, centred at (60 - 49)/2 ≈ 5. In 973 x 60 the height limits it: 60/90 gives 485 wide,
    // centred at (973 - 485)/2 = 244.
    const struct { int width, height; juce::Rectangle<int> drawn; } cases[] {
        { 400, 60, { 0, 5, 400, 49 } },
        { 973, 60, { 244, 0, 485, 60 } },
        { 728, 90, { 0, 0, 728, 90 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginPromoBar::PromoComponent::fitBanner (728, 90, c.width, c.height), c.drawn)
            << c.width << " x " << c.height;
}

TEST (PluginPromoBar, TheBannerIsDrawnWhereItFits)
{
    PluginPromoBar::PromoComponent promo (1, firstPage);
    ASSERT_TRUE (promo.getBanner().isValid());
    ASSERT_EQ (promo.getBanner().getBounds(), juce::Rectangle<int> (0, 0, 728, 90));
    promo.setSize (400, 60);

    juce::Image image (juce::Image::ARGB, 400, 60, true);
    juce::Graphics g (image);
    promo.paintEntireComponent (g, false);

    // The background above and below the banner, the banner's own pixels inside.
    for (int x = 0; x < 400; x += 7)
    {
        // Rows 2 and 57 lie outside the drawn banner, which covers y 5..53, so they show only the
        // background.
        EXPECT_EQ (image.getPixelAt (x, 2).getARGB(), 0xff0e1621u) << x;
        EXPECT_EQ (image.getPixelAt (x, 57).getARGB(), 0xff0e1621u) << x;
    }

    int bannerPixels = 0;

    for (int x = 0; x < 400; x += 7)
        bannerPixels += image.getPixelAt (x, 30).getARGB() != 0xff0e1621u ? 1 : 0;

    // More than 10 of the 58 columns sampled along row 30 must differ from the background.
    EXPECT_GT (bannerPixels, 10);
}

//==============================================================================
class PromoBarInEditor : public kestrelon::test::EditorFixture
{
protected:
    PluginPromoBar& bar() const
    {
        auto* promoBar = editor->getPromoBar();
        EXPECT_NE (promoBar, nullptr);
        return *promoBar;
    }

    /** What the fade's own end would do, without waiting for it. */
    void endFade() const
    {
        // Cancelling with true and then waiting until no next banner remains leaves the bar as a
        // finished fade would.
        bar().getAnimator().cancelAllAnimations (true);
        EXPECT_TRUE (runMessageLoopUntil ([this] { return bar().getNextPromo() == nullptr; }));
    }

    void expectOnShow (int index) const
    {
        auto& b = bar();

        for (int i = 0; i < b.getNumPromos(); ++i)
        {
            EXPECT_EQ (b.getPromo (i)->isVisible(), i == index) << "banner " << i;
            EXPECT_EQ (b.getPromo (i)->getBounds(), b.getLocalBounds()) << "banner " << i;
        }

        EXPECT_EQ (b.getCurrentPromo(), b.getPromo (index));
        EXPECT_EQ (b.getCurrentPromo()->getAlpha(), 1.0f);
        // The dismiss button must stay the last child, so it paints over every banner and is hit
        // before them.
        EXPECT_EQ (b.getChildComponent (b.getNumChildComponents() - 1), &b.getDismissButton())
            << "the dismiss button went under a banner";
    }
};

TEST_F (PromoBarInEditor, LiesAlongTheBottomAboveNothingAndUnderTheStatusBar)
{
    // At 973 x 600 the bar takes the bottom 60 pixels. Its 20 x 20 dismiss button keeps 2 pixels
    // from the top-right corner, at 973 - 2 - 20 = 951.
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (0, 540, 973, 60));
    EXPECT_EQ (bar().getDismissButton().getBounds(), juce::Rectangle<int> (951, 2, 20, 20));
    EXPECT_TRUE (bar().isTimerRunning());
    EXPECT_EQ (bar().getTimerInterval(), 5000);

    const juce::StringArray pages { firstPage, secondPage, thirdPage };

    for (int i = 0; i < bar().getNumPromos(); ++i)
        EXPECT_EQ (bar().getPromo (i)->getPageUrl().toString (true), pages[i]);

    expectOnShow (0);
}

TEST_F (PromoBarInEditor, RotatesToTheSecondBannerAfterFiveSecondsAndTheThirdAfterTen)
{
    kestrelon::test::RecordingOpener opener;

    // Each direct call is one rotation step, with no wait for the 5000 ms timer.
    bar().timerCallback();
    EXPECT_TRUE (bar().getAnimator().isAnimating());
    EXPECT_EQ (bar().getNextPromo(), bar().getPromo (1));
    // The incoming banner starts fully transparent, and the fade raises its alpha.
    EXPECT_EQ (bar().getPromo (1)->getAlpha(), 0.0f) << "the next banner does not fade in from nothing";
    endFade();
    expectOnShow (1);

    bar().timerCallback();
    endFade();
    expectOnShow (2);

    auto& shown = *bar().getCurrentPromo();
    // A left click on the banner being shown opens its own page through the opener.
    shown.mouseDown (kestrelon::test::mouseEventAt (shown, { 100.0f, 30.0f }, { 100.0f, 30.0f },
                                                    juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (opener.getOpened(), juce::StringArray (thirdPage));

    // After the third banner the rotation wraps back to the first.
    bar().timerCallback();
    endFade();
    expectOnShow (0);
}

TEST_F (PromoBarInEditor, ANextRotationDuringAFadeFinishesItFirst)
{
    // The second call finds the first fade still running and finishes it before starting the next,
    // so once everything ends the third banner shows.
    bar().timerCallback();
    bar().timerCallback();
    endFade();
    expectOnShow (2);
}

TEST_F (PromoBarInEditor, AResizeDuringAFadeEndsItAtOnceAndTheBannersTakeTheNewSize)
{
    bar().timerCallback();
    ASSERT_TRUE (bar().getAnimator().isAnimating());

    // Resizing the editor lays the bar out again, which must end the fade at once rather than
    // leave it running on old bounds.
    editor->setSize (1200, 700);

    EXPECT_FALSE (bar().getAnimator().isAnimating());
    EXPECT_EQ (bar().getBounds(), juce::Rectangle<int> (0, 640, 1200, 60));
    expectOnShow (1);
    EXPECT_EQ (bar().getDismissButton().getBounds(), juce::Rectangle<int> (1178, 2, 20, 20));
}

TEST_F (PromoBarInEditor, TheDismissButtonDuringAFadeRemovesTheBarAndLeavesNothingRunning)
{
    if (! kestrelon::test::hasDisplay())
        GTEST_SKIP() << "needs a display";

    kestrelon::test::DesktopEvents desktop (*editor);
    const auto childrenBefore = editor->getNumChildComponents();

    juce::Component::SafePointer<PluginPromoBar> promoBar (&bar());
    bar().timerCallback();
    ASSERT_TRUE (bar().getAnimator().isAnimating());
    ASSERT_EQ (bar().getNumChildComponents(), 5) << "no snapshot carries the fade-out";

    const auto button = bar().getDismissButton().getBounds().getCentre() + bar().getPosition();
    desktop.click (button);
    // The removal is posted, so the bar still exists right after the click returns.
    EXPECT_NE (promoBar, nullptr) << "removed inside the click";

    ASSERT_TRUE (runMessageLoopUntil ([&] { return promoBar == nullptr; }));
    EXPECT_EQ (editor->getPromoBar(), nullptr);
    EXPECT_EQ (editor->getNumChildComponents(), childrenBefore - 1);
    // Without the bar the status bar drops to the bottom, 600 - 30 = 570, and the spectrum area
    // gains the bar's 60 pixels: 460 + 60 = 520.
    EXPECT_EQ (editor->getStatusBar()->getBounds(), juce::Rectangle<int> (0, 570, 973, 30));
    EXPECT_EQ (editor->getSpectrumArea(), juce::Rectangle<int> (0, 30, 973, 520));

    // Change messages of the cancelled fades and timer ticks would land here.
    kestrelon::test::runMessageLoopFor (100);

    // A second removal finds no bar and must leave the child count as it is.
    editor->removePromoBar();
    EXPECT_EQ (editor->getNumChildComponents(), childrenBefore - 1);
}
} // namespace

#include "EditorPlaces.h"
#include "EndToEndFixture.h"
#include "FilterState.h"

#include <gtest/gtest.h>

namespace kestrelon::e2e
{
namespace
{
constexpr const char* probeName = "e2e-window-probe";

// A small laptop screen.
constexpr int screenWidth = 1280;
constexpr int screenHeight = 720;

class WindowEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        setUpRig (juce::String ("window-") + test->name(), probeName, { screenWidth, screenHeight });
    }

    /** True while an overlay dialog's grey veil lies over the editor. */
    bool isVeiled (const KestrelonApp& app, const juce::String& name) const
    {
        return editorPixel (screenshot (app, name), emptyToolbarSpot).getBrightness() > toolbarColour.getBrightness() + 0.05f;
    }
};

// An editor size stored on a larger screen (or the largest there is) and a position far
// outside: the window starts wholly on this screen, so its edges and the controls along
// them (the close button, the level knob, the output meter) can be reached.
TEST_F (WindowEndToEnd, AWindowStoredForALargerScreenStartsInsideThisOne)
{
    for (const auto& [storedSize, storedPosition] : { std::pair { juce::Point<int> (1500, 900), juce::Point<int> (40, 30) },
                                                      std::pair { juce::Point<int> (20000, 20000), juce::Point<int> (40, 30) },
                                                      std::pair { juce::Point<int> (1500, 900), juce::Point<int> (5000, 4000) } })
    {
        const auto run = "stored-" + juce::String (storedSize.x) + "x" + juce::String (storedSize.y)
                         + "-at-" + juce::String (storedPosition.x) + "-" + juce::String (storedPosition.y);
        {
            auto settings = openSettings();
            setEarlierRun (settings, {}, storedPosition);
            settings.setValue ("filterState", makeFilterState ({}, storedSize));
            ASSERT_TRUE (settings.save());
        }

        auto app = makeApp (run);
        ASSERT_TRUE (startProgram (app)) << run;

        const auto g = app.getWindowGeometry();
        EXPECT_GE (g.x, 0) << run;
        EXPECT_GE (g.y, 0) << run;
        EXPECT_LE (g.x + g.width, screenWidth) << run << ": " << g.width << " wide at " << g.x;
        EXPECT_LE (g.y + g.height, screenHeight) << run << ": " << g.height << " high at " << g.y;
        EXPECT_GT (g.width, screenWidth / 2) << run;

        // Kept to look at once the window has painted its bottom right, the output meter's corner.
        const auto shot = artifacts.getChildFile (run + ".png");
        EXPECT_TRUE (waitUntil ([&]
        {
            const auto image = app.saveScreenScreenshot (shot) ? juce::ImageFileFormat::loadFrom (shot) : juce::Image();
            return image.isValid() && image.getPixelAt (g.x + g.width - 30, g.y + g.height - 30) != juce::Colours::black;
        }, startTimeoutMs)) << run;

        EXPECT_TRUE (quitCleanly (app)) << run;
    }
}

// The window's close button quits while an overlay dialog is open, at the first click:
// the dialog is answered with Cancel and the settings are written as at any quit.
TEST_F (WindowEndToEnd, TheCloseButtonQuitsWhileADialogIsOpen)
{
    {
        auto settings = openSettings();
        setEarlierRun (settings, { { "level", 0.5f } }, { 40, 30 });
        ASSERT_TRUE (settings.save());
    }

    auto app = makeApp();
    ASSERT_TRUE (startWithEditor (app));
    ASSERT_TRUE (waitUntil ([&] { return editorPixel (screenshot (app, "start"), emptyToolbarSpot) == toolbarColour; },
                            startTimeoutMs));

    // A turned knob and a moved window, then the "save as" dialog.
    const auto knob = editorOrigin + levelKnobCentre;
    ASSERT_TRUE (app.dragMouse (knob, knob.translated (0, -50)));
    ASSERT_TRUE (app.moveWindow (60, 50));

    const auto presetFiles = [this]
    {
        return sandbox->getRoot().getChildFile ("home").findChildFiles (juce::File::findFiles, true, "*.kstl_preset").size();
    };
    const auto presetFilesBefore = presetFiles();
    ASSERT_TRUE (clickInEditor (app, saveAsButton));
    ASSERT_TRUE (waitUntil ([&] { return isVeiled (app, "dialog"); }, connectTimeoutMs)) << "no dialog";

    ASSERT_TRUE (app.clickCloseButton());
    EXPECT_EQ (app.waitForExit (exitTimeoutMs), 0) << "one click on the close button did not quit";

    auto settings = openSettings();
    EXPECT_EQ (settings.getIntValue ("posX"), 60);
    EXPECT_EQ (settings.getIntValue ("posY"), 50);
    EXPECT_GT (readFilterState (settings.getValue ("filterState")).at ("level"), 0.51f) << "the turned knob was not stored";
    EXPECT_EQ (presetFiles(), presetFilesBefore) << "the dialog was answered otherwise than with Cancel";
}
} // namespace
} // namespace kestrelon::e2e

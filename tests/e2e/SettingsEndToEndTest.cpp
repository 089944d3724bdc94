#include "EndToEndFixture.h"

#include "Subprocess.h"

#include <gtest/gtest.h>

namespace kestrelon::e2e
{
namespace
{
class SettingsEndToEnd : public EndToEndFixture
{
protected:
    void SetUp() override { setUpRig ("settings", "settings-probe"); }
};

TEST_F (SettingsEndToEnd, AnUnreadableSettingsFileIsKeptAsideAndTheProgramStillStartsAndQuits)
{
    // A processing instruction followed by text inside the root: the framework's
    // own parser never returns from it.
    const juce::String bad ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<PROPERTIES><?x?>t<VALUE name=\"posX\" val=\"10\"/></PROPERTIES>\n");
    const auto settingsFile = sandbox->getSettingsFile();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithData (bad.toRawUTF8(), bad.getNumBytesAsUTF8()));

    auto app = makeApp();
    ASSERT_TRUE (startProgram (app));

    const auto aside = settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                         settingsFile.getFileName() + ".bad-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside.getFirst().loadFileAsString(), bad);

    // The message about it: a window of its own beside the main one, with the same title.
    const auto numWindowsNamedLikeTheProgram = [this]
    {
        const auto found = Subprocess::run ({ "xdotool", "search", "--onlyvisible", "--name", "^Vexmora-Kestrelon$" },
                                            { { "DISPLAY", display->getName() } });
        return found.has_value() ? juce::StringArray::fromLines (found->trim()).size() : 0;
    };

    EXPECT_TRUE (waitUntil ([&] { return numWindowsNamedLikeTheProgram() == 2; }, startTimeoutMs)) << "no message";

    // Kept to look at once the message has painted its red warning triangle.
    const auto shot = artifacts.getChildFile ("settings-message.png");
    const auto showsTheTriangle = [&shot]
    {
        const auto image = juce::ImageFileFormat::loadFrom (shot);
        int reddish = 0;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 90 && c.getGreen() < 50 && c.getBlue() < 45)
                    ++reddish;

        return reddish > 100;
    };
    waitUntil ([&] { return app.saveScreenScreenshot (shot) && showsTheTriangle(); }, startTimeoutMs);

    // Quitting closes the message first, then saves a fresh file.
    ASSERT_TRUE (quitCleanly (app));

    auto options = juce::PropertiesFile::Options();
    juce::PropertiesFile saved (settingsFile, options);
    EXPECT_TRUE (saved.containsKey ("posX"));
    EXPECT_TRUE (saved.containsKey ("filterState"));
}
} // namespace
} // namespace kestrelon::e2e

#include "app/SettingsFileWriter.h"
#include "app/StndlPluginApp.h"
#include "app/StndlPluginHolder.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
using kestrelon::test::runMessageLoopUntil;
using kestrelon::test::TemporaryFolder;

/** The threads the writer's saves ran on, in order. */
struct SaveRecord
{
    std::function<void()> hook()
    {
        return [this]
        {
            const std::scoped_lock sl (lock);
            threads.push_back (juce::Thread::getCurrentThreadId());
        };
    }

    std::vector<juce::Thread::ThreadID> taken()
    {
        const std::scoped_lock sl (lock);
        return threads;
    }

    std::mutex lock;
    std::vector<juce::Thread::ThreadID> threads;
};

juce::String storedValue (const juce::File& file, const juce::String& key)
{
    return juce::PropertiesFile (file, cmn::StndlPluginApp::getSettingsOptions()).getValue (key);
}

// While a knob turns, the holder saves every time its countdown ends; the file must be
// synced and replaced on the writer's thread, never on the message thread.
TEST (SettingsWriterThreads, SavesDuringAStreamOfChangesRunOnTheWritersThreadOnly)
{
    const TemporaryFolder temporary;
    const auto file = temporary.getFile().getChildFile ("Vexmora").getChildFile ("Vexmora-Kestrelon.settings");
    auto options = cmn::StndlPluginApp::getSettingsOptions();
    options.doNotSave = true;
    juce::PropertiesFile settings (file, options);
    SaveRecord saves;
    cmn::SettingsFileWriter writer (file, saves.hook());

    cmn::StndlPluginHolder holder (&settings);
    holder.deviceManager.closeAudioDevice();
    holder.setSettingsWriter (&writer);
    auto* knob = holder.processor->getParameters()[3];

    // A knob that keeps turning until the writer has saved several times.
    auto value = 0.0f;
    ASSERT_TRUE (runMessageLoopUntil ([&]
    {
        value = value < 0.9f ? value + 0.01f : 0.05f;
        knob->setValueNotifyingHost (value);
        return saves.taken().size() >= 3;
    }, 60000));

    // The last turn reaches the file once the knob rests.
    const auto isStored = [&]
    {
        juce::MemoryBlock state;
        holder.processor->getStateInformation (state);
        return storedValue (file, cmn::StndlPluginHolder::filterStateKey) == state.toBase64Encoding();
    };
    EXPECT_TRUE (runMessageLoopUntil (isStored, 60000));

    const auto messageThread = juce::MessageManager::getInstance()->getCurrentMessageThread();

    for (const auto thread : saves.taken())
        EXPECT_NE (thread, messageThread);

    holder.setSettingsWriter (nullptr);
}

// A write that is running when more values come: the newest of them is written next and
// the ones between are never written; the end of the program waits for it.
TEST (SettingsWriterThreads, TheNewestValuesAreWrittenAfterTheWriteInFlightAndFinishingWaitsForThem)
{
    const TemporaryFolder temporary;
    const auto file = temporary.getFile().getChildFile ("Vexmora-Kestrelon.settings");
    auto options = cmn::StndlPluginApp::getSettingsOptions();
    options.doNotSave = true;
    juce::PropertiesFile settings (file, options);

    juce::WaitableEvent firstWritten, goOn;
    std::atomic<int> numWrites { 0 };
    cmn::SettingsFileWriter writer (file, [&]
    {
        if (numWrites++ == 0)
        {
            firstWritten.signal();
            goOn.wait (-1);
        }
    });

    // Lets the writer end even when a check below gives up early.
    const struct Release { juce::WaitableEvent& event; ~Release() { event.signal(); } } release { goOn };

    settings.setValue ("probe", "first");
    writer.write (settings);
    ASSERT_TRUE (firstWritten.wait (60000));

    for (const auto* text : { "second", "third", "last" })
    {
        settings.setValue ("probe", text);
        writer.write (settings);
    }

    EXPECT_FALSE (settings.needsToBeSaved());
    goOn.signal();
    EXPECT_TRUE (writer.finishWriting().wasOk());
    EXPECT_EQ (numWrites.load(), 2);
    EXPECT_EQ (storedValue (file, "probe"), "last");

    // Values the same as those on disk are not written again.
    writer.write (settings);
    EXPECT_TRUE (writer.finishWriting().wasOk());
    EXPECT_EQ (numWrites.load(), 2);
}

// A write that fails is told on the message thread, through the failure handler.
TEST (SettingsWriterThreads, AFailedWriteIsToldOnTheMessageThread)
{
    const TemporaryFolder temporary;
    const auto notAFolder = temporary.getFile().getChildFile ("file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    const auto file = notAFolder.getChildFile ("Vexmora-Kestrelon.settings");
    auto options = cmn::StndlPluginApp::getSettingsOptions();
    options.doNotSave = true;
    juce::PropertiesFile settings (file, options);

    cmn::SettingsFileWriter writer (file);
    std::vector<juce::String> told;
    writer.setFailureHandler ([&] (const juce::Result& result)
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        told.push_back (result.getErrorMessage());
    });

    settings.setValue ("probe", "value");
    writer.write (settings);
    EXPECT_TRUE (writer.finishWriting().failed());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! told.empty(); }));
    ASSERT_EQ (told.size(), 1u);
    EXPECT_TRUE (told[0].contains ("folder")) << told[0];
    EXPECT_TRUE (notAFolder.existsAsFile());
}
} // namespace

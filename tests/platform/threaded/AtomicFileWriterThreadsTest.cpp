#include "platform/AtomicFileWriter.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The settings writer's thread and the message thread (a preset save, a drop) write at
// the same time: each write names its temporary file on its own thread, sharing nothing
// with the other, and every write lands whole.
TEST (AtomicFileWriterThreads, TwoThreadsWriteAtOnce)
{
    const kestrelon::test::TemporaryFolder temporary;
    const auto& folder = temporary.getFile();
    constexpr int writesPerThread = 50;
    std::atomic<bool> go { false };
    std::atomic<int> failures { 0 };

    const auto writeMany = [&] (const juce::String& name)
    {
        while (! go.load())
            std::this_thread::yield();

        for (int i = 0; i < writesPerThread; ++i)
            if (cmn::AtomicFileWriter::replace (folder.getChildFile (name), name + " " + juce::String (i)).failed())
                ++failures;
    };

    std::vector<std::thread> writers;

    for (const auto* name : { "a.settings", "b.kstl_preset" })
        writers.emplace_back (writeMany, juce::String (name));

    go = true;

    for (auto& writer : writers)
        writer.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (folder.getChildFile ("a.settings").loadFileAsString(), "a.settings " + juce::String (writesPerThread - 1));
    EXPECT_EQ (folder.getChildFile ("b.kstl_preset").loadFileAsString(), "b.kstl_preset " + juce::String (writesPerThread - 1));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "a temporary file was left";
}
} // namespace

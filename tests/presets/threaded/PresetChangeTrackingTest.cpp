#include "presets/PresetFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using kestrelon::test::PresetFixture;
using kestrelon::test::runMessageLoopUntil;

class PresetChangeTrackingTest : public PresetFixture
{
};

// Parameters may change on any thread (a host's automation, for one): the manager
// only takes note there and works out the mark on the message thread.
TEST_F (PresetChangeTrackingTest, ChangesFromAnotherThreadReachTheMark)
{
    openEditor();
    auto& drive = parameter ("drive");
    const auto stored = drive.getValue();
    std::atomic<bool> done { false };

    std::thread changer ([&drive, &done]
    {
        for (int i = 0; i < 2000; ++i)
            drive.setValueNotifyingHost ((float) (i % 100) / 100.0f);

        drive.setValueNotifyingHost (0.9f);
        done = true;
    });

    ASSERT_TRUE (runMessageLoopUntil ([&done] { return done.load(); }, 20000));
    changer.join();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return combo()->modified; }));

    drive.setValueNotifyingHost (stored);
    EXPECT_TRUE (runMessageLoopUntil ([this] { return ! combo()->modified; }));
}
} // namespace

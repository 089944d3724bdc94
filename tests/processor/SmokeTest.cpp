/*
 * Checks only that the framework's core library links and runs.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST (Smoke, JuceIsLinked)
{
    EXPECT_EQ (juce::String ("in_level").length(), 8);
}

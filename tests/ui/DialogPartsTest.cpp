#include "ui/DialogParts.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

TEST (DialogParts, QuestionIconAndTextAreas)
{
    const struct { int width, height; Rect icon, text; } cases[] {
        { 600, 180, { 30, 30, 80, 80 }, { 130, 30, 460, 80 } },    // "Preset has changes"
        { 500, 180, { 30, 30, 80, 80 }, { 130, 30, 360, 80 } },    // "Delete Preset"
        { 500, 200, { 33, 33, 94, 94 }, { 150, 30, 340, 100 } },   // the update check's message
        // Too small a dialog gives empty areas, never negative ones.
        { 100, 30, { 10, 10, 0, 0 }, { 10, 30, 80, 0 } },
        { 10, 10, { 10, 10, 0, 0 }, { 10, 30, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (cmn::DialogParts::getQuestionIconArea (c.width, c.height), c.icon) << c.width << "x" << c.height;
        EXPECT_EQ (cmn::DialogParts::getQuestionTextArea (c.width, c.height), c.text) << c.width << "x" << c.height;
    }
}
} // namespace

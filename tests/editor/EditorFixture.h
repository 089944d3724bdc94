#pragma once

#include "editor/EditorTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrelon::test
{
/** The product's processor with its editor, made as the stand-alone program makes them. */
class EditorFixture  : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = createKestrelonEditor (processor);
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
    }

    KestrelonProcessor processor;
    std::unique_ptr<KestrelonEditor> editor;
};
} // namespace kestrelon::test

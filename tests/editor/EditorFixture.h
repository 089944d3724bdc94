#pragma once

#include "editor/EditorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/ModalComponents.h"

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

    /** Deletes the editor, and waits until the framework has let go of any dialog
        that was modal over it. */
    void TearDown() override
    {
        editor.reset();
        runMessageLoopUntilNoneIsModal();
    }

    KestrelonProcessor processor;
    std::unique_ptr<KestrelonEditor> editor;
};
} // namespace kestrelon::test

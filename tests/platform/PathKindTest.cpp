/*
 * Builds a temporary folder holding a file, a folder, links to each, a dangling link and a FIFO.
 * For each name it checks what cmn::getPathKind, cmn::pathIsTaken and cmn::isRegularFile report.
 * The table shows that getPathKind reports the link itself, while isRegularFile follows the link
 * to its target.
 */
#include "platform/PathKind.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using cmn::PathKind;

TEST (PathKind, WhatStandsAtAPathWithAndWithoutFollowingALink)
{
    const kestrelon::test::TemporaryFolder temporary ("kestrelon-path-kind");
    const auto& folder = temporary.getFile();
    ASSERT_TRUE (folder.isDirectory());

    const auto at = [&] (const char* name) { return folder.getChildFile (name); };
    const auto path = [&] (const char* name) { return at (name).getFullPathName().toStdString(); };

    ASSERT_TRUE (at ("file").replaceWithText ("x"));
    ASSERT_TRUE (at ("sub").createDirectory());
    // The link targets are relative, so they resolve inside the temporary folder.
    ASSERT_EQ (::symlink ("file", path ("to-file").c_str()), 0);
    ASSERT_EQ (::symlink ("sub", path ("to-sub").c_str()), 0);
    ASSERT_EQ (::symlink ("missing", path ("dangling").c_str()), 0);
    ASSERT_EQ (::mkfifo (path ("pipe").c_str(), 0600), 0);

    // A dangling link still takes its path though nothing is at its target; of these names, only
    // the missing one is not taken.
    const struct { const char* name; PathKind kind; bool taken, regular; } cases[] {
        { "missing",  PathKind::nothing,      false, false },
        { "file",     PathKind::regularFile,  true,  true },
        { "sub",      PathKind::folder,       true,  false },
        { "to-file",  PathKind::symbolicLink, true,  true },
        { "to-sub",   PathKind::symbolicLink, true,  false },
        { "dangling", PathKind::symbolicLink, true,  false },
        { "pipe",     PathKind::other,        true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (cmn::getPathKind (at (c.name)), c.kind);
        EXPECT_EQ (cmn::pathIsTaken (at (c.name)), c.taken);
        EXPECT_EQ (cmn::isRegularFile (at (c.name)), c.regular);
    }
}
} // namespace

/*
 * Checks how a file's contents are replaced as a whole. Normally a new file takes over the name,
 * which shows in a changed inode number; where that cannot be done or would cut off other names of
 * the file, the old one is rewritten in place. Failures return false and give a message naming the
 * path. The tests tell the two ways apart by inode, permission bits and the number of entries left
 * in the folder.
 */
#include "platform/file_replace.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// stat follows symbolic links, so the result describes the file a link leads to.
struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

class FileReplaceTest : public ::testing::Test {
protected:
    // The folder check is shared by the whole process; nullptr takes a test's replacement out
    // again before the next test.
    void TearDown() override { platform::SetFolderWritableCheck(nullptr); }

    // Writes and returns what went to the standard error.
    std::string WriteReporting(const std::string& path, const std::string& text, bool expectOk)
    {
        ::testing::internal::CaptureStderr();
        const auto bytes = Bytes(text);
        EXPECT_EQ(platform::WriteFileReplacing(path, bytes), expectOk) << path;
        return ::testing::internal::GetCapturedStderr();
    }

    // Counts every name directly in the folder, so a leftover temporary file would show up as one
    // too many.
    size_t EntriesIn(const std::string& folder)
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
        return n;
    }

    TempDir dir_;
};

TEST_F(FileReplaceTest, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    dir_.WriteFile("r/vorn.cfg", "a much longer old content");
    const ino_t before = StatOf(dir_.Join("r/vorn.cfg")).st_ino;
    EXPECT_EQ(WriteReporting(dir_.Join("r/vorn.cfg"), "new", true), "");
    EXPECT_EQ(dir_.ReadFile("r/vorn.cfg"), "new");
    EXPECT_NE(StatOf(dir_.Join("r/vorn.cfg")).st_ino, before);  // a new file took the name
    EXPECT_EQ(EntriesIn(dir_.Join("r")), 1u);

    // A file that did not exist is made.
    EXPECT_EQ(WriteReporting(dir_.Join("r/fresh.plr"), "x", true), "");
    EXPECT_EQ(dir_.ReadFile("r/fresh.plr"), "x");
    EXPECT_EQ(EntriesIn(dir_.Join("r")), 2u);
}

TEST_F(FileReplaceTest, KeepsThePermissionBits)
{
    // A new file gets its mode from the umask, and a common 022 would strip the group write bit of
    // 0664, so the old bits must be carried over. The mask 07777 below drops the file type from
    // st_mode.
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0700}}) {
        dir_.WriteFile("vorn.cfg", "old");
        ASSERT_EQ(::chmod(dir_.Join("vorn.cfg").c_str(), mode), 0);
        WriteReporting(dir_.Join("vorn.cfg"), "new", true);
        EXPECT_EQ(StatOf(dir_.Join("vorn.cfg")).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(dir_.ReadFile("vorn.cfg"), "new");
    }
}

// Putting a new file at the link's own name would destroy the link and leave the real file old, so
// the chain has to be followed to its end first. A relative target counts from the folder of the
// link, here r.
TEST_F(FileReplaceTest, WritesThroughASymbolicLinkAndKeepsTheLink)
{
    dir_.WriteFile("elsewhere/real.cfg", "old");
    dir_.MakeDir("r");
    fs::create_symlink("../elsewhere/real.cfg", dir_.Join("r/vorn.cfg"));
    fs::create_symlink("vorn.cfg", dir_.Join("r/chain.cfg"));  // a link to a link
    WriteReporting(dir_.Join("r/chain.cfg"), "new", true);
    EXPECT_TRUE(fs::is_symlink(dir_.Join("r/vorn.cfg")));
    EXPECT_TRUE(fs::is_symlink(dir_.Join("r/chain.cfg")));
    EXPECT_EQ(dir_.ReadFile("elsewhere/real.cfg"), "new");

    // A link to a file not yet there makes the file.
    fs::create_symlink(dir_.Join("elsewhere/later.plr"), dir_.Join("r/later.plr"));
    WriteReporting(dir_.Join("r/later.plr"), "made", true);
    EXPECT_TRUE(fs::is_symlink(dir_.Join("r/later.plr")));
    EXPECT_EQ(dir_.ReadFile("elsewhere/later.plr"), "made");
}

TEST_F(FileReplaceTest, WritesInPlaceWhereTheFolderMayNotBeWritten)
{
    platform::SetFolderWritableCheck([](const std::string&) { return false; });
    dir_.WriteFile("r/vorn.cfg", "a much longer old content");
    ASSERT_EQ(::chmod(dir_.Join("r/vorn.cfg").c_str(), 0600), 0);
    const ino_t before = StatOf(dir_.Join("r/vorn.cfg")).st_ino;
    EXPECT_EQ(WriteReporting(dir_.Join("r/vorn.cfg"), "short", true), "");
    // Rewriting in place does not shorten a file by itself; without the cut the tail of the old
    // text would remain.
    EXPECT_EQ(dir_.ReadFile("r/vorn.cfg"), "short");  // cut to the new length
    EXPECT_EQ(StatOf(dir_.Join("r/vorn.cfg")).st_ino, before);
    EXPECT_EQ(StatOf(dir_.Join("r/vorn.cfg")).st_mode & 07777, 0600u);
    WriteReporting(dir_.Join("r/vorn.cfg"), "longer than before it", true);
    EXPECT_EQ(dir_.ReadFile("r/vorn.cfg"), "longer than before it");
    EXPECT_EQ(EntriesIn(dir_.Join("r")), 1u);

    // A new file cannot be made there: that is said, with its name.
    const std::string said = WriteReporting(dir_.Join("r/new.plr"), "x", false);
    EXPECT_NE(said.find(dir_.Join("r/new.plr")), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir_.Join("r/new.plr")));
}

TEST_F(FileReplaceTest, WritesInPlaceInAReallyReadOnlyFolder)
{
    // Permission bits do not hold root back, so the folder would not be read-only for it.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    dir_.WriteFile("r/vorn.cfg", "old contents");
    // Mode 0555 allows no new entry in the folder, while the file itself stays writable. The mode
    // is put back after the write so that the folder can be cleaned up.
    ASSERT_EQ(::chmod(dir_.Join("r").c_str(), 0555), 0);
    WriteReporting(dir_.Join("r/vorn.cfg"), "new", true);
    ::chmod(dir_.Join("r").c_str(), 0755);
    EXPECT_EQ(dir_.ReadFile("r/vorn.cfg"), "new");
}

// A new file under a.plr would leave b.plr on the old inode with the old contents, so a file with
// several hard links is rewritten in place.
TEST_F(FileReplaceTest, WritesInPlaceWhereOtherNamesShareTheFile)
{
    dir_.WriteFile("a.plr", "old contents");
    fs::create_hard_link(dir_.Join("a.plr"), dir_.Join("b.plr"));
    WriteReporting(dir_.Join("a.plr"), "new", true);
    EXPECT_EQ(dir_.ReadFile("b.plr"), "new");
}

// The cases are a read-only file, a directory, a pipe without a reader, a missing parent folder
// and a link to itself. Replacing ro.cfg would need write permission on the folder alone, which is
// there, so the refusal follows the file's own mode.
TEST_F(FileReplaceTest, WhatCannotBeWrittenIsSaidAndLeftAsItWas)
{
    dir_.WriteFile("ro.cfg", "old");
    ASSERT_EQ(::chmod(dir_.Join("ro.cfg").c_str(), 0444), 0);
    dir_.MakeDir("adir");
    ASSERT_EQ(::mkfifo(dir_.Join("pipe").c_str(), 0600), 0);
    fs::create_symlink("loop", dir_.Join("loop"));
    for (const std::string name : {"ro.cfg", "adir", "pipe", "nowhere/x.plr", "loop"}) {
        const std::string said = WriteReporting(dir_.Join(name), "new", false);  // a pipe does not block
        EXPECT_NE(said.find(dir_.Join(name)), std::string::npos) << said;
        std::string why;
        ::testing::internal::CaptureStderr();
        // With a third argument the message is also handed to the caller, without the line end
        // that the standard error gets.
        EXPECT_FALSE(platform::WriteFileReplacing(dir_.Join(name), Bytes("new"), &why));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), why + "\n");
    }
    EXPECT_EQ(dir_.ReadFile("ro.cfg"), "old");
    EXPECT_TRUE(fs::is_fifo(dir_.Join("pipe")));
    // The four are ro.cfg, adir, pipe and loop: no temporary file stayed behind and the folder
    // nowhere was not made.
    EXPECT_EQ(EntriesIn(dir_.Path()), 4u);
}

} // namespace

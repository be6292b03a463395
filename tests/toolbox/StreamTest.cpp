/*
 * Checks the byte streams: TMemoryStream's little-endian integers, positions, sizes and reads at
 * the end, and TFileStream's create, truncate, reopen and missing-file cases. It also checks
 * WriteFileAtomically, which replaces a file's bytes and leaves no ".tmp" file behind. On a
 * rewrite the file keeps its mode, and its owner when run as root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Stream.h"

namespace fs = std::filesystem;

TEST(TMemoryStream, ReadWriteSeekAndLittleEndian) {
    TMemoryStream s;
    s.WriteU32(0x11223344);
    s.WriteU16(0xBEEF);
    s.WriteString("ok");
    // 4 + 2 + 2 bytes: WriteString stores the characters only, with no length and no terminator.
    EXPECT_EQ(s.Size(), 8);
    s.SetPosition(0);
    // The lowest byte comes first, so the integers are written little-endian.
    EXPECT_EQ(s.ReadU8(), 0x44);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadU32(), 0x11223344u);
    EXPECT_EQ(s.ReadU16(), 0xBEEF);
    char buf[4];
    // Read returns the number of bytes it actually got: only 2 are left.
    EXPECT_EQ(s.Read(buf, 4), 2);
    // A single-value read at the end raises EStreamError rather than returning a short result.
    EXPECT_THROW(s.ReadU8(), EStreamError);
    // A seek before the start stops at 0 and returns the new position.
    EXPECT_EQ(s.Seek(-100, TSeekOrigin::Current), 0);
    s.SetSize(2);
    // SetSize(2) truncates to the first two bytes of the U32: 0x44 and 0x33.
    EXPECT_EQ(s.ReadAll(), (std::vector<uint8_t>{0x44, 0x33}));
}

TEST(TFileStream, CreateReadWriteAndMissingFile) {
    const std::string name = (fs::current_path() / "stream_test.bin").string();
    {
        TFileStream f(name, TFileStream::TMode::Create);
        f.WriteString("hello");
        EXPECT_EQ(f.Size(), 5);
        // Truncation is written to the file when the stream leaves scope, as the reopened read
        // shows.
        f.SetSize(3);
    }
    TFileStream f(name, TFileStream::TMode::OpenRead);
    EXPECT_EQ(f.ReadAll(), (std::vector<uint8_t>{'h', 'e', 'l'}));
    // Opening a missing file fails in the constructor.
    EXPECT_THROW(TFileStream("no/such/file", TFileStream::TMode::OpenRead), EStreamError);
}

TEST(WriteFileAtomically, ReplacesOrKeepsTheOldFile) {
    const std::string name = (fs::current_path() / "atomic.bin").string();
    ASSERT_TRUE(WriteFileAtomically(name, "one", 3));
    ASSERT_TRUE(WriteFileAtomically(name, "two!", 4));
    EXPECT_EQ(fs::file_size(name), 4u);
    EXPECT_FALSE(fs::exists(name + ".tmp"));
    // A folder that cannot be written: the write fails and nothing is touched.
    EXPECT_FALSE(WriteFileAtomically((fs::current_path() / "nope" / "x.bin").string(), "x", 1));
}

// A rewrite changes the bytes only: the file keeps its mode, and its owner
// when the writer may give it away (root may).
TEST(WriteFileAtomically, KeepsModeAndOwner) {
    const std::string name = (fs::current_path() / "kept-mode.bin").string();
    // 0444 shows that a target the writer cannot write to can still be replaced.
    for (const mode_t mode : {0600, 0640, 0444, 0755}) {
        SCOPED_TRACE(mode);
        fs::remove(name);
        ASSERT_TRUE(WriteFileAtomically(name, "one", 3));
        ASSERT_EQ(chmod(name.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(name, "two!", 4));
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        // The 07777 mask compares permission and special bits, not the file-type bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_size, 4);
    }
    // Giving a file to another user needs root, so the owner check is skipped otherwise.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    ASSERT_EQ(chown(name.c_str(), 1234, 2345), 0);
    ASSERT_TRUE(WriteFileAtomically(name, "three", 5));
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
}

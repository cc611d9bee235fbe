// Replacing a file: its temporary files, its owner, group and mode, and names
// that cannot be created.

#include "file_io_fixture.hpp"

using namespace vexlora;
using namespace vexlora::test;

namespace {

// ---------------------------------------------------------------- temporary files

TEST_F(FileIoTest, KilledSaveLeavesNoTemporaryBehind) {
    // SIGKILL gives the process no chance to clean up, so a temporary with a name would stay
    // behind. Only an unnamed one goes away by itself.
    if (!hasUnnamedFiles(dir_))
        GTEST_SKIP() << "this file system makes no unnamed files";
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    const pid_t child = ::fork();
    if (child == 0) {
        callCount = 0;
        // The child sets the pointer directly and does not restore it: after the fork it has its
        // own copy of memory, and it does not return to the test. Should the kill not come, _exit
        // ends it with 0 and the signal check in the parent fails.
        file_io_internal::writeCall = killedAfterAFirstWrite;
        [[maybe_unused]] const FileWrite never =
            writeFileReplacing(target.string(), std::string(1 << 20, 'x'));
        ::_exit(0);
    }
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    // Without this check the test would also pass if the child had ended before it wrote anything.
    ASSERT_TRUE(WIFSIGNALED(wait) && WTERMSIG(wait) == SIGKILL);
    EXPECT_EQ(contentsOf(target), "old");
    // The kernel frees an unnamed file when its last descriptor closes, which the death of the
    // child brings about.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, WithoutUnnamedFilesANamedTemporaryServes) {
    // How a file system (EOPNOTSUPP) or an older kernel (EISDIR, EINVAL) refuses O_TMPFILE.
    for (const int error : {EOPNOTSUPP, EISDIR, EINVAL}) {
        SCOPED_TRACE(error);
        // Sets the error with which the replaced open call refuses an unnamed file. Each of the
        // three has to lead to the named temporary and not to a failed save.
        unnamedFileError = error;
        const InjectedCalls injected(nullptr, nullptr, openAtWithoutUnnamedFiles);
        const fs::path target = dir_ / "table.charset";
        createFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
        ASSERT_EQ(replacement.append(allBytes()).status, FileWrite::Status::Ok);
        // The named temporary has to be visible here, which proves that the fallback is in use and
        // that the empty lists further down mean something.
        EXPECT_EQ(leftoverTemporaries().size(), 1u);
        ASSERT_EQ(replacement.commit().status, FileWrite::Status::Ok);
        EXPECT_EQ(contentsOf(target), allBytes());
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_TRUE(leftoverTemporaries().empty());

        {
            // Ends without a commit at the close of this block. A named file does not vanish by
            // itself, so the destructor has to remove it.
            FileReplacement abandoned;
            ASSERT_EQ(abandoned.begin(target.string()).status, FileWrite::Status::Ok);
            ASSERT_EQ(abandoned.append("abandoned").status, FileWrite::Status::Ok);
        }
        EXPECT_TRUE(leftoverTemporaries().empty());

        callCount = 0;
        // The first injection is still in force, and this one is destroyed before it, so the calls
        // are put back in reverse order. The open call is passed again to keep unnamed files
        // refused during the failing write.
        const InjectedCalls diskFills(nullptr, shortWriteThenDiskFull, openAtWithoutUnnamedFiles);
        // The data is doubled because the target already holds allBytes() from the commit above.
        // With the same data the next check could not tell the old contents from new ones.
        EXPECT_EQ(writeFileReplacing(target.string(), allBytes() + allBytes()).status,
                  FileWrite::Status::WriteFailed);
        EXPECT_EQ(contentsOf(target), allBytes());
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

// ---------------------------------------------------------------- permissions and owners

TEST_F(FileIoTest, WritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace) {
    const fs::path target = dir_ / "table.charset";
    // Writing in place has to cut the file to its new length, or the tail of this longer text
    // would follow "new".
    createFile(target, "the old contents, longer than the new");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    // Readable and searchable, as a folder of another user is, but not writable.
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const Outcome whole =
        asOrdinaryUser([&] { return writeFileReplacing(target.string(), "new"); });
    EXPECT_EQ(whole.status, static_cast<int>(FileWrite::Status::Ok)) << whole.error;
    EXPECT_EQ(contentsOf(target), "new");

    // The same fallback, but through begin, append and commit. The first result that is not Ok
    // stops the appends and is handed back in place of the commit's.
    const Outcome pieces = asOrdinaryUser([&] {
        FileReplacement replacement;
        FileWrite result = replacement.begin(target.string());
        for (const std::string_view piece : {"in ", "pieces"})
            if (result.status == FileWrite::Status::Ok)
                result = replacement.append(piece);
        return result.status == FileWrite::Status::Ok ? replacement.commit() : result;
    });
    EXPECT_EQ(pieces.status, static_cast<int>(FileWrite::Status::Ok)) << pieces.error;
    EXPECT_EQ(contentsOf(target), "in pieces");
    // All users may write the file, which is what lets an ordinary user save it although the
    // folder takes no temporary.
    EXPECT_EQ(modeOf(target) & 07777, 0666u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, FileWrittenInPlaceByItsOwnerKeepsItsSetIdBits) {
    if (!canBecomeOrdinaryUser())
        GTEST_SKIP() << "cannot become an ordinary user, whose writes clear the bits";
    // The kernel clears the bits when an ordinary user truncates or writes the
    // file, as the superuser's writes do not; so they are set again afterwards.
    for (const mode_t mode : {04751, 06755, 02775, 04700}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "program";
        createFile(target, "the old program, longer than the new");
        if (runningAsRoot()) {
            // Makes the ordinary user the owner of the file, since only an owner or the superuser
            // may set the mode bits again after the write.
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        }
        // The mode comes after the change of owner because chown can clear the set-user-ID and
        // set-group-ID bits.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // A folder where the owner of the file may create nothing: written in place.
        ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
        const Outcome result =
            asOrdinaryUser([&] { return writeFileReplacing(target.string(), "new"); });
        // The folder is opened again before the ASSERT, which may leave the test, so it does not
        // stay closed to changes.
        ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(result.status, static_cast<int>(FileWrite::Status::Ok)) << result.error;
        EXPECT_EQ(contentsOf(target), "new");
        // The mask 07777 takes in the set-ID bits as well as the nine permission bits: 04751 has
        // to come back as 04751, not as 0751.
        EXPECT_EQ(modeOf(target) & 07777, mode);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

TEST_F(FileIoTest, ReplacedFileKeepsItsSetIdBitsAndGroup) {
    const auto who = ordinaryUserWithASecondGroup();
    if (!who)
        GTEST_SKIP() << "the user belongs to no second group";
    // Writing to a file clears these bits, so they must be set after the data.
    for (const mode_t mode : {04751, 02771, 06755, 02664}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "program";
        createFile(target, "old");
        // A group of -1 tells chown to leave the group as it is. The user has to own the folder to
        // create the temporary there and move it into place.
        ASSERT_EQ(::chown(dir_.c_str(), who->user, static_cast<gid_t>(-1)), 0);
        // A new file would normally not get this second group by itself, so the save has to hand
        // the file over to it explicitly.
        ASSERT_EQ(::chown(target.c_str(), who->user, who->secondGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // The extra group is passed along because a user may give a file only to a group he
        // belongs to.
        const Outcome result = asOrdinaryUser(
            [&] { return writeFileReplacing(target.string(), "new"); }, {who->secondGroup});
        ASSERT_EQ(result.status, static_cast<int>(FileWrite::Status::Ok)) << result.error;
        EXPECT_EQ(contentsOf(target), "new");
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(info.st_uid, who->user);
        EXPECT_EQ(info.st_gid, who->secondGroup);
    }
}

TEST_F(FileIoTest, FileOfAnotherOwnerKeepsItsGroupButNoSetUserIdBit) {
    if (!runningAsRoot())
        GTEST_SKIP() << "only the superuser can make a file of another owner";
    const OrdinaryUser who = *ordinaryUserWithASecondGroup();
    struct Case {
        mode_t before;
        mode_t after;
    };
    // The user may not give the file back to its owner, so a set-user-ID bit
    // would make a program that runs as someone its owner never chose.
    const Case cases[] = {{0664, 0664}, {06775, 02775}, {04775, 0775}};
    // In 06775 the 04000 goes and the 02000 stays, as the group is kept, which leaves 02775. 04775
    // becomes 0775, and 0664 has no such bit to lose.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const fs::path target = dir_ / "shared";
        createFile(target, "old");
        ASSERT_EQ(::chown(dir_.c_str(), who.user, static_cast<gid_t>(-1)), 0);
        // The file belongs to the superuser, and the ordinary user reaches it through the group,
        // which may write in all three modes.
        ASSERT_EQ(::chown(target.c_str(), 0, who.secondGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        const Outcome result = asOrdinaryUser(
            [&] { return writeFileReplacing(target.string(), "new"); }, {who.secondGroup});
        ASSERT_EQ(result.status, static_cast<int>(FileWrite::Status::Ok)) << result.error;
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
        // The new owner shows that the file was replaced and not written in place, where it would
        // still belong to the superuser.
        EXPECT_EQ(info.st_uid, who.user);
        EXPECT_EQ(info.st_gid, who.secondGroup);
    }
}

// ---------------------------------------------------------------- names

TEST_F(FileIoTest, NameTooLongIsCannotCreateAndMakesNothing) {
    // File systems commonly allow 255 bytes for one name, so 300 is too long by itself, however
    // short the rest of the path.
    const std::string longName(300, 'n');
    // The long name is tried as the file's own name and as a folder on the way to it, since the
    // two may fail at different steps.
    for (const fs::path& path : {dir_ / longName, dir_ / longName / "table.charset"}) {
        SCOPED_TRACE(path.string().size());
        const FileWrite whole = writeFileReplacing(path.string(), "new");
        EXPECT_EQ(whole.status, FileWrite::Status::CannotCreate);
        EXPECT_EQ(whole.error, ENAMETOOLONG);
        FileReplacement pieces;
        // The error has to come from begin already, before a caller has produced any pieces.
        const FileWrite begun = pieces.begin(path.string());
        EXPECT_EQ(begun.status, FileWrite::Status::CannotCreate);
        EXPECT_EQ(begun.error, ENAMETOOLONG);
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

} // namespace

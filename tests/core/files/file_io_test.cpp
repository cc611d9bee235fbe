// Replacing a file: whole, in pieces, and when the disk or the process fails.

#include "file_io_fixture.hpp"

using namespace vexlora;
using namespace vexlora::test;

namespace {

// ---------------------------------------------------------------- writing

TEST_F(FileIoTest, ReplacesTheFileAndLeavesNoTemporary) {
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old contents, longer than the new ones");
    const FileWrite result = writeFileReplacing(target.string(), allBytes());
    EXPECT_EQ(result.status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), allBytes());
    // Counting folder entries catches a leftover under any name, not only one that looks like a
    // temporary: the single entry has to be the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, ReplacedFileKeepsItsPermissions) {
    // A file created fresh under the usual umask of 022 comes out as 0644, which is none of these
    // five modes. So a replacement that leaves the mode to creation fails in every round there.
    for (const mode_t mode : {0600, 0640, 0755, 0604, 0664}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir_ / "table.charset";
        createFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_EQ(writeFileReplacing(target.string(), "new").status, FileWrite::Status::Ok);
        EXPECT_EQ(modeOf(target) & 07777, mode);
        EXPECT_EQ(contentsOf(target), "new");
    }
}

TEST_F(FileIoTest, NewFileGetsTheUmaskLikeAnyNewFile) {
    // The umask takes bits away from 0666: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
    for (const mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        // Each round needs a name that does not exist yet, since a file already there would pass
        // its own mode on. std::to_string prints decimal, so the mask 022 makes new18.charset.
        const fs::path target = dir_ / ("new" + std::to_string(mask) + ".charset");
        // The umask belongs to the whole process. It is put back straight after the save and
        // before the ASSERT, which leaves the function on failure and would otherwise pass the
        // mask on to later tests.
        const mode_t previous = ::umask(mask);
        const FileWrite result = writeFileReplacing(target.string(), "x");
        ::umask(previous);
        ASSERT_EQ(result.status, FileWrite::Status::Ok);
        EXPECT_EQ(modeOf(target) & 07777, 0666 & ~mask);
    }
}

TEST_F(FileIoTest, ReplacedFileKeepsItsOwnerWhenThatIsAllowed) {
    if (!runningAsRoot())
        GTEST_SKIP() << "only the superuser can give a file to another owner";
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    // chown takes plain numbers, so no such account has to exist. Both differ from the superuser's
    // own 0, which a newly created file would get as its owner if the save did not hand it over.
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    ASSERT_EQ(writeFileReplacing(target.string(), "new").status, FileWrite::Status::Ok);
    // The word struct is required, because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

TEST_F(FileIoTest, LinkIsWrittenThroughAndStaysALink) {
    const fs::path real = dir_ / "real.charset";
    const fs::path link = dir_ / "link.charset";
    createFile(real, "old");
    // The link holds a relative name, which counts from dir_, where the link itself lies, and not
    // from the working directory of the test.
    fs::create_symlink("real.charset", link);
    ASSERT_EQ(writeFileReplacing(link.string(), "new").status, FileWrite::Status::Ok);
    // Renaming a finished temporary onto the link's own name would put a regular file in the
    // link's place and leave real.charset with "old". This check and the next one catch both
    // halves of that.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(real), "new");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, ChainOfRelativeLinksAcrossFoldersReachesTheFile) {
    // a/first -> ../b/second -> ../c/real.charset: each relative target counts
    // from the folder of its own link, not from the first one's.
    for (const char* folder : {"a", "b", "c"})
        fs::create_directory(dir_ / folder);
    const fs::path real = dir_ / "c" / "real.charset";
    createFile(real, "old");
    fs::create_symlink("../c/real.charset", dir_ / "b" / "second");
    fs::create_symlink("../b/second", dir_ / "a" / "first");
    ASSERT_EQ(writeFileReplacing((dir_ / "a" / "first").string(), "new").status,
              FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(real), "new");
    // A rename onto either link would break the chain at that point, so both are checked and not
    // only the one the caller named.
    EXPECT_TRUE(fs::is_symlink(dir_ / "a" / "first"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "b" / "second"));
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, DanglingLinkCreatesTheFileItNames) {
    const fs::path link = dir_ / "link.charset";
    // A symlink stores its target as text, so it can be made before the file it names exists.
    fs::create_symlink("missing.charset", link);
    ASSERT_EQ(writeFileReplacing(link.string(), "new").status, FileWrite::Status::Ok);
    // is_symlink looks at the link itself. The new file has to appear under the missing name
    // beside it, not in place of the link.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentsOf(dir_ / "missing.charset"), "new");
}

TEST_F(FileIoTest, LinksThatLeadNowhereAreCannotCreateAndStayLinks) {
    struct Case {
        const char* name;
        const char* linkTarget;
        int error;
    };
    // The first link names a file whose folder is missing, so there is nowhere to create it:
    // ENOENT. The second names itself, so following it has no end and has to be given up with
    // ELOOP.
    const Case cases[] = {
        {"into-missing-folder", "no/such/folder/x.charset", ENOENT},
        {"loop", "loop", ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dir_ / c.name;
        fs::create_symlink(c.linkTarget, link);
        const FileWrite result = writeFileReplacing(link.string(), "new");
        EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(fs::is_symlink(link));
        // read_symlink returns the stored text without following it, so it works for the loop as
        // well and shows that the link was not made anew with another target.
        EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
    }
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, DirectoryAsTheNameIsCannotCreateAndLeavesItAlone) {
    const fs::path folder = dir_ / "folder.charset";
    fs::create_directory(folder);
    createFile(folder / "inside", "kept");
    const FileWrite result = writeFileReplacing(folder.string(), "new");
    EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
    // The reason has to be the directory itself, not some later failure to rename over it that
    // might carry another error.
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(contentsOf(folder / "inside"), "kept");
}

TEST_F(FileIoTest, FolderWhereNothingCanBeCreatedIsCannotCreate) {
    // Even the superuser cannot create files in these.
    createFile(dir_ / "plain-file", "a file, not a folder");
    // Three ways for creation to fail whoever asks: a file system that takes no new files, a
    // folder that does not exist, and a regular file used as if it were a folder.
    for (const std::string& path :
         {std::string("/proc/self/table.charset"), std::string("/no-such-folder/table.charset"),
          (dir_ / "plain-file" / "table.charset").string()}) {
        SCOPED_TRACE(path);
        const FileWrite result = writeFileReplacing(path, "new");
        EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
        // The reasons differ from path to path, for example ENOENT for the missing folder and
        // ENOTDIR below the plain file, so the test asks just that some reason is reported.
        EXPECT_NE(result.error, 0);
    }
    EXPECT_EQ(contentsOf(dir_ / "plain-file"), "a file, not a folder");
}

TEST_F(FileIoTest, NewFileInAReadOnlyFolderIsCannotCreate) {
    const fs::path target = dir_ / "table.charset";
    // Read and search permission stay, so names in the folder can still be looked up. What is
    // missing is write permission, which adding an entry needs.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome result =
        withPermissionsApplying(dir_, [&] { return writeFileReplacing(target.string(), "new"); });
    // Write permission returns before the first check, so the folder can be changed and emptied
    // again whatever the checks find.
    fs::permissions(dir_, fs::perms::owner_all);
    // Outcome holds the status as a plain number, hence the cast of the enum value it is compared
    // with.
    EXPECT_EQ(result.status, static_cast<int>(FileWrite::Status::CannotCreate));
    EXPECT_EQ(result.error, EACCES);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileIoTest, FileWithoutWritePermissionIsCannotCreateAndKept) {
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    // A rename asks for write permission on the folder, not on the file it replaces, so it would
    // succeed here. The save has to respect the file's own mode to arrive at EACCES.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    const Outcome result =
        withPermissionsApplying(dir_, [&] { return writeFileReplacing(target.string(), "new"); });
    EXPECT_EQ(result.status, static_cast<int>(FileWrite::Status::CannotCreate));
    EXPECT_EQ(result.error, EACCES);
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, WriteFailureKeepsTheOldFileAndRemovesTheTemporary) {
    struct Case {
        const char* name;
        file_io_internal::WriteCall write;
        int error;
    };
    // In the last row the write takes no bytes. That has to end as an error too, reported as
    // ENOSPC, because a loop that kept retrying the rest would never finish.
    const Case cases[] = {
        {"short write, then disk full", shortWriteThenDiskFull, ENOSPC},
        {"disk full at once", diskFull, ENOSPC},
        {"input/output error", ioError, EIO},
        {"write that makes no progress", writesNothing, ENOSPC},
    };
    const fs::path target = dir_ / "table.charset";
    createFile(target, "the user's old table");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callCount = 0;
        const InjectedCalls injected(nullptr, c.write);
        const FileWrite result = writeFileReplacing(target.string(), allBytes());
        EXPECT_EQ(result.status, FileWrite::Status::WriteFailed);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(contentsOf(target), "the user's old table");
        // The contents alone would not show a save that had already changed the mode of the old
        // file before it failed.
        EXPECT_EQ(modeOf(target) & 07777, 0640u);
        EXPECT_TRUE(leftoverTemporaries().empty());
    }
}

TEST_F(FileIoTest, ShortAndInterruptedWritesStillWriteEverything) {
    const fs::path target = dir_ / "table.charset";
    callCount = 0;
    // write may take fewer bytes than offered or stop with EINTR. The save has to go on from the
    // first byte not yet taken; skipping or repeating one would show in the comparison below.
    const InjectedCalls injected(nullptr, tricklingWrite);
    ASSERT_EQ(writeFileReplacing(target.string(), allBytes()).status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), allBytes());
}

TEST_F(FileIoTest, FileSizeLimitIsWriteFailedAndKeepsTheOldFile) {
    // A real write failure that holds for the superuser too: past RLIMIT_FSIZE
    // a write fails with EFBIG (SIGXFSZ ignored), as a full disk would fail it.
    const fs::path target = dir_ / "table.charset";
    createFile(target, "old");
    // EXPECT_EXIT runs the statement in a child process, so the lowered limit and the ignored
    // signal do not reach the other tests. The child reports through its exit code, where 0 means
    // success, and the empty pattern accepts whatever it prints.
    EXPECT_EXIT(std::_Exit(saveUnderFileSizeLimit(target)), ::testing::ExitedWithCode(0), "");
    // The parent looks at the same folder after the child has ended, so this is what the failed
    // save really left on disk.
    EXPECT_EQ(contentsOf(target), "old");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, FullDeviceIsWriteFailed) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    const FileWrite result = writeFileReplacing("/dev/full", "x");
    EXPECT_EQ(result.status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(result.error, ENOSPC);
    // A superuser's save that went through a temporary and a rename could put a regular file here,
    // for the whole system and not just for this test.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(FileIoTest, DeviceIsWrittenInPlaceNotReplaced) {
    // The device takes the byte and drops it, so there are no contents to compare. What counts is
    // the status and that the name still stands for a device.
    const FileWrite result = writeFileReplacing("/dev/null", "x");
    EXPECT_EQ(result.status, FileWrite::Status::Ok);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(FileIoTest, FifoWithoutReaderIsCannotCreateInsteadOfAWait) {
    const fs::path fifo = dir_ / "pipe.charset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FileWrite result = writeFileReplacing(fifo.string(), "x");
    EXPECT_EQ(result.status, FileWrite::Status::CannotCreate);
    // Opening a fifo for writing waits for a reader unless O_NONBLOCK is set, and then it fails
    // with ENXIO when there is none. Without that the test would hang here.
    EXPECT_EQ(result.error, ENXIO);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// ---------------------------------------------------------------- replacing in pieces

TEST_F(FileIoTest, PiecesReplaceTheFileOnlyAtTheCommit) {
    const fs::path target = dir_ / "out.txt";
    createFile(target, "old");
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
    // The empty piece has to be accepted and add nothing, rather than count as a write that made
    // no progress.
    for (const std::string_view piece : {"first ", "", "second ", "third"})
        ASSERT_EQ(replacement.append(piece).status, FileWrite::Status::Ok);
    // Meanwhile the old file is all there is to see.
    EXPECT_EQ(contentsOf(target), "old");
    // An unnamed temporary has no entry in the folder, so the target stands alone even in the
    // middle of a replacement. Where the file system cannot make one, a named temporary may be
    // listed, and the count is left out.
    if (hasUnnamedFiles(dir_)) {
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
    ASSERT_EQ(replacement.commit().status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), "first second third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, AbandonedReplacementLeavesEverythingAsItWas) {
    const fs::path old = dir_ / "old.txt";
    const fs::path fresh = dir_ / "new.txt";
    createFile(old, "old");
    {
        // Both objects end with this block and no commit is called, so their destructors have to
        // drop the data. One case has an old file to keep, the other has no file that may appear.
        FileReplacement replacingOld;
        FileReplacement creatingNew;
        ASSERT_EQ(replacingOld.begin(old.string()).status, FileWrite::Status::Ok);
        ASSERT_EQ(creatingNew.begin(fresh.string()).status, FileWrite::Status::Ok);
        ASSERT_EQ(replacingOld.append(allBytes()).status, FileWrite::Status::Ok);
        ASSERT_EQ(creatingNew.append(allBytes()).status, FileWrite::Status::Ok);
    }
    EXPECT_EQ(contentsOf(old), "old");
    EXPECT_FALSE(fs::exists(fresh));
    // The one entry is old.txt: neither new.txt nor a temporary of either replacement is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, BeginningAgainAbandonsTheFirstReplacement) {
    const fs::path first = dir_ / "first.txt";
    const fs::path second = dir_ / "second.txt";
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(first.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("meant for the first").status, FileWrite::Status::Ok);
    // There was no commit for the first file, so this second begin has to discard the piece
    // already taken and the temporary that holds it.
    ASSERT_EQ(replacement.begin(second.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("second").status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.commit().status, FileWrite::Status::Ok);
    EXPECT_FALSE(fs::exists(first));
    // Exact contents matter here: text meant for the first file must not run into the second.
    EXPECT_EQ(contentsOf(second), "second");
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(FileIoTest, MovedReplacementCarriesOnAndTheMovedFromOneDoesNothing) {
    const fs::path target = dir_ / "out.txt";
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("one ").status, FileWrite::Status::Ok);
    // The unfinished file passes to the new object along with "one ", so the next piece follows it
    // without another begin.
    FileReplacement moved(std::move(replacement));
    ASSERT_EQ(moved.append("two").status, FileWrite::Status::Ok);
    FileReplacement assigned;
    // Move assignment is tried as well as move construction, here into an object that never began
    // a replacement.
    assigned = std::move(moved);
    ASSERT_EQ(assigned.commit().status, FileWrite::Status::Ok);
    EXPECT_EQ(contentsOf(target), "one two");
    // The two moved-from objects are used on purpose. They have to answer with a failure, as if
    // never begun, and leave the file that assigned has committed alone.
    EXPECT_EQ(moved.commit().status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(replacement.append("x").status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(contentsOf(target), "one two");
}

TEST_F(FileIoTest, FailedPieceFailsTheRestAndKeepsTheOldFile) {
    const fs::path target = dir_ / "out.txt";
    createFile(target, "old");
    FileReplacement replacement;
    ASSERT_EQ(replacement.begin(target.string()).status, FileWrite::Status::Ok);
    ASSERT_EQ(replacement.append("fits").status, FileWrite::Status::Ok);
    {
        // The failing write lasts for this block only, so the calls after it reach the real one
        // again.
        const InjectedCalls injected(nullptr, ioError);
        const FileWrite failed = replacement.append("does not fit");
        EXPECT_EQ(failed.status, FileWrite::Status::WriteFailed);
        EXPECT_EQ(failed.error, EIO);
    }
    // The disk has room again, but the file would miss a piece.
    const FileWrite again = replacement.append("fits again");
    EXPECT_EQ(again.status, FileWrite::Status::WriteFailed);
    // The error of the first failure is kept and given again, although this write could have
    // succeeded. A caller who checks only the last call still learns the cause.
    EXPECT_EQ(again.error, EIO);
    const FileWrite committed = replacement.commit();
    EXPECT_EQ(committed.status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(committed.error, EIO);
    EXPECT_EQ(contentsOf(target), "old");
    // The replacement object is still alive at this point, so the failed commit itself, at the
    // latest, has to have removed the temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileIoTest, ReplacementThatNeverBeganWritesNothing) {
    FileReplacement never;
    EXPECT_EQ(never.append("x").status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(never.commit().status, FileWrite::Status::WriteFailed);
    FileReplacement failed;
    // A begin that failed leaves the object as if it had not begun: the calls below report
    // WriteFailed, not the CannotCreate of the begin.
    EXPECT_EQ(failed.begin((dir_ / "no-folder" / "x").string()).status,
              FileWrite::Status::CannotCreate);
    EXPECT_EQ(failed.append("x").status, FileWrite::Status::WriteFailed);
    EXPECT_EQ(failed.commit().status, FileWrite::Status::WriteFailed);
    EXPECT_TRUE(fs::is_empty(dir_));
}

} // namespace

// Reading a file whole, and to its end whatever its size says.

#include "file_io_fixture.hpp"

using namespace vexlora;
using namespace vexlora::test;

namespace {

// ---------------------------------------------------------------- reading

TEST_F(FileIoTest, ReadsEveryByteOfAFile) {
    const fs::path file = dir_ / "text.txt";
    createFile(file, allBytes() + allBytes());
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const FileRead result = reader.read(file.string());
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_EQ(result.bytes, allBytes() + allBytes());
    }
}

// The callback gets the file's size and returns the extra room wanted: 5000 / 2 = 2500 here, so
// the capacity must reach 7500 while the bytes themselves stay as they are on disk.
TEST_F(FileIoTest, ATextFileIsReadWithTheRoomAskedForPastItsEnd) {
    const std::string bytes(5000, 'q');
    createFile(dir_ / "room.txt", bytes);
    const FileRead result =
        readTextFile((dir_ / "room.txt").string(), [](std::size_t size) { return size / 2; });
    EXPECT_EQ(result.status, FileRead::Status::Ok);
    EXPECT_EQ(result.bytes, bytes);
    EXPECT_GE(result.bytes.capacity(), 7500u);
}

TEST_F(FileIoTest, TextFilesOfNoSizeReadAsEmptyWithoutBeingRead) {
    // A FIFO with no writer and the endless devices would hang a reader.
    const fs::path fifo = dir_ / "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    createFile(dir_ / "empty.txt", "");
    // All four report size 0, and that alone must settle the result: /dev/zero comes back Ok and
    // empty although reading it would never reach an end.
    for (const std::string& path : {fifo.string(), (dir_ / "empty.txt").string(),
                                    std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const FileRead result = readTextFile(path);
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST_F(FileIoTest, NamesThatDoNotOpenAreCannotOpen) {
    fs::create_directory(dir_ / "folder.txt");
    // A relative target is resolved from the link's own folder, so it means missing.txt in dir_,
    // which this test never creates.
    fs::create_symlink("missing.txt", dir_ / "dangling.txt");
    struct Case {
        fs::path path;
        int error;
    };
    // On Linux a folder can be opened for reading and fails with EISDIR at the first read, yet it
    // has to count as CannotOpen, not ReadFailed. The last path gives ENOENT rather than ENOTDIR
    // because missing.txt itself does not exist.
    const Case cases[] = {
        {dir_ / "missing.txt", ENOENT},
        {dir_ / "folder.txt", EISDIR},
        {dir_ / "dangling.txt", ENOENT},
        {dir_ / "missing.txt" / "below", ENOENT},
    };
    for (const Reader& reader : kReaders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.path.string());
            const FileRead result = reader.read(c.path.string());
            EXPECT_EQ(result.status, FileRead::Status::CannotOpen);
            EXPECT_EQ(result.error, c.error);
            EXPECT_TRUE(result.bytes.empty());
        }
    }
}

TEST_F(FileIoTest, FileWithoutReadPermissionIsCannotOpen) {
    const fs::path file = dir_ / "secret.txt";
    createFile(file, "secret");
    // Replaces the whole mode, so no read bit is left and opening for reading gives EACCES.
    fs::permissions(file, fs::perms::owner_write);
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        // Mode bits do not stop root, so a direct call could succeed there. The Outcome that comes
        // back holds the status as a plain int, hence the cast below.
        const Outcome result =
            withPermissionsApplying(dir_, [&] { return reader.read(file.string()); });
        EXPECT_EQ(result.status, static_cast<int>(FileRead::Status::CannotOpen));
        EXPECT_EQ(result.error, EACCES);
    }
}

// The file starts with ten bytes. When it grows by 5000, the text reader still returns ten and the
// other reader 5010; when it shrinks, both return the three bytes that are left, with no padding
// up to the earlier size. The table relies on kReaders[0] being the text reader.
TEST_F(FileIoTest, FileChangingWhileItIsReadGivesOnlyBytesActuallyRead) {
    struct Case {
        const char* name;
        Reader reader;
        file_io_internal::ReadCall read;
        std::string expected;
    };
    // A text file is read as far as the size taken at opening; a file read to
    // its end follows its growth.
    const Case cases[] = {
        {"grows", kReaders[0], readAfterGrowing, "0123456789"},
        {"shrinks", kReaders[0], readAfterShrinking, "012"},
        {"grows", kReaders[1], readAfterGrowing, "0123456789" + std::string(5000, 'g')},
        {"shrinks", kReaders[1], readAfterShrinking, "012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader.name) + " " + c.name);
        changingFile = dir_ / (std::string(c.name) + ".txt");
        createFile(changingFile, "0123456789");
        // Reset for each case: a count left over from the case before would satisfy the check
        // after the read.
        callCount = 0;
        const InjectedCalls injected(c.read, nullptr);
        const FileRead result = c.reader.read(changingFile.string());
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_EQ(result.bytes, c.expected);
        // Shows that the injected read really ran. The text reader's growing case expects just the
        // original ten bytes, so it would also pass with an ordinary read.
        EXPECT_GT(callCount, 0);
    }
}

// A reader that takes a short count for the end of the file returns too little here, and one that
// takes an interruption for an error does not return Ok.
TEST_F(FileIoTest, ShortAndInterruptedReadsStillReadEverything) {
    const fs::path file = dir_ / "text.txt";
    createFile(file, allBytes());
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        callCount = 0;
        const InjectedCalls injected(tricklingRead, nullptr);
        const FileRead result = reader.read(file.string());
        EXPECT_EQ(result.status, FileRead::Status::Ok);
        EXPECT_EQ(result.bytes, allBytes());
    }
}

TEST_F(FileIoTest, ReadErrorIsReadFailedWithNoBytes) {
    const fs::path file = dir_ / "text.txt";
    createFile(file, "some text");
    struct Case {
        const char* name;
        file_io_internal::ReadCall read;
    };
    // In the second case some bytes have already arrived when the error comes. They must be
    // dropped, so that a caller never gets part of a file along with ReadFailed.
    const Case cases[] = {{"at once", readIoError}, {"midway", readIoErrorAfterAFirstPiece}};
    for (const Reader& reader : kReaders) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + " " + c.name);
            callCount = 0;
            const InjectedCalls injected(c.read, nullptr);
            const FileRead result = reader.read(file.string());
            EXPECT_EQ(result.status, FileRead::Status::ReadFailed);
            EXPECT_EQ(result.error, EIO);
            EXPECT_TRUE(result.bytes.empty());
        }
    }
}

TEST_F(FileIoTest, FileTooLargeForMemoryIsOutOfMemory) {
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's allocator aborts instead of throwing";
    // A sparse 1 GiB file read in a child limited to 64 MiB of address space.
    const fs::path file = dir_ / "huge.txt";
    createFile(file, "");
    // Extending the empty file sets its size to 2^30 bytes without writing them, so the test needs
    // hardly any disk space.
    fs::resize_file(file, std::uintmax_t{1} << 30);
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        // The statement runs in a child process, so the memory limit does not touch the other
        // tests. _Exit ends the child without running exit handlers or static destructors, and the
        // empty pattern accepts whatever it prints.
        EXPECT_EXIT(std::_Exit(loadUnderMemoryLimit(reader, file)), ::testing::ExitedWithCode(0),
                    "");
    }
}

// ---------------------------------------------------------------- reading to the end

TEST_F(FileIoTest, SourcesThatDoNotTellTheirSizeAreReadToTheirEnd) {
    // A pipe, longer than one read and written while it is read.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string long_ = allBytes() + std::string(1 << 20, 'p') + allBytes();
    // The text is over 1 MiB, more than a pipe holds by default, so writing it on this thread
    // before reading would block forever. Closing the write end afterwards is what lets the reader
    // see the end.
    std::thread writer([&] {
        writeWhole(pipeFds[1], long_);
        ::close(pipeFds[1]);
    });
    const FileRead piped = readWhole("/proc/self/fd/" + std::to_string(pipeFds[0]));
    // The read end is closed after the join, because a write to a pipe without readers raises
    // SIGPIPE.
    writer.join();
    ::close(pipeFds[0]);
    EXPECT_EQ(piped.status, FileRead::Status::Ok);
    // Compared inside EXPECT_TRUE so that a failure prints the length and not a megabyte of text.
    EXPECT_TRUE(piped.bytes == long_) << piped.bytes.size() << " bytes";

    // A FIFO whose writer comes after the reader opened it.
    const fs::path fifo = dir_ / "pipe.charset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread fifoWriter([&] {
        const int fd = openFifoForWriting(fifo.string());
        // A failed ASSERT returns from this lambda alone, so the test itself goes on to the join.
        ASSERT_GE(fd, 0) << "no reader on the fifo";
        writeWhole(fd, "065=Z\r\n");
        ::close(fd);
    });
    const FileRead fromFifo = readWhole(fifo.string());
    fifoWriter.join();
    EXPECT_EQ(fromFifo.status, FileRead::Status::Ok);
    EXPECT_EQ(fromFifo.bytes, "065=Z\r\n");

    // A /proc file tells size 0.
    const FileRead proc = readWhole("/proc/self/status");
    EXPECT_EQ(proc.status, FileRead::Status::Ok);
    // The rest of the file differs from run to run, so just its start is checked; rfind with
    // position 0 matches nowhere else.
    EXPECT_EQ(proc.bytes.rfind("Name:", 0), 0u) << proc.bytes;

    const FileRead null = readWhole("/dev/null");
    EXPECT_EQ(null.status, FileRead::Status::Ok);
    EXPECT_TRUE(null.bytes.empty());
}

TEST_F(FileIoTest, PipesAndDevicesAreReadNoLongerThanThePatience) {
    const fs::path fifo = dir_ / "pipe.charset";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto patience = std::chrono::milliseconds(200);
    std::size_t taken = 0;
    // Shared by the first and the last read of this test. The stalled read has a handler of its
    // own, so the count is still 0 when the endless device is read.
    const PieceHandler count = [&taken](std::string_view piece) { taken += piece.size(); };
    // Nobody ever opens it for writing.
    const FileRead nobody = readFileToEnd(fifo.string(), count, patience);
    EXPECT_EQ(nobody.status, FileRead::Status::ReadFailed);
    EXPECT_EQ(nobody.error, ETIMEDOUT);
    EXPECT_EQ(taken, 0u);

    // A writer that gave a little and keeps the FIFO open without a word. This
    // process holds a reader of its own, so that the writer opens at once and
    // its bytes wait in the FIFO for the reader under test, whenever it comes.
    const int keeper = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(keeper, 0) << std::strerror(errno);
    // Opening a FIFO for writing with O_NONBLOCK fails with ENXIO while it has no reader, so
    // keeper must be open first.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    writeWhole(writer, "065=Z\r\n");
    std::string given;
    const FileRead stalled = readFileToEnd(
        fifo.string(), [&given](std::string_view piece) { given.append(piece); }, patience);
    ::close(writer);
    ::close(keeper);
    EXPECT_EQ(stalled.status, FileRead::Status::ReadFailed);
    EXPECT_EQ(stalled.error, ETIMEDOUT);
    // Handed over as it came, before the wait for more.
    EXPECT_EQ(given, "065=Z\r\n");

    // A device that never ends, slow enough not to reach the bound meanwhile.
    const FileRead endless = readFileToEnd("/dev/urandom", count, patience);
    EXPECT_EQ(endless.status, FileRead::Status::ReadFailed);
    // Running into the size bound would give OutOfMemory with EFBIG instead, as the next test
    // expects.
    EXPECT_EQ(endless.error, ETIMEDOUT);
    EXPECT_GT(taken, 0u);
}

TEST_F(FileIoTest, EndlessDeviceIsOutOfMemoryPastTheBound) {
    std::size_t taken = 0;
    // The device tells size 0, so everything it gives counts as beyond the size. The handler may
    // get up to the bound but no more, and must get over half of it, which rules out giving up
    // early.
    const FileRead result =
        readFileToEnd("/dev/zero", [&taken](std::string_view piece) { taken += piece.size(); });
    EXPECT_EQ(result.status, FileRead::Status::OutOfMemory);
    EXPECT_EQ(result.error, EFBIG);
    EXPECT_LE(taken, kMostBytesBeyondSize);
    EXPECT_GT(taken, kMostBytesBeyondSize / 2);
}

} // namespace

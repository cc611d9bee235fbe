// Names of descriptors the process holds, and saves written through them.

#include "core/files/file_paths.hpp"
#include "file_io_fixture.hpp"

using namespace vexlora;
using namespace vexlora::test;

namespace {

// Adds to the shared fixture the different names of one descriptor, so that a test can run the
// same steps through each of them and expect the same result.
class FilePathsTest : public FileIoTest {
  protected:
    // The names that stand for descriptor fd: directly, through /dev/fd, and
    // through a link of the user's own.
    [[nodiscard]] std::vector<std::string> namesOf(int fd) const {
        const std::string number = std::to_string(fd);
        // The number in the link's name keeps the links of different descriptors apart. A second
        // call for the same number in one test would throw, because create_symlink does not
        // overwrite.
        const fs::path link = dir_ / ("link-to-" + number);
        fs::create_symlink("/dev/fd/" + number, link);
        return {"/dev/fd/" + number, "/proc/self/fd/" + number, "/proc/thread-self/fd/" + number,
                link.string()};
    }
};

TEST_F(FilePathsTest, NamesOfHeldDescriptorsAreFound) {
    // A folder serves as well as a file here, since the names are only looked up and nothing is
    // written.
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const std::string& name : namesOf(fd)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(heldDescriptor(name), fd);
    }
    EXPECT_EQ(heldDescriptor("/dev/stdout"), STDOUT_FILENO);
    EXPECT_EQ(heldDescriptor("/dev/stderr"), STDERR_FILENO);
    ::close(fd);
    // Not open, not a number, not this process's folder, not a descriptor at all.
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(fd), std::string("/proc/self/fd/x"),
          std::string("/proc/self/fd/-1"), "/proc/" + std::to_string(::getppid()) + "/fd/0",
          std::string("/dev/null"), (dir_ / "plain").string(), std::string("relative")}) {
        SCOPED_TRACE(name);
        // Here -1 means that no descriptor was found. The first name was good until the close
        // above. The parent's fd/0 must not be taken for 0, as that would send a save to this
        // process's own standard input.
        EXPECT_EQ(heldDescriptor(name), -1);
    }
}

TEST_F(FilePathsTest, FileOpenedForAppendingIsAppendedToNotReplaced) {
    // As the shell opens it for ">> log.txt".
    const fs::path log = dir_ / "log.txt";
    // The unnamed stream ends with this statement, which flushes and closes it, so the line is on
    // disk before the file is opened again below.
    std::ofstream(log, std::ios::binary) << "earlier\n";
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string expected = "earlier\n";
    for (const std::string& name : namesOf(fd)) {
        SCOPED_TRACE(name);
        // Every round adds one line, its own name, so a save that truncated or replaced the file
        // would lose "earlier" and the lines before it.
        const FileWrite written = writeFileReplacing(name, name + "\n");
        EXPECT_EQ(written.status, FileWrite::Status::Ok) << std::strerror(written.error);
        expected += name + "\n";
    }
    ::close(fd);
    EXPECT_EQ(contentsOf(log), expected);
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    // The same inode number shows that the file was written in place; a rename would have brought
    // in another file under this name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(fs::is_symlink(dir_ / ("link-to-" + std::to_string(fd))));
}

TEST_F(FilePathsTest, PipeIsWrittenThroughItsDescriptor) {
    int pipeFds[2];
    // With O_NONBLOCK a full or empty pipe gives an error instead of leaving the test waiting.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    std::string expected;
    for (const std::string& name : namesOf(pipeFds[1])) {
        SCOPED_TRACE(name);
        // In pieces too, each written where the last one ended.
        FileReplacement replacement;
        ASSERT_EQ(replacement.begin(name).status, FileWrite::Status::Ok);
        EXPECT_EQ(replacement.append("<").status, FileWrite::Status::Ok);
        EXPECT_EQ(replacement.append(name + ">").status, FileWrite::Status::Ok);
        // The commit must not close the descriptor, because the next name in the loop stands for
        // the same one.
        const FileWrite committed = replacement.commit();
        EXPECT_EQ(committed.status, FileWrite::Status::Ok) << std::strerror(committed.error);
        expected += "<" + name + ">";
    }
    // The descriptor stays open, and non-blocking as its owner left it.
    EXPECT_NE(::fcntl(pipeFds[1], F_GETFL) & O_NONBLOCK, 0);
    ::close(pipeFds[1]);
    // One byte more than expected leaves room for surplus output, which the count returned by read
    // would then show.
    std::string got(expected.size() + 1, '\0');
    EXPECT_EQ(::read(pipeFds[0], got.data(), got.size()), static_cast<ssize_t>(expected.size()));
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
    ::close(pipeFds[0]);
}

TEST_F(FilePathsTest, DescriptorOpenOnlyForReadingIsCannotCreate) {
    const fs::path file = dir_ / "read-only.txt";
    std::ofstream(file, std::ios::binary) << "kept";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const FileWrite written = writeFileReplacing("/dev/fd/" + std::to_string(fd), "new");
    ::close(fd);
    EXPECT_EQ(written.status, FileWrite::Status::CannotCreate);
    // The descriptor's own access mode decides, not the permissions of the file behind it. The
    // refusal has to come as CannotCreate, before any data is written.
    EXPECT_EQ(written.error, EBADF);
    EXPECT_EQ(contentsOf(file), "kept");
}

TEST_F(FilePathsTest, LinksAreFollowedToTheFileTheyName) {
    fs::create_directory(dir_ / "sub");
    fs::create_symlink("sub/second", dir_ / "first");
    // This target counts from sub, where the link lies, and so leads to dir_/target. Counted from
    // dir_ it would leave the test's folder.
    fs::create_symlink("../target", dir_ / "sub" / "second");
    std::string path = (dir_ / "first").string();
    int error = 0;
    ASSERT_TRUE(resolveLinks(path, error));
    // The path is changed in place and may still hold steps such as sub/../target, so it is
    // normalised before the comparison. The target does not exist, and resolving succeeds all the
    // same.
    EXPECT_EQ(fs::path(path).lexically_normal(), dir_ / "target");

    fs::create_symlink("loop", dir_ / "loop");
    std::string loop = (dir_ / "loop").string();
    EXPECT_FALSE(resolveLinks(loop, error));
    EXPECT_EQ(error, ELOOP);
}

} // namespace

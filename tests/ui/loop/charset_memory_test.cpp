// "Открыть набор..." that fails gives back what it read: nothing of a long line of a
// file that failed stays resident.

#include "program_fixture.hpp"

#include "support/sanitizers.hpp"

#include "core/files/file_io_internal.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unistd.h>

using namespace vexlora;
using namespace vexlora::ui;
using namespace vexlora::ui::test;
using vexlora::test::kUnderAddressSanitizer;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The memory the process holds now, from /proc.
std::size_t residentBytes() {
    // The first two fields are the total and the resident size, both in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// A disk that gives one line of 256 MiB and then fails.
std::size_t given = 0;
// Sends no line break, so the reader has to keep everything as one unfinished line. The last block
// is cut so that `given` stops at exactly 256 MiB, and the next call fails.
ssize_t longLineThenIoError(int, void* buffer, std::size_t count) {
    constexpr std::size_t kLine = 256 * kMiB;
    if (given >= kLine) {
        errno = EIO;
        return -1;
    }
    const std::size_t n = std::min(count, kLine - given);
    std::memset(buffer, given == 0 ? '0' : 'x', n);
    given += n;
    return static_cast<ssize_t>(n);
}

} // namespace

class CharsetMemoryTest : public QObject {
    Q_OBJECT

  private slots:
    void aFailedOpenGivesBackWhatItRead() {
        if (kUnderAddressSanitizer)
            QSKIP("the address sanitizer's allocator holds freed memory its own way");
        // Built before the first measurement, so the window's own memory is not counted as growth.
        ProgramFixture f;
        QTemporaryDir dir;
        const QString name = dir.filePath("long.charset");
        // The temporary stream closes the file at the end of this statement. The file only has to
        // exist, as the replaced read call supplies the data.
        std::ofstream(QFile::encodeName(name).toStdString()) << "065=A\r\n";

        const std::size_t before = residentBytes();
        given = 0;
        const auto real = file_io_internal::readCall;
        file_io_internal::readCall = longLineThenIoError;
        f.dialogs.openNames.push_back(QFile::encodeName(name).toStdString());
        f.command(CommandId::OpenCharset);
        // Put back before the checks, since a failing one returns at once.
        file_io_internal::readCall = real;
        QCOMPARE(f.dialogs.messages.size(), 1u);
        QCOMPARE(f.dialogs.messages[0].text, QStringLiteral("Ошибка чтения\n") + name);
        // Without this, an open that gave up early would pass the memory check with little to give
        // back.
        QVERIFY(given >= 256 * kMiB);
        const std::size_t after = residentBytes();
        // The margin allows for ordinary growth: from 100 MiB, 131 passes, while keeping the line
        // would give about 356.
        QVERIFY2(after < before + 32 * kMiB,
                 qPrintable(QStringLiteral("%1 MiB held after the failed open, %2 MiB before")
                                .arg(after / kMiB)
                                .arg(before / kMiB)));
    }
};

QTEST_MAIN(CharsetMemoryTest)
#include "charset_memory_test.moc"

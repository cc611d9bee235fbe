// The window program itself, started as a desktop would start it.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Whether the process ignores the signal, from the mask the kernel shows.
[[nodiscard]] bool ignoresSignal(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return false;
}

} // namespace

class WindowProgramTest : public QObject {
    Q_OBJECT

  private slots:
    void fileSizeSignalIsIgnored() {
        // Past a file-size limit the kernel sends SIGXFSZ, which would end the
        // program; ignored, the write fails with EFBIG and the save says so.
        QTemporaryDir folder;
        QProcess window;
        window.setWorkingDirectory(folder.path());
        window.start(QStringLiteral(VEXLORA_WINDOW_PATH), {});
        QVERIFY(window.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(ignoresSignal(window.processId(), SIGXFSZ), 20000);
        QCOMPARE(window.state(), QProcess::Running);
        window.kill();
        window.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(WindowProgramTest)
#include "window_program_test.moc"

// The message boxes' unattended log and the single-instance marker.
#include "AppDialogs.h"
#include "Errors.h"
#include "NamedMutex.h"
#include "ProcessProtection.h"
#include "PrinterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <csignal>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the message-box log at a file of the test's own and sets the title the boxes log.
// TearDown removes the variable again, so it does not outlive the temporary folder.
class MessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv(rfid::ui::kMessageLogVariable, file().toLocal8Bit());
        rfid::ui::SetApplicationTitle("RFID");
    }
    void TearDown() override { qunsetenv(rfid::ui::kMessageLogVariable); }
    QString file() const { return dir.path() + "/boxes.log"; }
    // Empty when no box has been logged yet and the file does not exist.
    QString contents() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MessageLog, BoxesAreLoggedWithKindTitleAndText) {
    rfid::ui::ShowErrorBox(QStringLiteral("ORA-12545: 연결 실패"));
    rfid::ui::ShowMessage(QStringLiteral("첫 줄\r\n둘째 줄"));
    // Each box is one line of kind, title and text separated by tabs. The text's CRLF becomes the
    // two characters backslash and n, so the box stays on one line.
    EXPECT_EQ(contents(),
              QStringLiteral("error\tRFID\tORA-12545: 연결 실패\nnotice\tRFID\t첫 줄\\n둘째 줄\n"));
}

// RunGuarded returns true when the work ends normally and false when it throws. Each thrown
// message is logged as an error box under the title current at that moment.
TEST_F(MessageLog, GuardedWorkShowsWhatLeavesIt) {
    EXPECT_TRUE(rfid::ui::RunGuarded([] {}));
    EXPECT_FALSE(rfid::ui::RunGuarded([] { throw EConvertError("'' is not a valid integer value"); }));
    EXPECT_FALSE(rfid::ui::RunGuarded([] { throw std::runtime_error("plain failure"); }));
    // Only the box after this line carries the new title; the two before were written under RFID.
    rfid::ui::SetApplicationTitle("DRANVEL");
    EXPECT_FALSE(rfid::ui::RunGuarded([] { throw EAppError("launcher failure"); }));
    EXPECT_EQ(contents(), QStringLiteral("error\tRFID\t'' is not a valid integer value\n"
                                         "error\tRFID\tplain failure\n"
                                         "error\tDRANVEL\tlauncher failure\n"));
}

// NamedMutex allows one holder per name at a time, and another name is independent. Closing first
// frees the name for second.
TEST(NamedMutexTest, OneHolderPerName) {
    QTemporaryDir runtime;
    // The caller's XDG_RUNTIME_DIR is saved here and put back at the end.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(NamedMutex::LockFile("RFID"), runtime.path() + "/RFID.lock");
    NamedMutex first, second, other;
    EXPECT_TRUE(first.Acquire("RFID"));
    EXPECT_FALSE(second.Acquire("RFID"));
    EXPECT_TRUE(other.Acquire("DRANVEL"));
    first.Close();
    EXPECT_TRUE(second.Acquire("RFID"));
    qunsetenv("XDG_RUNTIME_DIR");
    // Without the variable, the lock file goes into an rfid-locks folder under /tmp. Only the
    // prefix is checked, not the uid that follows it.
    EXPECT_TRUE(NamedMutex::LockFile("RFID").endsWith("/RFID.lock"));
    EXPECT_TRUE(NamedMutex::LockFile("RFID").startsWith("/tmp/rfid-locks-"));
    qputenv("XDG_RUNTIME_DIR", saved);
}

namespace {

// Without XDG_RUNTIME_DIR the lock folder lies in the shared temporary folder
// (here one of the test's own), where another user could have made it first.
class SharedLockFolder : public ::testing::Test {
protected:
    // The path the fixture expects NamedMutex to use: rfid-locks-<uid> in the test's own temporary
    // folder.
    QString folder() const { return temp.path() + QStringLiteral("/rfid-locks-%1").arg(getuid()); }
    // lstat describes a link as itself, not as the folder it leads to.
    static struct stat infoOf(const QString& path) {
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info;
    }

    QTemporaryDir temp;
    ScopedEnv tmpdir{"TMPDIR", temp.path()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", QString()};
};

} // namespace

TEST_F(SharedLockFolder, IsMadeForThisUserAloneWhenMissing) {
    EXPECT_EQ(NamedMutex::LockFolder(), folder());
    NamedMutex first, second;
    EXPECT_TRUE(first.Acquire("RFID"));
    EXPECT_TRUE(first.Problem().isEmpty());
    const struct stat info = infoOf(folder());
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The 07777 mask keeps the sticky and set-id bits as well, so the mode must be exactly 0700
    // with none of them set.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
    // A name held by another process is refused without a word.
    EXPECT_FALSE(second.Acquire("RFID"));
    // A refusal because another holder has the name is not a problem, so Problem stays empty.
    EXPECT_TRUE(second.Problem().isEmpty());
}

TEST_F(SharedLockFolder, OneThatIsNotRightIsRefusedWithWhatIsWrong) {
    const QString elsewhere = temp.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // mkpath's mode is cut by the umask, so each folder made here is chmodded to its exact mode
    // afterwards.
    const auto madeWith = [](unsigned mode) {
        return [mode](const QString& path) {
            QDir().mkpath(path);
            ::chmod(QFile::encodeName(path).constData(), mode);
        };
    };
    // Each case makes the lock folder wrong in one way and names the words the refusal must
    // contain.
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        QString said;
    } cases[] = {
        {"open to the group", madeWith(0750), "권한이 0750입니다"},
        {"open to everyone", madeWith(0777), "권한이 0777입니다"},
        {"with the sticky bit", madeWith(01733), "권한이 1733입니다"},
        {"a link to a folder of this user",
         [&](const QString& path) { QFile::link(elsewhere, path); },
         "폴더가 아닙니다"},
        {"a file", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }, "폴더가 아닙니다"},
        {"another user's",
         [](const QString& path) {
             QDir().mkpath(path);
             ::chmod(QFile::encodeName(path).constData(), 0700);
             // If chown fails, the folder is removed, so the check below skips this case instead
             // of testing a folder owned by this user.
             if (::chown(QFile::encodeName(path).constData(), getuid() + 1, getgid()) != 0)
                 QDir(path).removeRecursively(); // only root may give a folder away
         },
         QStringLiteral("소유자가 이 사용자(uid %1)가 아닌 uid %2입니다").arg(getuid()).arg(getuid() + 1)},
    };
    for (const auto& c : cases) {
        c.make(folder());
        // A link counts as present even when its target is missing, so only the removed folder
        // leads to a skip.
        if (!QFileInfo::exists(folder()) && !QFileInfo(folder()).isSymLink()) {
            std::cout << "skipped, needs root: " << c.what << std::endl;
            continue;
        }
        NamedMutex marker;
        EXPECT_FALSE(marker.Acquire("RFID")) << c.what;
        EXPECT_FALSE(marker.Held()) << c.what;
        EXPECT_TRUE(marker.Problem().startsWith(QStringLiteral("잠금 폴더 ") + folder())) << c.what;
        EXPECT_TRUE(marker.Problem().contains(c.said)) << c.what << ": " << marker.Problem().toStdString();
        EXPECT_TRUE(marker.Problem().contains("XDG_RUNTIME_DIR")) << c.what;
        // No lock file may appear in the folder, nor in elsewhere through the link.
        EXPECT_FALSE(QFile::exists(folder() + "/RFID.lock")) << c.what;
        EXPECT_FALSE(QFile::exists(elsewhere + "/RFID.lock")) << c.what;
        // A real folder is removed with its contents. A link or file is removed as a single entry,
        // which leaves elsewhere as it was.
        if (QFileInfo(folder()).isDir() && !QFileInfo(folder()).isSymLink())
            QDir(folder()).removeRecursively();
        else
            QFile::remove(folder());
    }
}

namespace {

// Runs check in a child process of its own and gives its exit code (-1 when
// it did not end normally); a child may change its limits and identity freely.
int inChildProcess(const std::function<int()>& check) {
    // The child leaves through _exit, which runs none of the test program's atexit handlers or
    // static destructors in the copied process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check());
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes run from 0 to 255, so -1 marks a child that was ended by a signal or in another
    // abnormal way.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether a process of the same user that started target (not an
// administrator) can attach to it as a debugger does.
int attachable(bool protectTarget) {
    // As an ordinary user: the administrator may attach to anything.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
        return 3;
    // Setup failures return 3, which neither expectation below accepts. The target writes one byte
    // once its protection is in place, and the read below waits for that byte, so the attach never
    // happens before KeepSecretsOutOfCoreDumps has run.
    int ready[2];
    if (::pipe(ready) != 0)
        return 3;
    const pid_t target = ::fork();
    if (target == 0) {
        // Changing the user made this process non-dumpable; a started program is not.
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        if (protectTarget)
            KeepSecretsOutOfCoreDumps();
        [[maybe_unused]] const auto written = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    [[maybe_unused]] const auto got = ::read(ready[0], &byte, 1);
    // Tracer and target run as the same ordinary user, so the attach is not refused for a
    // difference of user. The target is then killed and reaped whether or not the attach worked.
    const bool attached = ::ptrace(PTRACE_ATTACH, target, nullptr, nullptr) == 0;
    ::kill(target, SIGKILL);
    ::waitpid(target, nullptr, 0);
    return attached ? 1 : 0;
}

} // namespace

TEST(ProcessProtection, NoCoreDumpAndNoDebuggerWithoutAdministratorRights) {
    // These checks run in a child, because KeepSecretsOutOfCoreDumps changes the limits of the
    // process it runs in, and the child's changes end with it.
    const int checked = inChildProcess([] {
        KeepSecretsOutOfCoreDumps();
        rlimit core{};
        // Both the soft and the hard core limit must be 0.
        if (::getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_cur != 0 || core.rlim_max != 0)
            return 1;
        // PR_GET_DUMPABLE returns 0 for a process that is not dumpable.
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            return 2;
        // The process still reads its own entries, as the path rule does.
        if (QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().isEmpty())
            return 3;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly) || status.readAll().isEmpty())
            return 4;
        return 0;
    });
    EXPECT_EQ(checked, 0) << "1: core limit, 2: still dumpable, 3 and 4: own /proc entries unreadable";

    // Changing to another user fails without the administrator, and attachable would then return
    // 3.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the attach check changes the user, which needs the administrator";
    // Without the protection the attach works, so its refusal below is the protection's.
    ASSERT_EQ(inChildProcess([] { return attachable(false); }), 1);
    EXPECT_EQ(inChildProcess([] { return attachable(true); }), 0);
}

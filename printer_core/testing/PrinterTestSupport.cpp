/*
 * Helpers shared by the printer tests. runWithSilentAddress forks a child that gets its own
 * network namespace and routes kUnreachableAddress to loopback, and falls back to running the
 * check in this process. The other helpers are RAII objects: each replaces a global (gIni, an
 * environment variable, the pinger) or owns a resource (a pty master, a FIFO watched by a rescue
 * thread) and restores or releases it when destroyed.
 */
#include "PrinterTestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An exit code that means "no namespace"; a check that returns this value is taken as not run and
// is run again in this process.
constexpr int kNoNamespace = 77;

bool unreachableAddressIsGateway() {
    QFile routes(QStringLiteral("/proc/net/route"));
    // If the route table cannot be read, the address is not treated as the gateway, and the check
    // runs here.
    if (!routes.open(QIODevice::ReadOnly))
        return false;
    // Gateways stand in the third column in network byte order, hexadecimal.
    return routes.readAll().contains("\t010200C0\t");
}

int runInSilentNamespace(const std::function<int()>& check) {
    // Runs only in the forked child; it needs CAP_SYS_ADMIN, and the ip commands need iproute2.
    if (::unshare(CLONE_NEWNET) != 0)
        return kNoNamespace;
    const QByteArray setup =
        "ip link set lo up && ip route add " + kUnreachableAddress.toLatin1() + "/32 dev lo";
    if (std::system(setup.constData()) != 0)
        return kNoNamespace;
    return check();
}

} // namespace

std::optional<int> runWithSilentAddress(const std::function<int()>& check) {
    // Flushes stdio so that output still buffered is not written a second time by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(runInSilentNamespace(check));
    int status = 0;
    // A failed fork, a child killed by a signal or kNoNamespace all fall through to running the
    // check here.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
        WEXITSTATUS(status) != kNoNamespace)
        return WEXITSTATUS(status);
    if (unreachableAddressIsGateway())
        return std::nullopt;
    return check();
}

QString statusRecord(const char* fields) {
    // Example: "0200005" gives SOH STX "0200005" "000" ETX, 13 characters.
    return QString::fromLatin1("\x01\x02") + QString::fromLatin1(fields) + QString::fromLatin1("000\x03");
}

// The previous gIni is saved so the destructor can put it back.
TestSettings::TestSettings() : mPrevious(gIni) {
    QDir(mDir.path()).mkpath(QStringLiteral("EXE"));
    mIni = std::make_unique<TiniOption>(mDir.filePath(QStringLiteral("EXE/PELKORA.exe")));
    gIni = mIni.get();
}

TestSettings::~TestSettings() {
    gIni = mPrevious;
}

ScopedEnv::ScopedEnv(const char* name, const QString& value) : mName(name) {
    // mPrevious stays empty when the variable was unset, so the destructor unsets it rather than
    // setting it to an empty value.
    if (const char* old = std::getenv(name))
        mPrevious = QByteArray(old);
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (mPrevious)
        ::setenv(mName.constData(), mPrevious->constData(), 1);
    else
        ::unsetenv(mName.constData());
}

bool ScriptedPinger::echo(const QString& host, int /*timeoutMs*/) {
    ++attempts;
    hosts.append(host);
    // attempts counts from 1, so an answering attempt of 0 never matches.
    return attempts == mAnswering;
}

UnreadTerminal::UnreadTerminal() {
    mMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    // mSlavePath stays empty if any step fails; the master stays open and unread, so writes to the
    // slave fill its buffer.
    if (mMaster >= 0 && ::grantpt(mMaster) == 0 && ::unlockpt(mMaster) == 0)
        mSlavePath = QString::fromLocal8Bit(::ptsname(mMaster));
}

UnreadTerminal::~UnreadTerminal() {
    if (mMaster >= 0)
        ::close(mMaster);
}

qsizetype UnreadTerminal::unreadBytes() const {
    int count = 0;
    ::ioctl(mMaster, FIONREAD, &count);
    return count;
}

PlantedFifo::PlantedFifo(const QString& path) : mPath(QFile::encodeName(path)) {
    mMade = ::mkfifo(mPath.constData(), 0600) == 0;
    // The rescue thread runs only when mkfifo succeeded, and mkfifo fails when the path already
    // exists.
    if (mMade)
        mRescuer = std::thread([this] { rescue(); });
}

PlantedFifo::~PlantedFifo() {
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        // mEnding is set under the lock so the rescuer's wait predicate sees it; the rescuer is
        // joined before mReadEnd, which it writes, is closed.
        mEnding = true;
    }
    mEnded.notify_all();
    if (mRescuer.joinable())
        mRescuer.join();
    if (mReadEnd >= 0)
        ::close(mReadEnd);
}

void PlantedFifo::rescue() {
    // Far longer than any open that does not wait takes, even on a loaded machine.
    constexpr auto kHang = std::chrono::seconds(20);
    std::unique_lock<std::mutex> lock(mMutex);
    // wait_for returns true when ending was signalled before kHang, and then nothing is opened.
    if (mEnded.wait_for(lock, kHang, [this] { return mEnding; }))
        return;
    // A writer waiting for a reader goes on, and its line stays in the pipe.
    mReadEnd = ::open(mPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A reader waiting for a writer goes on, and reads the end at once.
    const int writeEnd = ::open(mPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writeEnd >= 0)
        ::close(writeEnd);
}

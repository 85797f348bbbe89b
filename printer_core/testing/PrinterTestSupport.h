#pragma once
// What the printer tests share: a user interface that records, settings in a
// folder of their own, environment variables set for one test, the printer's
// status records, and a FIFO in place of a file.
#include "IcmpPing.h"
#include "RecordingCoreUi.h"
#include "UCommon.h"

#include <QStringList>
#include <QTemporaryDir>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The address the tests take as unreachable.
inline const QString kUnreachableAddress = QStringLiteral("192.0.2.1");

// Runs check where kUnreachableAddress answers nothing and no packet leaves the
// machine: in a child process with a network namespace of its own, where the
// address is routed to the loopback device and dropped. Without such a
// namespace (no CAP_SYS_ADMIN or no iproute2) it runs check here, unless the
// address is this machine's gateway. Returns check's result (0: passed), or
// nothing when it could not run.
std::optional<int> runWithSilentAddress(const std::function<int()>& check);

// One 13-character status record as the printer sends it: SOH STX, the seven
// characters of status, type and count given in fields, "000", ETX.
QString statusRecord(const char* fields);

// Settings in a temporary program folder, installed as gIni for one test.
class TestSettings {
public:
    TestSettings();
    ~TestSettings();
    RConfigInfo& config() { return mIni->FConfigInfo; }
    QString folder() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
    std::unique_ptr<TiniOption> mIni;
    TiniOption* mPrevious;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();

private:
    QByteArray mName;
    std::optional<QByteArray> mPrevious;
};

// Answers only the echo of the answering attempt (counted from 1 over the
// pinger's life; 0: none), and counts the attempts.
class ScriptedPinger final : public Pinger {
public:
    static constexpr int kNeverAnswers = 0;
    explicit ScriptedPinger(int answeringAttempt) : mAnswering(answeringAttempt) { setPinger(this); }
    ~ScriptedPinger() override { setPinger(nullptr); }
    bool echo(const QString& host, int timeoutMs) override;

    int attempts = 0;
    QStringList hosts;

private:
    int mAnswering;
};

// A pseudo-terminal that nobody reads: once its buffer is full a write is not
// taken.
class UnreadTerminal {
public:
    UnreadTerminal();
    ~UnreadTerminal();
    UnreadTerminal(const UnreadTerminal&) = delete;
    UnreadTerminal& operator=(const UnreadTerminal&) = delete;
    // The device to open; empty when none could be made.
    QString slavePath() const { return mSlavePath; }
    // What was written to the device and is waiting to be read.
    qsizetype unreadBytes() const;

private:
    int mMaster = -1;
    QString mSlavePath;
};

// A FIFO made at a path for one test, in place of a file that the code under
// test opens. Code that waits in open() for the FIFO's other end would hang
// the test: should the FIFO still be there unopened after a while, its other
// end is opened once for each side (the reading end is kept until the end),
// so that such code goes on and the test fails instead of hanging.
class PlantedFifo {
public:
    explicit PlantedFifo(const QString& path);
    ~PlantedFifo();
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;
    bool made() const { return mMade; }

private:
    void rescue();

    QByteArray mPath;
    bool mMade = false;
    int mReadEnd = -1;
    std::mutex mMutex;
    std::condition_variable mEnded;
    bool mEnding = false;
    std::thread mRescuer;
};

// The print manager against connections whose behaviour each test scripts:
// slow and failing opens, reads that block until Close, reads that ignore it.
// Every scripted connection checks that it is never used or deleted while
// another thread is inside it, and the suite checks that each one is deleted
// exactly once and that no worker thread outlives its manager.
#include "PrintMgr.h"
#include "Eventually.h"
#include "SysLogTail.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_created{0};
std::atomic<int> g_deleted{0};
std::atomic<int> g_violations{0}; // uses after deletion, deletions during a call

constexpr unsigned kAlive = 0xA11CE5u;

struct Script {
    int openDelayMs = 0; // real milliseconds, not scaled
    bool openSucceeds = true;
    std::string reply; // returned once by the first read
    bool readBlocksUntilClose = false;
    int readIgnoresCloseMs = 0; // a read that takes this long whatever happens
    int kind = kConnKindTcp;

    Script& OpenDelay(int ms) {
        openDelayMs = ms;
        return *this;
    }
    Script& OpenFails() {
        openSucceeds = false;
        return *this;
    }
    Script& Reply(std::string text) {
        reply = std::move(text);
        return *this;
    }
    Script& ReadBlocksUntilClose() {
        readBlocksUntilClose = true;
        return *this;
    }
    Script& ReadIgnoresClose(int ms) {
        readIgnoresCloseMs = ms;
        return *this;
    }
    Script& Kind(int connKind) {
        kind = connKind;
        return *this;
    }
};

class ScriptedConnect : public CPrinterConnect {
public:
    explicit ScriptedConnect(Script script) : m_script(std::move(script)) {
        m_nConnKind = m_script.kind;
        m_closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ++g_created;
    }
    ~ScriptedConnect() override {
        if (m_magic != kAlive || m_inCall.load() != 0) {
            ++g_violations;
        }
        m_magic = 0;
        CloseHandle(m_closed);
        ++g_deleted;
    }

    int Open() override {
        Enter();
        ++m_opens;
        Sleep(static_cast<DWORD>(m_script.openDelayMs));
        Leave();
        return m_script.openSucceeds ? 1 : 0;
    }
    int Close() override {
        Enter();
        ++m_closes;
        SetEvent(m_closed);
        Leave();
        return 1;
    }
    int Write(const char*, int nLength) override {
        Enter();
        Leave();
        return nLength;
    }
    int Read(char* pBuffer, int nLength) override {
        Enter();
        ++m_reads;
        m_lastReadLength = nLength;
        int count = 0;
        if (m_script.readIgnoresCloseMs > 0) {
            Sleep(static_cast<DWORD>(m_script.readIgnoresCloseMs));
        } else if (m_script.readBlocksUntilClose) {
            WaitForSingleObject(m_closed, INFINITE);
        } else if (!m_replied && !m_script.reply.empty()) {
            count = std::min(nLength, static_cast<int>(m_script.reply.size()));
            std::memcpy(pBuffer, m_script.reply.data(), static_cast<size_t>(count));
            m_replied = true;
        } else {
            Sleep(1);
        }
        Leave();
        return SetRecvData(pBuffer, count);
    }

    std::atomic<int> m_opens{0}, m_closes{0}, m_reads{0}, m_lastReadLength{0};

private:
    void Enter() {
        if (m_magic != kAlive) {
            ++g_violations;
        }
        ++m_inCall;
    }
    void Leave() { --m_inCall; }

    Script m_script;
    volatile unsigned m_magic = kAlive;
    std::atomic<int> m_inCall{0};
    bool m_replied = false;
    HANDLE m_closed;
};

std::set<DWORD> LiveThreadsOfThisProcess() {
    std::set<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            ids.insert(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return ids;
}

// The workers that the tests started; none may outlive its manager.
std::vector<DWORD> g_workers;

void Start(CPrintMgr& manager) {
    manager.StartThread();
    g_workers.push_back(manager.m_dwThreadId);
}

// The hand-over wait of the managers of the tests of a late open: the
// prescribed 10 s would make each late open cost that much, and time-outs
// never scale. The other tests keep the 10 s, so that a worker that a busy
// machine starves still completes their hand-overs.
constexpr int kTestOpenWaitMs = 200;

// A print manager with the short hand-over wait, or the prescribed one
// again once a test sets it so.
class TestPrintMgr : public CPrintMgr {
public:
    int m_openWaitMs = kTestOpenWaitMs;

protected:
    int OpenWaitMs() const override { return m_openWaitMs; }
};

int OpenWaitMs() {
    return kTestOpenWaitMs;
}

using test::Eventually;

class PrintMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_createdBefore = g_created.load();
        m_deletedBefore = g_deleted.load();
        m_violationsBefore = g_violations.load();
        g_workers.clear();
    }
    void TearDown() override {
        // Every connection of the test is gone, once, and untouched while in use.
        EXPECT_EQ(g_created - m_createdBefore, g_deleted - m_deletedBefore);
        EXPECT_EQ(g_violations.load(), m_violationsBefore);
        EXPECT_TRUE(Eventually([&] {
            const std::set<DWORD> live = LiveThreadsOfThisProcess();
            return std::none_of(g_workers.begin(), g_workers.end(), [&](DWORD id) { return live.count(id); });
        })) << "a worker thread outlived its manager";
    }

    int m_createdBefore = 0, m_deletedBefore = 0, m_violationsBefore = 0;
};

TEST_F(PrintMgrTest, ServedConnectionGathersRepliesAndIsClosedAndDeletedOnce) {
    const test::SysLogTail log;
    CPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().Reply("\x02"
                                                    "00123456789\x03"));
    ASSERT_EQ(manager.SetConnect(conn), 1);
    EXPECT_EQ(conn->m_nConnected, 1);
    EXPECT_EQ(manager.m_pConnect, conn);

    char status[2] = {};
    ASSERT_TRUE(Eventually([&] {
        conn->CopyRecvBuffer(status, 2);
        return status[1] == '0';
    }));
    EXPECT_EQ(manager.Write("{WS|}", 5), 5);
    EXPECT_EQ(conn->m_lastReadLength, CPrinterConnect::kRecvBufSize - 1);

    EXPECT_EQ(manager.CloseConnect(), 1);
    EXPECT_EQ(manager.m_pConnect, nullptr);
    manager.StopThread();
    EXPECT_TRUE(log.Contains("FILE : C:\\dodiro\\src\\Kelvatrix\\PrintMgr.cpp LINE : 129 MSG : \x02"
                             "00123456789\x03\r\r\n"));
}

TEST_F(PrintMgrTest, FailedOpenIsLoggedAndDeletedWithoutClose) {
    const test::SysLogTail log;
    CPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().OpenFails());
    EXPECT_EQ(manager.SetConnect(conn), 0);
    EXPECT_EQ(conn->m_nConnected, 0);
    EXPECT_EQ(manager.m_pConnect, conn) << "a connection whose open failed stays held";
    EXPECT_TRUE(
        log.Contains("FILE : C:\\dodiro\\src\\Kelvatrix\\PrintMgr.cpp LINE : 148 MSG : open printer fail"));

    const int deleted = g_deleted;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.CloseConnect(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(g_deleted, deleted + 1);
    manager.StopThread();
}

TEST_F(PrintMgrTest, NullConnectionChangesNothing) {
    CPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script());
    ASSERT_EQ(manager.SetConnect(conn), 1);
    EXPECT_EQ(manager.SetConnect(nullptr), 0);
    EXPECT_EQ(manager.m_pConnect, conn);
    EXPECT_EQ(conn->m_nConnected, 1);
    EXPECT_EQ(conn->m_closes, 0);
}

TEST_F(PrintMgrTest, SecondSetConnectClosesAndDeletesThePreviousFirst) {
    CPrintMgr manager;
    Start(manager);
    auto* first = new ScriptedConnect(Script());
    ASSERT_EQ(manager.SetConnect(first), 1);
    const int deleted = g_deleted;
    auto* second = new ScriptedConnect(Script());
    ASSERT_EQ(manager.SetConnect(second), 1);
    EXPECT_EQ(g_deleted, deleted + 1);
    EXPECT_EQ(second->m_opens, 1);
}

TEST_F(PrintMgrTest, WriteNeedsDataAndAConnection) {
    CPrintMgr manager;
    EXPECT_EQ(manager.Write("{WS|}", 5), 0);
    Start(manager);
    auto* conn = new ScriptedConnect(Script());
    ASSERT_EQ(manager.SetConnect(conn), 1);
    EXPECT_EQ(manager.Write(nullptr, 5), 0);
    EXPECT_EQ(manager.Write("{WS|}", 5), 5);
}

TEST_F(PrintMgrTest, CloseConnectWithoutConnectionAndStopThreadWithoutWorkerReturnAtOnce) {
    const test::SysLogTail log;
    {
        CPrintMgr manager;
        EXPECT_EQ(manager.CloseConnect(), 1);
        manager.StopThread();
        manager.StopThread();
    }
    EXPECT_EQ(log.Count("FILE : C:\\dodiro\\src\\Kelvatrix\\PrintMgr.cpp LINE : 43 MSG : ~CPrintMgr\r\r\n"),
              1);
}

TEST_F(PrintMgrTest, WithoutWorkerSetConnectGivesZeroAfterItsWait) {
    TestPrintMgr manager;
    auto* conn = new ScriptedConnect(Script());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.SetConnect(conn), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(OpenWaitMs() - 20));
    EXPECT_EQ(conn->m_opens, 0);
}

TEST_F(PrintMgrTest, SecondStartLeavesTheRunningWorkerInPlace) {
    CPrintMgr manager;
    Start(manager);
    const HANDLE thread = manager.m_hThread;
    const DWORD id = manager.m_dwThreadId;
    const std::set<DWORD> before = LiveThreadsOfThisProcess();
    manager.StartThread();
    EXPECT_EQ(manager.m_hThread, thread);
    EXPECT_EQ(manager.m_dwThreadId, id);

    auto* conn = new ScriptedConnect(Script());
    EXPECT_EQ(manager.SetConnect(conn), 1);
    manager.CloseConnect();
    manager.StopThread();
    EXPECT_EQ(manager.m_hThread, nullptr);
    EXPECT_EQ(manager.m_dwThreadId, 0u);
    EXPECT_TRUE(Eventually([&] {
        const std::set<DWORD> live = LiveThreadsOfThisProcess();
        return std::includes(before.begin(), before.end(), live.begin(), live.end());
    })) << "the second start left a thread behind";
    Start(manager); // a stopped manager starts a new worker
    EXPECT_NE(manager.m_hThread, nullptr);
}

TEST_F(PrintMgrTest, UsbConnectionIsServedWithoutReads) {
    CPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().Kind(kConnKindUsb));
    ASSERT_EQ(manager.SetConnect(conn), 1);
    Sleep(50);
    EXPECT_EQ(conn->m_reads, 0);
    EXPECT_EQ(conn->m_nConnected, 1);
}

TEST_F(PrintMgrTest, CloseDuringABlockingReadEndsItBeforeDeleting) {
    CPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().ReadBlocksUntilClose().Kind(kConnKindSerial));
    ASSERT_EQ(manager.SetConnect(conn), 1);
    ASSERT_TRUE(Eventually([&] { return conn->m_reads > 0; }));
    EXPECT_EQ(manager.CloseConnect(), 1); // the scripted connection flags a deletion during its Read
}

TEST_F(PrintMgrTest, ReadOutlastingTheCloseWaitIsLeftToTheWorkerToDelete) {
    CPrintMgr manager;
    Start(manager);
    // The close waits the connection's time-out, 1 s, for the read.
    auto* conn = new ScriptedConnect(Script().ReadIgnoresClose(1000 + 200));
    conn->m_nTimeOut = 1;
    ASSERT_EQ(manager.SetConnect(conn), 1);
    ASSERT_TRUE(Eventually([&] { return conn->m_reads > 0; }));
    const int deleted = g_deleted;
    manager.CloseConnect();
    EXPECT_EQ(g_deleted, deleted) << "deleted while the worker was still reading";
    EXPECT_TRUE(Eventually([&] { return g_deleted == deleted + 1; }));
}

TEST_F(PrintMgrTest, OpenSlowerThanTheHandOverIsServedUntilClosed) {
    TestPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().OpenDelay(OpenWaitMs() + 150));
    EXPECT_EQ(manager.SetConnect(conn), 0);
    EXPECT_TRUE(Eventually([&] { return conn->m_reads > 0; })) << "the late open is served";
    EXPECT_EQ(conn->m_nConnected, 1);
    // The late acknowledgement of the open is still in the event; the close must
    // wait for the end of the read loop all the same.
    manager.CloseConnect();
    EXPECT_EQ(manager.m_pConnect, nullptr);
}

TEST_F(PrintMgrTest, CloseWhileTheWorkerStillOpensHandsTheConnectionOver) {
    TestPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().OpenDelay(OpenWaitMs() + 300));
    EXPECT_EQ(manager.SetConnect(conn), 0);
    const int deleted = g_deleted;
    manager.CloseConnect(); // the worker is inside Open
    EXPECT_EQ(g_deleted, deleted);
    EXPECT_TRUE(Eventually([&] { return g_deleted == deleted + 1; }));
    // The worker closed what it opened and nobody else would close.
    manager.StopThread();
}

TEST_F(PrintMgrTest, LateOutcomeOfAnEarlierOpenDoesNotDecideTheNextHandOver) {
    TestPrintMgr manager;
    Start(manager);
    const int wait = OpenWaitMs();
    auto* slowFailing = new ScriptedConnect(Script().OpenDelay(wait + wait / 5).OpenFails());
    EXPECT_EQ(manager.SetConnect(slowFailing), 0);
    // The earlier open fails while this hand-over waits; its acknowledgement
    // must not be taken for the outcome of this open. The worker reaches this
    // open only after that failure, so a short delay keeps the two apart and
    // leaves most of the wait to a busy machine.
    auto* next = new ScriptedConnect(Script().OpenDelay(wait / 10));
    manager.m_openWaitMs = CPrintMgr::kOpenWaitMs;
    EXPECT_EQ(manager.SetConnect(next), 1);
    EXPECT_EQ(next->m_nConnected, 1);
}

TEST_F(PrintMgrTest, ReadFillingTheWholeBufferIsLoggedWithoutReadingPastIt) {
    const test::SysLogTail log;
    CPrintMgr manager;
    Start(manager);
    auto* conn = new ScriptedConnect(Script().Reply(std::string(CPrinterConnect::kRecvBufSize, 'R')));
    ASSERT_EQ(manager.SetConnect(conn), 1);
    // The worker logs a read before it reads again. (Polling the log itself
    // could make a line get lost: the file is opened without sharing.)
    ASSERT_TRUE(Eventually([&] { return conn->m_reads >= 2; }));
    manager.CloseConnect();
    const std::string text = log.Text();
    const size_t at = text.find("MSG : R");
    const size_t end = text.find("\r\r\n", at);
    ASSERT_NE(end, std::string::npos);
    // Only the data and nothing behind it, cut to the log's message room.
    EXPECT_EQ(text.find_first_not_of('R', at + 6), end);
    EXPECT_LE(end - at - 6, static_cast<size_t>(CPrinterConnect::kRecvBufSize - 1));
}

TEST_F(PrintMgrTest, DestroyingAServingManagerClosesAndStopsEverything) {
    const test::SysLogTail log;
    ScriptedConnect* conn = nullptr;
    {
        CPrintMgr manager;
        Start(manager);
        conn = new ScriptedConnect(Script().ReadBlocksUntilClose());
        ASSERT_EQ(manager.SetConnect(conn), 1);
    }
    EXPECT_EQ(log.Count("LINE : 43 MSG : ~CPrintMgr"), 1);
}

// Runs the scenarios above over and over with short, varied timings, so that
// the worker and the host meet at every point of a pass.
TEST_F(PrintMgrTest, RepeatedHandOversAndClosesStayClean) {
    const int wait = OpenWaitMs();
    for (int round = 0; round < 300; ++round) {
        TestPrintMgr manager;
        Start(manager);
        if (round % 3 == 0) {
            manager.StartThread();
        }
        const int kind = round % 4;
        Script script;
        script.openSucceeds = round % 5 != 1;
        script.reply = round % 2 ? "\x02"
                                   "0012\x03"
                                 : "";
        script.readBlocksUntilClose = kind == 1;
        script.kind = kind == 2 ? kConnKindUsb : kConnKindTcp;
        script.openDelayMs = round % 50 == 7 ? wait + 20 : round % 7;
        manager.SetConnect(new ScriptedConnect(script));
        if (round % 6 == 0) {
            manager.SetConnect(new ScriptedConnect(Script().OpenDelay(round % 3)));
        }
        if (round % 11 == 0) {
            manager.Write("{WS|}", 5);
        }
        if (round % 4 != 3) {
            manager.CloseConnect();
        }
        if (round % 2 == 0) {
            manager.StopThread();
        }
        // the destructor does the rest
    }
}

} // namespace

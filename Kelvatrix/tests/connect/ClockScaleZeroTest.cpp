// The clock with RFID_CLOCK_SCALE=0, as a host process may have it: pauses
// shrink to their floor, time-outs keep their length, so a printer is still
// reached and heard.
#include "Clock.h"
#include "Eventually.h"
#include "PrintMgr.h"
#include "PrinterSim.h"
#include "TCPConnect.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

namespace clock = kelvatrix::clock;

TEST(ClockScaleZeroTest, PausesShrinkToTheirFloor) {
    ASSERT_EQ(clock::scale(), 0.0) << "run with RFID_CLOCK_SCALE=0";
    EXPECT_EQ(clock::scaledMs(5000), 0);
    EXPECT_EQ(clock::pauseMs(10), clock::kShortestPauseMs);
    EXPECT_EQ(clock::pauseMs(0), 0);
}

// The time until a deadline has passed is at least its time-out, whatever the
// scale: a lower bound holds however slow the machine is.
TEST(ClockScaleZeroTest, TimeOutsKeepTheirLength) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    const clock::Deadline deadline(300);
    while (!deadline.passed()) {
        Sleep(1);
    }
    // The clock counts whole milliseconds, so it may end up to one early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 299ms);
    EXPECT_EQ(deadline.remainingMs(), 0u);
    EXPECT_TRUE(clock::Deadline(0).passed());
    EXPECT_TRUE(clock::Deadline(-5).passed());
}

TEST(ClockScaleZeroTest, TheSettingIsAFiniteNumberOfZeroOrMore) {
    struct Case {
        const char* text;
        double scale;
    } const cases[] = {
        {"0", 0.0},    {"0.1", 0.1}, {"2", 2.0},   {nullptr, 1.0}, {"", 1.0},    {"x", 1.0},
        {"0.5x", 1.0}, {"-1", 1.0},  {"inf", 1.0}, {"1e999", 1.0}, {"nan", 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clock::parseScale(c.text), c.scale) << (c.text ? c.text : "(absent)");
    }
}

TEST(ClockScaleZeroTest, AConnectionStillOpensAndHearsThePrinter) {
    ASSERT_NE(test::PrinterTcpPort(), 0) << "run through tests/with-printer.sh";
    CTCPConnect conn;
    conn.m_nConnKind = kConnKindTcp;
    conn.m_nTimeOut = 5;
    conn.SetAddress(test::PrinterAddress().c_str(), test::PrinterTcpPort());
    ASSERT_EQ(conn.Open(), 1);
    EXPECT_EQ(conn.Write("{WS|}", 5), 5);
    EXPECT_TRUE(test::Eventually([&] {
        char reply[64] = {};
        return conn.Read(reply, sizeof reply) > 0;
    }));
}

// The printer's TCP connection, counting the worker's reads: one per pass of
// its loop.
class CountedTcpConnect : public CTCPConnect {
public:
    int Read(char* pBuffer, int nLength) override {
        ++reads;
        return CTCPConnect::Read(pBuffer, nLength);
    }
    std::atomic<long> reads{0};
};

std::uint64_t HundredsOfNs(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Processor time (user and kernel) that a thread has used, in milliseconds.
double ThreadCpuMs(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
        return -1;
    }
    return static_cast<double>(HundredsOfNs(kernel) + HundredsOfNs(user)) / 10000.0;
}

double NowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// A host may run with the scale at 0. The worker then still pauses between
// its reads of an idle printer: it looks at most once per shortest pause, which
// counts passes, not speed (a slow machine only makes fewer), and it leaves the
// processor to others.
TEST(ClockScaleZeroTest, AnIdleOpenConnectionLeavesTheProcessorAlone) {
    ASSERT_NE(test::PrinterTcpPort(), 0) << "run through tests/with-printer.sh";
    CPrintMgr manager;
    manager.StartThread();
    auto* conn = new CountedTcpConnect;
    conn->m_nConnKind = kConnKindTcp;
    conn->m_nTimeOut = 5;
    conn->SetAddress(test::PrinterAddress().c_str(), test::PrinterTcpPort());
    ASSERT_EQ(manager.SetConnect(conn), 1);
    ASSERT_TRUE(test::Eventually([&] { return conn->reads > 0; })) << "the connection is not served";

    const double cpuBefore = ThreadCpuMs(manager.m_hThread);
    const long readsBefore = conn->reads;
    const double start = NowMs();
    Sleep(1000);
    const long reads = conn->reads - readsBefore;
    const double wallMs = NowMs() - start;
    const double cpuMs = ThreadCpuMs(manager.m_hThread) - cpuBefore;
    manager.CloseConnect();
    manager.StopThread();

    std::printf("idle worker over %.0f ms: %ld reads, %.1f ms processor time\n", wallMs, reads, cpuMs);
    ASSERT_GE(cpuBefore, 0.0) << "the worker's processor time cannot be read";
    EXPECT_GT(reads, 0) << "the worker goes on reading";
    // Each pass pauses at least kShortestPauseMs; a pause may end a little
    // early on the clock of the measure, hence the factor of 2.
    EXPECT_LE(reads, 2 * (wallMs / clock::kShortestPauseMs + 1)) << "passes of the read loop";
    EXPECT_LT(cpuMs, 0.5 * wallMs) << "processor time of the worker";
}

} // namespace

// The clock with RFID_CLOCK_SCALE=0, as a host process may have it: pauses
// vanish, but a time-out keeps a floor, so a printer that answers at once is
// still reached and heard.
#include "Clock.h"
#include "Eventually.h"
#include "PrinterSim.h"
#include "TCPConnect.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

namespace clock = kelvatrix::clock;

TEST(ClockScaleZeroTest, PausesVanishButTimeOutsKeepTheirFloor) {
    ASSERT_EQ(clock::scale(), 0.0) << "run with RFID_CLOCK_SCALE=0";
    EXPECT_EQ(clock::scaledMs(5000), 0);
    EXPECT_EQ(clock::timeoutMs(5000), clock::kShortestTimeoutMs);
    EXPECT_EQ(clock::timeoutMs(20), 20) << "a shorter prescribed time-out stays as it is";
    EXPECT_EQ(clock::timeoutMs(0), 0);
    EXPECT_EQ(clock::timeoutMs(-5), 0);

    const clock::Deadline deadline(5000);
    EXPECT_FALSE(deadline.passed());
    Sleep(2 * clock::kShortestTimeoutMs);
    EXPECT_TRUE(deadline.passed());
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

} // namespace

// The real ICMP echo: loopback answers; an address that nobody answers times
// out.
#include "IcmpPing.h"
#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

TEST(IcmpEchoPinger, LoopbackAddressAnswers) {
    IcmpEchoPinger pinger;
    EXPECT_TRUE(pinger.echo(QStringLiteral("127.0.0.100"), 1000));
    EXPECT_TRUE(pinger.echo(QStringLiteral("127.0.0.1"), 1000));
}

// Text that is no address gives false rather than an error, and the short 20 ms limit keeps the
// test quick.
TEST(IcmpEchoPinger, UnknownHostFails) {
    IcmpEchoPinger pinger;
    EXPECT_FALSE(pinger.echo(QStringLiteral("not an address"), 20));
}

// runWithSilentAddress gives no result when it cannot set up a silent address, and the test then
// skips; otherwise the lambda's 0 means success.
TEST(IcmpEchoPinger, SilentAddressTimesOut) {
    const auto result = runWithSilentAddress([] {
        IcmpEchoPinger pinger;
        QElapsedTimer clock;
        clock.start();
        const bool answered = pinger.echo(kUnreachableAddress, 100);
        // The call must return false and must also have waited the full 100 ms, so an immediate
        // failure does not pass for a time-out.
        return !answered && clock.elapsed() >= 100 ? 0 : 1;
    });
    if (!result)
        GTEST_SKIP() << "no address here that stays silent";
    EXPECT_EQ(*result, 0);
}

} // namespace

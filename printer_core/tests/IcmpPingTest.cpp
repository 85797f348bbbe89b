// The real ICMP echo: loopback answers, the documentation address does not.
#include "IcmpPing.h"
#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(IcmpEchoPinger, LoopbackAddressAnswers) {
    IcmpEchoPinger pinger;
    EXPECT_TRUE(pinger.echo(QStringLiteral("127.0.0.100"), 1000));
    EXPECT_TRUE(pinger.echo(QStringLiteral("127.0.0.1"), 1000));
}

TEST(IcmpEchoPinger, UnreachableAddressTimesOut) {
    if (documentationAddressIsGateway())
        GTEST_SKIP() << "192.0.2.1 is this machine's gateway and answers pings";
    IcmpEchoPinger pinger;
    EXPECT_FALSE(pinger.echo(QStringLiteral("192.0.2.1"), 20));
}

TEST(IcmpEchoPinger, UnknownHostFails) {
    IcmpEchoPinger pinger;
    EXPECT_FALSE(pinger.echo(QStringLiteral("not an address"), 20));
}

} // namespace

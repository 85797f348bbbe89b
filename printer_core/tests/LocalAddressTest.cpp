/*
 * Tests local_address::choose and GetLocalIPAddr. choose takes the resolver's IPv4 addresses and
 * the interfaces' addresses. The table shows that it returns the resolver's last address unless
 * every resolved address is loopback, and in that case the last non-loopback interface address. An
 * empty resolver list or no such interface address gives an empty string. The second test checks
 * the live answer against this machine's own interfaces.
 */
#include "LocalAddress.h"
#include "UCommon.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

namespace {

// Turns dotted text into the 32-bit host-order value that QHostAddress gives.
local_address::Ipv4 ip(const char* dotted) {
    return QHostAddress(QString::fromLatin1(dotted)).toIPv4Address();
}

TEST(LocalAddressChoice, Table) {
    struct Case {
        QList<local_address::Ipv4> resolved;
        QList<local_address::Ipv4> interfaces;
        const char* expected;
    };
    const Case cases[] = {
        {{ip("10.1.2.3"), ip("192.168.0.7")}, {ip("172.16.0.1")}, "192.168.0.7"},
        // The resolver's last address wins even when it is loopback, as long
        // as not all of them are.
        {{ip("10.1.2.3"), ip("127.0.1.1")}, {ip("172.16.0.1")}, "127.0.1.1"},
        {{ip("127.0.1.1")}, {ip("127.0.0.1"), ip("10.0.0.5"), ip("192.0.2.2"), ip("127.0.0.2")}, "192.0.2.2"},
        {{ip("127.0.1.1")}, {ip("127.0.0.1")}, ""},
        {{ip("127.0.1.1")}, {}, ""},
        {{}, {ip("10.0.0.5")}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(local_address::choose(c.resolved, c.interfaces), QString::fromLatin1(c.expected))
            << c.expected;
}

// Skips when the machine has nothing to give; otherwise the answer must be one of the interfaces'
// own addresses, compared as text.
TEST(GetLocalIPAddr, IsAnAddressOfThisMachine) {
    const QString address = GetLocalIPAddr();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no IPv4 address to give";
    QStringList own;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        own.append(a.toString());
    EXPECT_TRUE(own.contains(address)) << address.toStdString();
}

} // namespace

// The local host's IPv4 address, as the stored procedures receive it.
#include "LocalAddress.h"
#include "UCommon.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace local_address {
namespace {

bool isLoopback(Ipv4 address) {
    return (address >> 24) == 127;
}

Ipv4 fromSockaddr(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

// The IPv4 addresses that the resolver gives for this host's name, in its order.
QList<Ipv4> resolvedHostAddresses() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0)
        return {};
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, &::freeaddrinfo);
    QList<Ipv4> addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next)
        addresses.append(fromSockaddr(entry->ai_addr));
    return addresses;
}

// The IPv4 addresses of the network interfaces, in the system's order.
QList<Ipv4> interfaceAddresses() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return {};
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> guard(interfaces, &::freeifaddrs);
    QList<Ipv4> addresses;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
            addresses.append(fromSockaddr(entry->ifa_addr));
    return addresses;
}

QString dotted(Ipv4 address) {
    return QHostAddress(address).toString();
}

} // namespace

QString choose(const QList<Ipv4>& resolved, const QList<Ipv4>& interfaces) {
    if (resolved.isEmpty())
        return QString();
    // Debian maps the host name to 127.0.1.1; the station's real address is
    // then the one its interfaces carry.
    if (!std::all_of(resolved.begin(), resolved.end(), isLoopback))
        return dotted(resolved.last());
    const auto last = std::find_if_not(interfaces.rbegin(), interfaces.rend(), isLoopback);
    return last == interfaces.rend() ? QString() : dotted(*last);
}

} // namespace local_address

QString GetLocalIPAddr() {
    const QList<local_address::Ipv4> resolved = local_address::resolvedHostAddresses();
    return local_address::choose(resolved, resolved.isEmpty() ? QList<local_address::Ipv4>()
                                                              : local_address::interfaceAddresses());
}

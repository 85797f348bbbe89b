/*
 * Sends one ICMP echo request and waits for its reply, as the reachability test. echo resolves the
 * host to an IPv4 address and opens a datagram ICMP socket, or a raw one when that fails. It
 * builds a 24-byte request with a fresh identifier and its checksum, sends it, then polls until
 * the deadline, skipping every datagram that is not the echo reply to that request. pinger() hands
 * out the installed Pinger, or this file's own IcmpEchoPinger when none is set through setPinger.
 */
#include "IcmpPing.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every echo has one fixed form: 24 bytes, sequence number 0.
constexpr int kPacketSize = 24;
constexpr uint16_t kSequence = 0;

class SocketHandle {
public:
    explicit SocketHandle(int fd) : mFd(fd) {}
    ~SocketHandle() {
        if (mFd >= 0)
            ::close(mFd);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int fd() const { return mFd; }

private:
    int mFd;
};

bool resolveIpv4(const QString& host, in_addr& address) {
    const QByteArray name = host.toUtf8();
    if (::inet_pton(AF_INET, name.constData(), &address) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

// One's-complement sum of big-endian 16-bit words, an odd last byte counting as the high byte.
// Carries fold back, so 0x1FFFE becomes 0xFFFF. The complement comes back in network order, so it
// can be copied into the packet as it is.
uint16_t internetChecksum(const unsigned char* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (length % 2)
        sum += static_cast<uint32_t>(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return htons(static_cast<uint16_t>(~sum));
}

// Each request gets an identifier of its own, so a late reply to an earlier
// attempt (or another process's ping on a raw socket) is never taken for ours.
uint16_t nextIdentifier() {
    // Seeded from the process id so that processes start from different identifiers; fetch_add
    // wraps past 65535 back to 0.
    static std::atomic<uint16_t> counter{static_cast<uint16_t>(::getpid() * 7919)};
    return counter.fetch_add(1);
}

struct EchoSocket {
    int fd = -1;
    bool raw = false;
};

// Datagram socket first; when the system refuses it, the raw socket, whose fd may be -1 as well.
EchoSocket openEchoSocket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return {fd, false};
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    return {fd, true};
}

// The ICMP message of a received datagram: a raw socket hands over the IP
// header too, a datagram ICMP socket only the message.
const unsigned char* icmpMessage(const unsigned char* packet, ssize_t& length, bool raw) {
    if (!raw)
        return packet;
    if (length < static_cast<ssize_t>(sizeof(iphdr)))
        return nullptr;
    // The low nibble of the first byte counts the IP header in 32-bit words: 0x45 gives 20 bytes,
    // so length shrinks by 20.
    const size_t headerLength = static_cast<size_t>(packet[0] & 0x0F) * 4;
    if (headerLength < sizeof(iphdr) || static_cast<ssize_t>(headerLength) > length)
        return nullptr;
    length -= static_cast<ssize_t>(headerLength);
    return packet + headerLength;
}

bool isOurReply(const unsigned char* message, ssize_t length, bool raw, uint16_t identifier) {
    if (!message || length < ICMP_MINLEN)
        return false;
    icmphdr header;
    std::memcpy(&header, message, sizeof header);
    if (header.type != ICMP_ECHOREPLY || header.code != 0)
        return false; // on loopback a raw socket also sees our own request
    if (ntohs(header.un.echo.sequence) != kSequence)
        return false;
    // A datagram ICMP socket puts its own identifier in and only delivers
    // replies to it.
    return !raw || ntohs(header.un.echo.id) == identifier;
}

} // namespace

bool IcmpEchoPinger::echo(const QString& host, int timeoutMs) {
    in_addr address{};
    if (!resolveIpv4(host, address))
        return false;
    const EchoSocket opened = openEchoSocket();
    if (opened.fd < 0)
        return false;
    SocketHandle socket(opened.fd);

    const uint16_t identifier = nextIdentifier();
    unsigned char request[kPacketSize] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.id = htons(identifier);
    header.un.echo.sequence = htons(kSequence);
    std::memcpy(request, &header, sizeof header);
    // The checksum covers the whole request while its own field is still zero, as header{} left
    // it, so it must be computed before it is copied in.
    const uint16_t checksum = internetChecksum(request, sizeof request);
    std::memcpy(request + offsetof(icmphdr, checksum), &checksum, sizeof checksum);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr = address;
    if (::sendto(socket.fd(), request, sizeof request, 0, reinterpret_cast<sockaddr*>(&target),
                 sizeof target) != static_cast<ssize_t>(sizeof request))
        return false;

    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        pollfd waiting{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero means the time-out has passed; any other poll error also ends the wait without a
        // reply.
        if (ready <= 0)
            return false;
        unsigned char packet[1500];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t length = ::recvfrom(socket.fd(), packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from),
                                    &fromLength);
        // A failed receive only leads to another wait.
        if (length < 0)
            continue;
        // Datagrams from any other address are ignored.
        if (from.sin_addr.s_addr != address.s_addr)
            continue;
        const unsigned char* message = icmpMessage(packet, length, opened.raw);
        if (isOurReply(message, length, opened.raw, identifier))
            return true;
        // After a datagram that was not the reply, an expired deadline ends the wait; otherwise
        // poll waits out the remaining time.
        if (deadline.hasExpired())
            return false;
    }
}

namespace {
// The default pinger, used whenever none is installed.
IcmpEchoPinger gIcmpPinger;
Pinger* gInstalledPinger = nullptr;
} // namespace

Pinger& pinger() {
    return gInstalledPinger ? *gInstalledPinger : gIcmpPinger;
}

void setPinger(Pinger* p) {
    gInstalledPinger = p;
}

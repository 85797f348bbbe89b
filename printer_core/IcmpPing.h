#pragma once
// The reachability test of the TCP/IP printer connection: one ICMP echo request
// and its reply. Behind an interface so that a test can decide which attempt
// answers.
#include <QString>

class Pinger {
public:
    virtual ~Pinger() = default;
    // Sends one echo request to host and waits up to timeoutMs for its echo
    // reply. False when no reply came in time or the request could not be sent.
    virtual bool echo(const QString& host, int timeoutMs) = 0;
};

// Our own ICMP echo: a datagram ICMP socket where the system allows it
// (net.ipv4.ping_group_range), a raw socket otherwise (needs CAP_NET_RAW).
class IcmpEchoPinger final : public Pinger {
public:
    bool echo(const QString& host, int timeoutMs) override;
};

// The pinger in use; the ICMP echo unless a test installed another.
Pinger& pinger();
// Installs p (not owned); nullptr goes back to the ICMP echo.
void setPinger(Pinger* p);
